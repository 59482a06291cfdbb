// The cache of server answers and how long they count as fresh.
import { QueryClient } from "@tanstack/react-query";

const freshFor = 30_000;

export function createQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: { queries: { staleTime: freshFor, retry: 1 } } });
}

// After another book is opened nothing cached describes it: everything is fetched again.
export function invalidateAll(queryClient: QueryClient): Promise<void> {
  return queryClient.invalidateQueries();
}

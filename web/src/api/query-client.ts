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

// After a change: every query under the key prefixes given is fetched again; resolves once the shown ones are.
export function invalidateKeys(queryClient: QueryClient, keys: readonly (readonly unknown[])[]): Promise<unknown> {
  return Promise.all(keys.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
}

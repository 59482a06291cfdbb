// The cache of server answers, how long they count as fresh, and how a change reloads what it made stale.
import { QueryClient, useMutation, useQueryClient, type QueryKey } from "@tanstack/react-query";

const freshFor = 30_000;

export function createQueryClient(): QueryClient {
  return new QueryClient({ defaultOptions: { queries: { staleTime: freshFor, retry: 1 } } });
}

// After another book is opened nothing cached describes it: everything is fetched again.
export function invalidateAll(queryClient: QueryClient): Promise<void> {
  return queryClient.invalidateQueries();
}

// After a change: every query under the key prefixes given is fetched again; resolves once the shown ones are.
export function invalidateKeys(queryClient: QueryClient, keys: readonly QueryKey[]): Promise<unknown> {
  return Promise.all(keys.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
}

// A change sent to the server. Once the server has taken it, `onDone` runs with the answer (so a screen
// can move on, or leave a deleted entry, before anything reloads); then every query under the `stale`
// prefixes is read again, and the mutation stays pending until the shown ones are. A screen that should
// wait for the reload instead passes its own onSuccess to `mutate`.
export function useChange<TData, TVariables = void>(
  mutationFn: (variables: TVariables) => Promise<TData>,
  stale: readonly QueryKey[],
  onDone?: (answer: TData, variables: TVariables) => void,
) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn,
    onSuccess: (answer, variables) => {
      onDone?.(answer, variables);
      return invalidateKeys(queryClient, stale);
    },
  });
}

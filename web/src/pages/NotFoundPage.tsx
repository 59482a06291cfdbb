// Any address the client has no screen for.
import { PageHeading } from "../components/PageHeading";

export function NotFoundPage() {
  return <PageHeading>Page not found</PageHeading>;
}

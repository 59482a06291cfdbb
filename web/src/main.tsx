// Starts the client: the server-state cache around the router.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { QueryClientProvider } from "@tanstack/react-query";
import { RouterProvider } from "react-router";
import "@fontsource-variable/inter";
import "./index.css";
import { createQueryClient } from "./api/query-client";
import { createRouter, startScreenAnswer } from "./routes";

const queryClient = createQueryClient();
const router = createRouter();

void startScreenAnswer(queryClient).then(() =>
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <RouterProvider router={router} />
      </QueryClientProvider>
    </StrictMode>,
  ),
);

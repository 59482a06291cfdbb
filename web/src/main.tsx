// Starts the client: the server-state cache around the router.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { QueryClientProvider } from "@tanstack/react-query";
import { RouterProvider } from "react-router";
import "@fontsource-variable/inter";
import "./index.css";
import { createQueryClient } from "./api/query-client";
import { createRouter, firstScreenAnswer } from "./routes";

const queryClient = createQueryClient();
const router = createRouter(queryClient);

void firstScreenAnswer(queryClient).then(() =>
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <RouterProvider router={router} />
      </QueryClientProvider>
    </StrictMode>,
  ),
);

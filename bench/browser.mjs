// What the browser benchmarks share: Chromium, driven by the package borrowed from the browser tests' packages
// (cd e2e && npm ci), and waiting for a started program to answer.
import { createRequire } from "node:module";

const { chromium } = createRequire(new URL("../e2e/package.json", import.meta.url))("playwright-core");

// Debian's Chromium, headless, as the browser tests run it.
export function launchChromium() {
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking"],
  });
}

export async function waitForServer(baseURL) {
  for (let i = 0; i < 300; i++) {
    try {
      if ((await fetch(`${baseURL}/api/company`)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("the program did not start");
}

import { defineConfig } from "vitest/config";

// Unit tests of the pure text builders; they need no browser.
export default defineConfig({
  test: { include: ["src/**/*.test.ts"], environment: "node" },
});

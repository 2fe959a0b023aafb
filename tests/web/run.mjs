// Runs one browser test suite against `serve`.
// Usage: node run.mjs EXECUTABLE SUITE OUTPUT_DIR   (SUITE: client or asking)
import path from "node:path";
import { withServerAndBrowser } from "./harness.mjs";

const [exe, suite, outDir] = process.argv.slice(2);
if (!exe || !suite || !outDir) {
  console.error("usage: node run.mjs EXECUTABLE SUITE OUTPUT_DIR");
  process.exit(2);
}
const { run } = await import(`./${suite}.mjs`);
const ok = await withServerAndBrowser(path.resolve(exe), path.resolve(outDir), run);
process.exit(ok ? 0 : 1);

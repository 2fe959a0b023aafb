// The desktop edition in the browser: `desktop -no-browser -no-tray` on a temporary data folder
// prints a one-time link; the link signs the browser in and the page's heartbeats are answered
// 204; the same link a second time is refused; a backup restored from the backups page shows the
// restoring screen and signs in again on its own; Ctrl+C then ends the program with status 0.
// Usage: node desktop.mjs EXECUTABLE OUTPUT_DIR
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync, existsSync } from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "../../web/package.json"));
const { chromium } = require("playwright-core");
const kChromium = "/usr/bin/chromium";
const kStartSeconds = 120;
const kLink = /http:\/\/127\.0\.0\.1:\d+\/api\/auth\/link\?code=[0-9a-f]{64}/g;

const [exe, outDir] = process.argv.slice(2);
if (!exe || !outDir) {
  console.error("usage: node desktop.mjs EXECUTABLE OUTPUT_DIR");
  process.exit(2);
}

let failed = 0;
function check(condition, label) {
  if (!condition) failed++;
  console.log(`${condition ? "ok" : "FAIL"}: ${label}`);
}

// The links printed so far, oldest first.
function printedLinks(log) {
  return log.join("").match(kLink) ?? [];
}

async function waitFor(condition, what) {
  const deadline = Date.now() + kStartSeconds * 1000;
  while (Date.now() < deadline) {
    if (condition()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

const work = mkdtempSync(path.join(os.tmpdir(), "ks-desktop-"));
rmSync(outDir, { recursive: true, force: true });
mkdirSync(outDir, { recursive: true });
const env = { ...process.env, KS_DATA_DIR: path.join(work, "data") };
delete env.DISPLAY;
delete env.WAYLAND_DISPLAY;
delete env.KS_DESKTOP_PORT;
const log = [];
const child = spawn(path.resolve(exe), ["desktop", "-no-browser", "-no-tray"], {
  env,
  stdio: ["pipe", "pipe", "pipe"],
});
child.stdout.on("data", (d) => log.push(String(d)));
child.stderr.on("data", (d) => log.push(String(d)));
const exited = new Promise((resolve) =>
  child.once("exit", (code, signal) => resolve({ code, signal })),
);

let browser = null;
try {
  if (!existsSync(kChromium))
    throw new Error(`${kChromium} is missing: install Debian's chromium`);
  await waitFor(() => printedLinks(log).length > 0, "the printed link");
  const link = printedLinks(log)[0];
  const base = new URL(link).origin;

  browser = await chromium.launchPersistentContext(
    path.join(work, "chromium"),
    {
      executablePath: kChromium,
      headless: true,
      args: [
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--no-first-run",
        "--disable-background-networking",
      ],
      viewport: { width: 1280, height: 860 },
    },
  );
  const page = await browser.newPage();
  page.setDefaultTimeout(30000);
  const heartbeat = page.waitForResponse(
    (r) =>
      r.url() === `${base}/api/desktop/alive` &&
      r.request().method() === "POST",
  );
  await page.goto(link);
  await page.waitForURL((url) => !url.pathname.startsWith("/api/auth/link"));
  const cookies = await browser.cookies(base);
  check(
    cookies.some((c) => c.name === "ks3_session" && c.value),
    "the printed link signs the browser in",
  );
  check(
    !page.url().includes("/signin"),
    `the page is the signed-in app (${page.url()})`,
  );
  check(
    (await heartbeat).status() === 204,
    "the page's heartbeat is answered 204",
  );
  await page.screenshot({
    path: path.join(outDir, "01-signed-in.png"),
    fullPage: true,
  });

  const again = await browser.newPage();
  await again.goto(link);
  check(
    again.url().includes("/signin?link=expired"),
    `the same link a second time is refused (${again.url()})`,
  );
  await again.screenshot({
    path: path.join(outDir, "02-link-used.png"),
    fullPage: true,
  });

  // A restore inside the program: the restoring screen, then signed in again on the backups page.
  await page.getByLabel("I have read and agree").check();
  await page.getByRole("button", { name: "Accept and continue" }).click();
  await page.goto(`${base}/admin/backups`);
  await page.getByRole("heading", { name: "Backups", level: 1 }).waitFor();
  await page.getByRole("button", { name: "Back up now" }).click();
  await page.getByText(/was written\.$/).waitFor();
  const name = (await page.getByText(/was written\.$/).innerText())
    .replace(/ was written\.$/, "")
    .trim();
  const row = page.locator("table.backups tbody tr").first();
  await row.getByText("Restore…").click();
  await row.getByLabel(`Type ${name} to restore it`).fill(name);
  await row.getByRole("button", { name: "Restore" }).click();
  await page.getByRole("heading", { name: "Restoring a backup" }).waitFor();
  await page.screenshot({
    path: path.join(outDir, "03-restoring.png"),
    fullPage: true,
  });
  check(true, "the restoring screen is shown");
  await page.getByText(`${name} was restored.`).waitFor({ timeout: 90000 });
  check(
    new URL(page.url()).pathname === "/admin/backups",
    "signed in again on the backups page",
  );
  await page.screenshot({
    path: path.join(outDir, "04-restored.png"),
    fullPage: true,
  });

  // Enter on the console prints a fresh link.
  child.stdin.write("\n");
  await waitFor(() => printedLinks(log).length > 1, "a fresh link after Enter");
  check(new Set(printedLinks(log)).size === 2, "Enter prints a new link");
} catch (error) {
  failed++;
  console.log(`FAIL: ${error.stack || error}`);
  console.log("--- desktop output ---\n" + log.join("").slice(-4000));
} finally {
  if (browser) await browser.close().catch(() => {});
  child.kill("SIGINT");
  const timer = setTimeout(() => child.kill("SIGKILL"), 30000);
  const { code, signal } = await exited;
  clearTimeout(timer);
  check(
    code === 0,
    `Ctrl+C ends the program with 0 (code ${code}, signal ${signal})`,
  );
  rmSync(work, { recursive: true, force: true });
}
console.log(`screenshots: ${outDir}`);
process.exit(failed === 0 ? 0 : 1);

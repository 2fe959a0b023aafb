// What the browser tests share: `serve` on a temporary data folder and a free port, Debian's
// Chromium driven headless through playwright-core, screenshots per step, and checks that are
// counted and reported at the end.
import { spawn } from "node:child_process";
import {
  mkdtempSync,
  readFileSync,
  mkdirSync,
  rmSync,
  existsSync,
} from "node:fs";
import { createRequire } from "node:module";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, "../..");
// playwright-core is installed with the web client's packages (web/package-lock.json).
const require = createRequire(path.join(sourceDir, "web", "package.json"));
const { chromium } = require("playwright-core");

export const kChromium = "/usr/bin/chromium";

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// How long `serve` may take to answer on a crowded machine.
const kStartSeconds = 120;

// Waits until this very child says it listens on `port` and answers /api/health. Returns false
// when the child ended because another program took the port first.
async function waitForServing(base, port, child, log) {
  const deadline = Date.now() + kStartSeconds * 1000;
  const listening = `listening on 127.0.0.1:${port} `;
  while (Date.now() < deadline) {
    if (child.exitCode !== null || child.signalCode !== null) {
      if (log.join("").includes(`port ${port} is in use`)) return false;
      throw new Error(
        `serve stopped at start with exit code ${child.exitCode}`,
      );
    }
    if (log.join("").includes(listening)) {
      try {
        const reply = await fetch(`${base}/api/health`);
        if (reply.ok) return true;
      } catch {
        // not answering yet
      }
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`serve did not answer /api/health within ${kStartSeconds} s`);
}

// Starts `serve` on a free port of its own; a port another program takes between choosing and
// binding it is replaced by a fresh one.
async function startServe(exe, work, log) {
  for (let attempt = 1; attempt <= 5; attempt++) {
    const port = await freePort();
    const base = `http://127.0.0.1:${port}`;
    const child = spawn(exe, ["serve"], {
      env: {
        ...process.env,
        KS_DATA_DIR: path.join(work, "data"),
        KS_LISTEN: `127.0.0.1:${port}`,
        KS_CONFIG: path.join(work, "none.env"),
      },
      stdio: ["pipe", "pipe", "pipe"],
    });
    child.stdout.on("data", (d) => log.push(String(d)));
    child.stderr.on("data", (d) => log.push(String(d)));
    try {
      if (await waitForServing(base, port, child, log)) return { child, base };
    } catch (error) {
      await stop(child);
      throw error;
    }
  }
  throw new Error("serve found no free port in five tries");
}

// Debian's Chromium, headless, with a fresh profile in `work`; relative addresses go to `base`.
export async function launchBrowser(work, base) {
  // A fresh profile in the temporary folder: nothing of an earlier run is reused.
  const browser = await chromium.launchPersistentContext(
    path.join(work, "chromium"),
    {
      executablePath: kChromium,
      headless: true,
      args: [
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
      ],
      baseURL: base,
      viewport: { width: 1280, height: 860 },
    },
  );
  return browser;
}

// Opens a page in `browser` and calls `run` with it and the test helpers (`facts` are spread
// into them); script errors in the page count as a failed check.
export async function runInPage(browser, outDir, checks, facts, run) {
  const page = await browser.newPage();
  page.setDefaultTimeout(15000);
  const pageErrors = [];
  page.on("pageerror", (error) => pageErrors.push(String(error)));
  page.on("console", (message) => {
    if (message.type() === "error" && !/status of 4\d\d/.test(message.text()))
      pageErrors.push(message.text());
  });
  let shot = 0;
  const t = {
    ...facts,
    page,
    browserContext: browser,
    check(condition, label) {
      if (condition) {
        checks.passed++;
        console.log(`ok: ${label}`);
      } else {
        checks.failed++;
        console.log(`FAIL: ${label}`);
      }
    },
    // The whole page; only the window with "window"; or only `element` (a card taller than
    // the window), taken as printed, where the page's sticky bars are left out.
    async screenshot(name, element = null) {
      shot++;
      const file = path.join(
        outDir,
        `${String(shot).padStart(2, "0")}-${name}.png`,
      );
      if (element === "window") await page.screenshot({ path: file });
      else if (element) {
        await page.emulateMedia({ media: "print" });
        await element.screenshot({ path: file });
        await page.emulateMedia({ media: "screen" });
      } else {
        // Sticky bars are drawn where the window stands: capture from the top.
        await page.evaluate(() => window.scrollTo(0, 0));
        await page.screenshot({ path: file, fullPage: true });
      }
      return file;
    },
    pageErrors,
  };
  try {
    await run(t);
  } catch (error) {
    // What the page showed when the step failed, to tell a slow page from a wrong one.
    await t.screenshot("failed").catch(() => {});
    const text = await page
      .evaluate(() => document.body.innerText)
      .catch(() => "");
    console.log(`--- the page at the failure ---\n${text.slice(0, 2000)}`);
    throw error;
  }
  t.check(
    pageErrors.length === 0,
    `no script errors in the page${pageErrors.length ? `: ${pageErrors.join(" | ")}` : ""}`,
  );
}

// Starts the server and the browser; `run` receives the test helpers and the page.
export async function withServerAndBrowser(exe, outDir, run) {
  if (!existsSync(kChromium))
    throw new Error(
      `${kChromium} is missing: install Debian's chromium (scripts/apt/web.txt)`,
    );
  rmSync(outDir, { recursive: true, force: true });
  mkdirSync(outDir, { recursive: true });
  const work = mkdtempSync(path.join(os.tmpdir(), "ks-web-"));
  const log = [];
  let child = null;
  let browser = null;
  const checks = { passed: 0, failed: 0 };
  try {
    let base;
    ({ child, base } = await startServe(exe, work, log));
    const start = await (await fetch(`${base}/`)).text();
    if (!start.includes("/assets/")) {
      throw new Error(
        "the web client is not built into this executable (placeholder page): run scripts/build",
      );
    }
    const firstPassword = readFileSync(
      path.join(work, "data", "initial-admin-password.txt"),
      "utf8",
    ).trim();
    browser = await launchBrowser(work, base);
    await runInPage(
      browser,
      outDir,
      checks,
      { base, work, firstPassword },
      run,
    );
  } catch (error) {
    checks.failed++;
    console.log(`FAIL: ${error.stack || error}`);
    console.log("--- serve output ---\n" + log.join("").slice(-4000));
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (child) await stop(child);
    rmSync(work, { recursive: true, force: true });
  }
  console.log(`screenshots: ${outDir}`);
  console.log(`${checks.passed} passed, ${checks.failed} failed`);
  return checks.failed === 0;
}

// Ends `serve` with SIGINT, or SIGKILL when it has not ended after a while.
export async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill("SIGINT");
  await new Promise((r) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      r();
    }, 10000);
    child.once("exit", () => {
      clearTimeout(timer);
      r();
    });
  });
}

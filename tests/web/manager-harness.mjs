// What the browser tests of the Manager's console share: the Manager (tests/support/managerdriver)
// over a temporary data folder, supervising the fake application, and Debian's Chromium on it.
import { spawn } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import os from "node:os";
import path from "node:path";
import {
  freePort,
  kChromium,
  launchBrowser,
  runInPage,
  stop,
} from "./harness.mjs";

const kStartSeconds = 120;
const kListening = /manager listening on (http:\/\/127\.0\.0\.1:\d+)/;

// Starts the Manager over the data folder in `work` (kept between starts); `mode` is the fake
// application's FAKEAPP_MODE. Resolves with the child and its address once it listens.
export async function startManager(driver, work, log, mode = "") {
  const settings = path.join(work, "kestrane.env");
  if (!existsSync(settings)) {
    const appPort = await freePort();
    writeFileSync(
      settings,
      `KS_DATA_DIR=${path.join(work, "data")}\nKS_LISTEN=127.0.0.1:${appPort}\nKS_MANAGER_LISTEN=127.0.0.1:0\n`,
    );
  }
  const from = log.length; // an earlier start's lines name its own address
  const child = spawn(driver, [settings], {
    env: { ...process.env, FAKEAPP_MODE: mode },
    stdio: ["ignore", "pipe", "pipe"],
  });
  child.stdout.on("data", (d) => log.push(String(d)));
  child.stderr.on("data", (d) => log.push(String(d)));
  const deadline = Date.now() + kStartSeconds * 1000;
  while (Date.now() < deadline) {
    const match = log.slice(from).join("").match(kListening);
    if (match) return { child, base: match[1] };
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(
        `the Manager stopped at start with exit code ${child.exitCode}`,
      );
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  await stop(child);
  throw new Error(`the Manager did not listen within ${kStartSeconds} s`);
}

export function firstPassword(work) {
  return readFileSync(
    path.join(work, "data", "manager", "manager-initial-password.txt"),
    "utf8",
  ).trim();
}

// Starts the Manager and the browser; `run` receives the test helpers (with `restart(mode)`,
// which starts the Manager again over the same data folder) and the page.
export async function withManagerAndBrowser(driver, outDir, run) {
  if (!existsSync(kChromium))
    throw new Error(
      `${kChromium} is missing: install Debian's chromium (scripts/apt/web.txt)`,
    );
  rmSync(outDir, { recursive: true, force: true });
  mkdirSync(outDir, { recursive: true });
  const work = mkdtempSync(path.join(os.tmpdir(), "ks-manager-web-"));
  const log = [];
  let manager = null;
  let browser = null;
  const checks = { passed: 0, failed: 0 };
  try {
    manager = await startManager(driver, work, log);
    const page = await (await fetch(`${manager.base}/`)).text();
    if (!page.includes("/assets/manager-")) {
      throw new Error(
        "the Manager's page is not built into this program: run scripts/build",
      );
    }
    browser = await launchBrowser(work, manager.base);
    const facts = {
      base: manager.base,
      work,
      firstPassword: firstPassword(work),
      async restart(mode) {
        await stop(manager.child);
        manager = await startManager(driver, work, log, mode);
        return manager.base;
      },
    };
    await runInPage(browser, outDir, checks, facts, run);
  } catch (error) {
    checks.failed++;
    console.log(`FAIL: ${error.stack || error}`);
    console.log("--- Manager output ---\n" + log.join("").slice(-4000));
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (manager) await stop(manager.child);
    rmSync(work, { recursive: true, force: true });
  }
  console.log(`screenshots: ${outDir}`);
  console.log(`${checks.passed} passed, ${checks.failed} failed`);
  return checks.failed === 0;
}

// The administrators' logs and health pages against the real server: a planted error line
// shows on the logs page with its password masked, the support bundle downloads under the
// server's name, and a schedule that is not of the pattern shows the server's sentence while
// the typed text stays.
import { appendFileSync, mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { gunzipSync } from "node:zlib";
import { firstSignIn } from "./steps.mjs";

const kSecret = "hunter2-planted";

async function openTab(page, label) {
  if (!(await page.getByRole("navigation", { name: "Administration" }).count()))
    await page.goto("/admin/sources");
  await page
    .getByRole("navigation", { name: "Administration" })
    .getByRole("link", { name: label })
    .click();
  await page.getByRole("heading", { name: label, level: 1 }).waitFor();
}

async function logsPage(t) {
  const { page } = t;
  const logs = path.join(t.work, "data", "logs");
  mkdirSync(logs, { recursive: true });
  appendFileSync(
    path.join(logs, "kestrane.jsonl.1"),
    JSON.stringify({
      time: "2026-01-01T00:00:00Z",
      level: "ERROR",
      msg: `export failed password=${kSecret}`,
      path: "/api/ask",
    }) + "\n",
  );
  await openTab(page, "Logs");
  const line = page.locator("table.log-lines td.message", { hasText: "export failed" });
  await line.first().waitFor();
  const text = await line.first().innerText();
  t.check(
    text.includes("[REDACTED]") && !text.includes(kSecret),
    "the planted error shows with its password masked",
  );
  t.check(
    !(await page.content()).includes(kSecret),
    "the secret is nowhere on the page",
  );
  await t.screenshot("logs");

  await page.getByLabel("Case reference (optional)").fill("INC-42/a b");
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.getByRole("button", { name: "Download support bundle" }).click(),
  ]);
  const name = download.suggestedFilename();
  t.check(
    /^kestrane_INC-42ab_\d{8}_\d{6}\.tar\.gz$/.test(name),
    `the bundle keeps the server's name (${name})`,
  );
  const tar = gunzipSync(readFileSync(await download.path())).toString("latin1");
  t.check(
    tar.includes("manifest.json") && tar.includes("MANIFEST.txt") && !tar.includes(kSecret),
    "the bundle holds its manifest and not the planted secret",
  );
}

async function healthPage(t) {
  const { page } = t;
  const saved = await page.evaluate(async () => {
    const response = await fetch("/api/admin/sources", {
      method: "POST",
      headers: { "X-KS": "1", "Content-Type": "application/json" },
      body: JSON.stringify({
        plugin: "postgres",
        name: "Warehouse",
        settings: { host: "db1.internal", port: "5432", database: "sales", user: "reader" },
        secrets: { password: "not-used" },
      }),
    });
    return response.status;
  });
  t.check(saved === 200, "a live source is saved for the schedule");
  await openTab(page, "Health");
  const schedule = page.getByLabel("Schedule of Warehouse");
  await schedule.waitFor();
  t.check((await schedule.inputValue()) === "daily 06:00", "a new source has the default schedule");
  await schedule.fill("weekly");
  await page.locator('tr[data-source-id] button:has-text("Save")').first().click();
  const refusal = page.getByText("a schedule is “daily HH:MM”, “hourly” or “off”");
  await refusal.waitFor();
  t.check(true, "a bad schedule shows the server's sentence");
  t.check((await schedule.inputValue()) === "weekly", "the typed schedule stays");
  await schedule.fill("hourly");
  await page.locator('tr[data-source-id] button:has-text("Save")').first().click();
  await page.getByText("The schedule of Warehouse was saved.").waitFor();
  t.check(
    (await page.getByLabel("Schedule of Warehouse").inputValue()) === "hourly",
    "a good schedule is saved",
  );
  await t.screenshot("health");
}

async function networkAndComponents(t) {
  const { page } = t;
  await openTab(page, "Network");
  await page.locator('table.network-flows tr[data-flow="app"]').waitFor();
  t.check(
    (await page.locator('tr[data-flow^="source-"]').count()) === 1,
    "the saved live source has its flow on the network page",
  );
  await page.getByRole("button", { name: "Check from this computer" }).click();
  await page.getByText(/checked, \d+ not reached\./).waitFor();
  t.check(true, "a check from this computer reports what it reached");
  await t.screenshot("network");

  await openTab(page, "Components");
  await page.locator("table.components tbody tr").first().waitFor();
  t.check(
    (await page.getByRole("link", { name: "Bill of materials (SPDX)" }).getAttribute("href")) ===
      "/api/admin/components/sbom?format=spdx",
    "the components page offers the downloads",
  );
  t.check(
    (await page.getByText("On a server, security advisories are loaded in the Manager").count()) === 1,
    "a server sends advisories to the Manager",
  );
  await t.screenshot("components");
}

export async function run(t) {
  await firstSignIn(t);
  await logsPage(t);
  await healthPage(t);
  await networkAndComponents(t);
}

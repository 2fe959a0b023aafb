// The import wizard against the real server: a CSV is uploaded with progress, read and checked,
// named and added, and then listed with the data; a broken workbook shows the reader's own
// message; an import left behind can be cancelled. Decisions on what the checks found are
// taken, undone and redone on an item view answered by the test.
import { writeFileSync } from "node:fs";
import path from "node:path";
import { brokenWorkbook, firstSignIn, kSalesCsv } from "./steps.mjs";
import { moreWizardScreens } from "./wizard-more.mjs";

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);

  await page.getByRole("link", { name: "Data", exact: true }).click();
  await page.getByRole("link", { name: "Import with checks" }).click();
  await page.getByRole("heading", { name: "Import data" }).waitFor();
  const extra = path.join(t.work, "targets.csv");
  writeFileSync(extra, "region,target\nNorth,100\nSouth,90\n");
  await page.locator("#import-input").setInputFiles([kSalesCsv, extra]);
  await page.waitForURL(/\/data\/import\/[^/]+$/);
  const second = page.locator("section.import-item", {
    hasText: "2 rows read",
  });
  await second.waitFor();
  await second.getByRole("button", { name: "Leave this one out" }).click();
  await second.waitFor({ state: "detached" });
  // The import is drawn again: wait for it rather than count the page while it loads.
  const left = await page
    .waitForFunction(() => document.querySelectorAll("section.import-item").length === 1, null, { timeout: 5000 })
    .then(() => true)
    .catch(() => false);
  t.check(left, "a file can be left out of an import");
  const item = page.locator("section.import-item").first();
  await item.locator("table").waitFor();
  t.check(/6 rows read/.test(await item.innerText()), "the wizard says how many rows it read");
  t.check(
    (await item.locator("tbody tr").count()) > 0 && (await item.locator("tbody tr td").first().innerText()) === "North",
    "the wizard shows the file's first rows",
  );
  t.check((await item.locator(".checks li").count()) > 0, "the wizard lists its checks before adding");
  await item.getByLabel("Name").fill("Wizard sales");
  await item.getByLabel("Name").press("Tab");
  await item.getByText("The name is kept.").waitFor();
  await t.screenshot("wizard-check", "window");

  // An import can be opened again from its address.
  await page.reload();
  await page.locator("section.import-item table").first().waitFor();
  t.check(
    (await page.locator("section.import-item").first().getByLabel("Name").inputValue()) === "Wizard sales",
    "an import opened again keeps its choices",
  );
  await page.getByRole("button", { name: "Add to your data" }).click();
  await page.getByRole("heading", { name: "Ready" }).waitFor();
  t.check(/Wizard sales: 6 rows added/.test(await page.locator("main").innerText()), "adding says what was loaded");
  await t.screenshot("wizard-added", "window");
  await page.getByRole("link", { name: "See your data" }).click();
  await page.locator(".source", { hasText: "Wizard sales" }).waitFor();
  t.check(true, "the added file is listed with the data");

  // A broken workbook: the reader's message is shown, whichever step refuses it.
  await page.goto("/data/import");
  const reply = page.waitForResponse((r) => r.url().endsWith("/api/files/sessions") && r.request().method() === "POST");
  await page.locator("#import-input").setInputFiles(brokenWorkbook(t));
  const body = await (await reply).json();
  const alert = page.getByRole("alert").first();
  await alert.waitFor();
  const shown = await alert.innerText();
  const expected = body.error
    ? body.error.detail || body.error.message
    : (body.session.items.find((i) => i.error)?.error ?? "");
  t.check(
    expected !== "" && shown.toLowerCase().includes(expected.toLowerCase().slice(0, 40)),
    `a broken file shows the reader's message (${shown})`,
  );
  await t.screenshot("wizard-broken", "window");

  // Decisions: an issue that needs one offers its choices, with their values to fill in.
  await page.goto("/data/import");
  await page.locator("#import-input").setInputFiles(kSalesCsv);
  await page.waitForURL(/\/data\/import\/[^/]+$/);
  const issue = {
    id: "cur-amount",
    kind: "mixed_currency",
    group: "needs",
    severity: "warn",
    icon: "",
    column: "amount",
    headline: "Two currencies in amount",
    title: "Two currencies in amount",
    detail: "2 rows are in USD, the others in INR.",
    rows: 2,
    rows_pct: 33,
    examples: ["$120.5", "$80"],
    options: [
      {
        action: "convert",
        label: "Convert to INR",
        recommended: true,
        params: [{ name: "rate", label: "Rate", default: "83" }],
        done: false,
      },
      {
        action: "set_aside",
        label: "Set these rows aside",
        recommended: false,
        done: false,
      },
    ],
    recommended: "convert",
    reason: "",
    where: "",
    decision: null,
    tag: "needs",
  };
  const view = (decided, undone = false) => ({
    session: "s",
    item: {
      id: 1,
      file_id: 1,
      name: "Sales",
      sheet: "",
      mode: "new",
      on_upload: "replace",
      visibility: { min_role: "user", groups: [] },
      remember: true,
      rows: 6,
    },
    file: null,
    preview: {
      rows: 6,
      columns: [{ name: "amount", original: "amount", type: "DOUBLE", kind: "number" }],
      first_rows: [[120.5]],
      sheet: "",
      format: "csv",
      warnings: [],
    },
    found: 1,
    counts: { auto: 0, needs: 1, needs_open: decided ? 0 : 1, optional: 0 },
    issues: [
      decided
        ? {
            ...issue,
            decision: {
              action: "convert",
              params: { rate: "82.5" },
              by: "you",
            },
            tag: "you",
          }
        : issue,
    ],
    column_map: [],
    row_count: {
      read: 6,
      totals_removed: 0,
      set_aside: 0,
      ready: 6,
      values_changed: decided ? 2 : 0,
    },
    changes: undone
      ? [
          {
            issue_id: "cur-amount",
            tag: "needs",
            text: "",
            where: "",
            rows: 0,
            can_undo: false,
            undone,
          },
        ]
      : [],
    checks: [
      {
        ok: decided,
        text: decided ? "Every issue is decided." : "1 issue still needs a decision.",
      },
    ],
    ready: decided,
  });
  const decisions = [];
  await page.route("**/api/files/sessions/*/items/*", (route) =>
    route.fulfill({
      status: 200,
      contentType: "application/json",
      body: JSON.stringify({ item: view(false) }),
    }),
  );
  await page.route("**/api/files/sessions/*/items/*/decisions", (route) => {
    decisions.push(route.request().postDataJSON());
    // A choice, its undo, then the redo of what the undo took back.
    const decided = decisions.length % 2 === 1;
    return route.fulfill({
      status: 200,
      contentType: "application/json",
      body: JSON.stringify({ item: view(decided, decisions.length === 2) }),
    });
  });
  const screens = [];
  await page.route("**/api/files/sessions/*/items/*/screen?*", (route) => {
    screens.push(new URL(route.request().url()).searchParams.get("issue"));
    return route.fulfill({
      status: 200,
      contentType: "application/json",
      body: JSON.stringify({
        screen: {
          issue,
          decision: null,
          position: 1,
          of: 1,
          evidence: {
            headline: "Two currencies",
            bars: [
              { label: "INR", rows: 4, tone: "ok" },
              { label: "USD", example: "$120.5", rows: 2, tone: "warn" },
            ],
            question: "Which currency should amount be in?",
          },
          samples: {
            convert: [{ now: "$120.5", become: "₹9,941", why: "at 82.5" }],
            set_aside: null,
          },
          checks: {},
          sample_title: "What changes",
        },
      }),
    });
  });
  await page.reload();
  const needs = page.locator("li.issue.tag-needs");
  await needs.waitFor();
  t.check(/1 to decide/.test(await page.locator("main").innerText()), "the wizard says how many issues wait");
  await needs.getByText("Look closer").click();
  await needs.locator(".evidence li").first().waitFor();
  t.check(
    screens[0] === "cur-amount" &&
      (await needs.locator(".evidence li").count()) === 2 &&
      /Convert to INR\s*\$120\.5 → ₹9,941/.test(await needs.locator(".samples").innerText()),
    "a closer look shows what was found and what each choice would make of it",
  );
  await needs.getByLabel("Rate").fill("82.5");
  await t.screenshot("wizard-decision", "window");
  await needs.getByRole("button", { name: "Convert to INR (recommended)" }).click();
  await page.locator("li.issue.tag-you").waitFor();
  t.check(
    JSON.stringify(decisions[0]) ===
      JSON.stringify({
        issue: "cur-amount",
        action: "convert",
        params: { rate: "82.5" },
      }),
    `a decision is sent with its values (${JSON.stringify(decisions[0])})`,
  );
  t.check(/Decided by you/.test(await page.locator("li.issue").innerText()), "a decided issue says who decided it");
  await page.getByRole("button", { name: "Undo this choice" }).click();
  await page.locator("li.issue.tag-needs").waitFor();
  t.check(
    JSON.stringify(decisions[1]) === JSON.stringify({ issue: "cur-amount", undo: true }),
    "a choice can be undone",
  );
  await page.getByRole("button", { name: "Redo the undone choice" }).click();
  await page.locator("li.issue.tag-you").waitFor();
  t.check(
    JSON.stringify(decisions[2]) === JSON.stringify({ issue: "cur-amount", redo: true }),
    "an undone choice can be redone where the server offers it",
  );
  await page.getByRole("button", { name: "Cancel this import" }).click();
  await page.getByRole("heading", { name: "Data", exact: true }).waitFor();
  t.check(true, "an import can be cancelled");
  await page.unrouteAll();

  await moreWizardScreens(t);
}

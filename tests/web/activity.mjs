// The activity record and the audit trail, against the real server: the administrator adds the
// sales CSV and asks a question; "My questions" lists it; opening everyone's questions is audited
// as "activity.open", which the Audit tab shows when filtered by "activity."; the trail's CSV
// download begins with its header record; the record's zip, exported and sent back, checks out,
// and a file that is not a zip does not.
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { addCsv, firstSignIn } from "./steps.mjs";

const kQuestion = "total amount by region";

// Every button, input and select of the page whose accessible name differs from its visible
// label (the text of a button, the label element of a field); empty when they all agree.
async function labelMismatches(page) {
  return page.evaluate(() => {
    const wrong = [];
    const visible = (el) => el.getClientRects().length > 0;
    for (const el of document.querySelectorAll(
      "main button, main input, main select, main a.button, nav a",
    )) {
      if (!visible(el) || el.type === "hidden") continue;
      const shown =
        el.tagName === "BUTTON" || el.tagName === "A"
          ? el.textContent.trim()
          : [...(el.labels ?? [])]
              .map((label) => label.textContent.trim())
              .join(" ");
      const named = el.getAttribute("aria-label") ?? shown;
      if (!shown || named !== shown)
        wrong.push(
          `${el.tagName.toLowerCase()} "${named}" shown as "${shown}"`,
        );
    }
    return wrong;
  });
}

async function checkLabels(t, where) {
  const wrong = await labelMismatches(t.page);
  t.check(
    wrong.length === 0,
    `${where}: every control's label is its name ${wrong.join(", ")}`,
  );
}

async function askQuestion(t) {
  const { page } = t;
  await addCsv(t, "Regional sales");
  await page.getByRole("link", { name: "Ask", exact: true }).click();
  await page
    .getByLabel("Data source")
    .selectOption({ label: "Regional sales" });
  await page.getByLabel("Your question").fill(kQuestion);
  await page.keyboard.press("Enter");
  await page.locator("article.card").first().waitFor({ timeout: 90000 });
}

async function openActivityTab(page, name) {
  await page.getByRole("tab", { name, exact: true }).click();
  await page.waitForFunction(
    (label) =>
      [...document.querySelectorAll("[role=tab]")].some(
        (tab) =>
          tab.textContent.trim() === label &&
          tab.getAttribute("aria-selected") === "true",
      ),
    name,
  );
}

async function myQuestions(t) {
  const { page } = t;
  await page
    .getByRole("navigation", { name: "Main" })
    .getByRole("link", { name: "Activity" })
    .click();
  await page.getByRole("heading", { name: "Activity", level: 1 }).waitFor();
  const tabs = await page.getByRole("tab").allInnerTexts();
  t.check(
    [
      "My questions",
      "Questions",
      "Privacy flags",
      "Overview",
      "Record check",
      "Archives",
      "Settings",
    ].every((tab) => tabs.includes(tab)),
    `an administrator sees every view of the record (${tabs.join(", ")})`,
  );
  const row = page.locator("table.activity-questions tbody tr", {
    hasText: kQuestion,
  });
  await row.waitFor();
  t.check(
    /Regional sales/.test(await row.innerText()),
    "My questions lists the question with its source",
  );
  await t.screenshot("my-questions");
  await checkLabels(t, "my questions");
}

async function everyonesQuestions(t) {
  const { page } = t;
  await openActivityTab(page, "Questions");
  const row = page.locator("table.activity-questions tbody tr", {
    hasText: kQuestion,
  });
  await row.waitFor();
  t.check(
    /admin/.test(await row.innerText()),
    "everyone's questions name who asked",
  );
  t.check(
    (
      await page.getByLabel("Person").locator("option").allInnerTexts()
    ).includes("admin"),
    "the person filter offers the people",
  );
  await checkLabels(t, "questions");
}

async function overviewAndFlags(t) {
  const { page } = t;
  await openActivityTab(page, "Privacy flags");
  await page.getByText("No privacy flags here.").waitFor();
  t.check(true, "a record without flags says so");
  await checkLabels(t, "privacy flags");
  await openActivityTab(page, "Overview");
  const questions = page
    .locator(".facts dt", { hasText: /^Questions$/ })
    .locator("xpath=following-sibling::dd[1]");
  await questions.waitFor();
  t.check(
    (await questions.innerText()).trim() === "1",
    "the overview counts the one question asked",
  );
  await t.screenshot("overview");
  await checkLabels(t, "overview");
}

// Downloads the record's zip of the last 30 days from the Archives view.
async function exportZip(t) {
  const { page } = t;
  await openActivityTab(page, "Archives");
  await page.getByText("No monthly zips yet.").waitFor();
  await checkLabels(t, "archives");
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.getByRole("link", { name: "Download the zip" }).click(),
  ]);
  t.check(
    /-activity-\d{4}-\d{2}-\d{2}-to-\d{4}-\d{2}-\d{2}\.zip$/.test(
      download.suggestedFilename(),
    ),
    "the zip is named by its dates",
  );
  const file = path.join(t.work, "exported.zip");
  await download.saveAs(file);
  return file;
}

async function recordCheck(t, exported) {
  const { page } = t;
  await openActivityTab(page, "Record check");
  await page.getByLabel("Zip file").setInputFiles(exported);
  await page.getByRole("button", { name: "Check the zip" }).click();
  await page
    .locator(".notice-ok", { hasText: "The zip checks out." })
    .waitFor();
  t.check(true, "the exported zip checks out when sent back");
  await page.getByRole("button", { name: "Check the chain" }).click();
  const whole = page.locator(".notice-ok", { hasText: "The chain is whole" });
  await whole.waitFor();
  t.check(true, "the record's chain checks whole");
  const notZip = path.join(t.work, "not-a-zip.zip");
  writeFileSync(notZip, "these are words, not a zip\n");
  await page.getByLabel("Zip file").setInputFiles(notZip);
  await page.getByRole("button", { name: "Check the zip" }).click();
  const verdict = page.locator(".notice-error", {
    hasText: "does not check out",
  });
  await verdict.waitFor();
  t.check(
    /not a zip file/i.test(await verdict.innerText()),
    "a text file sent as a zip fails the check, saying why",
  );
  await checkLabels(t, "record check");
}

async function settings(t) {
  const { page } = t;
  await openActivityTab(page, "Settings");
  await page.getByLabel("Days to keep questions").fill("20");
  await page.getByRole("button", { name: "Save" }).click();
  const alert = page.locator(".activity-panel [role=alert]");
  await alert.waitFor();
  t.check(
    /between 30 days and 10 years/.test(await alert.innerText()),
    "keeping questions 20 days is refused",
  );
  await page.getByLabel("Days to keep questions").fill("400");
  await page.getByRole("button", { name: "Save" }).click();
  await page.getByText("The activity settings were saved.").waitFor();
  t.check(
    (await page.getByLabel("Days to keep questions").inputValue()) === "400",
    "the saved setting is shown",
  );
  t.check(
    await page.getByLabel("Zip entries before they are removed").isChecked(),
    "archiving stays on",
  );
  await checkLabels(t, "activity settings");
}

async function auditTab(t) {
  const { page } = t;
  await page.getByRole("link", { name: "Admin" }).click();
  await page
    .getByRole("navigation", { name: "Administration" })
    .getByRole("link", { name: "Audit" })
    .click();
  await page.getByRole("heading", { name: "Audit", level: 1 }).waitFor();
  await page.getByLabel("Action begins with").fill("activity.");
  await page.getByRole("button", { name: "Show" }).click();
  // The unfiltered list stays until the filtered reply lands; wait for it to be replaced (a filter
  // that keeps other actions times out here and fails the check below).
  await page
    .waitForFunction(() => {
      const cells = [...document.querySelectorAll("table.audit td.action")];
      return cells.length > 0 && cells.every((cell) => cell.textContent.trim().startsWith("activity."));
    })
    .catch(() => {});
  const opened = page.locator("table.audit tbody tr", {
    hasText: "activity.open",
  });
  await opened.first().waitFor();
  const targets = await opened.locator("td:nth-child(4)").allInnerTexts();
  t.check(
    targets.includes("questions"),
    `opening everyone's questions is in the audit trail (${targets.join(", ")})`,
  );
  const actions = await page.locator("table.audit td.action").allInnerTexts();
  t.check(
    actions.length > 0 &&
      actions.every((action) => action.startsWith("activity.")),
    `the filter keeps only actions that begin with it (${actions.join(", ")})`,
  );
  await t.screenshot("audit");
  await checkLabels(t, "audit");

  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.getByRole("link", { name: "Download CSV" }).click(),
  ]);
  t.check(
    /^audit-\d{4}-\d{2}-\d{2}\.csv$/.test(download.suggestedFilename()),
    "the CSV is named by the date",
  );
  const csv = readFileSync(await download.path(), "utf8");
  t.check(
    csv.startsWith("when,who,action,target,detail,ip\n"),
    "the CSV begins with its header record",
  );
  t.check(
    /,activity\.open,questions,/.test(csv),
    "the CSV holds the filtered entries",
  );
  t.check(!/,user\.|,auth\./.test(csv), "the CSV keeps the filter of the page");
}

export async function run(t) {
  await firstSignIn(t);
  await askQuestion(t);
  await myQuestions(t);
  await everyonesQuestions(t);
  await overviewAndFlags(t);
  await recordCheck(t, await exportZip(t));
  await settings(t);
  await auditTab(t);
}

// The import wizard's checks on a workbook shaped like a published report: a title row above
// the header, month dates, a store number, a ZIP column and a closing "Total" row whose sums are
// exact. The total row is found as one total-row finding (not as stray values), and the store
// number is offered as an identifier kept as text, as the ZIP column is.
import path from "node:path";
import { sourceDir } from "./harness.mjs";
import { firstSignIn } from "./steps.mjs";

const kWorkbook = path.join(sourceDir, "tests", "web", "fixtures", "store-sales.xlsx");

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);

  await page.goto("/data/import");
  const views = [];
  page.on("response", async (reply) => {
    if (/\/api\/files\/sessions\/[^/]+\/items\/\d+$/.test(reply.url()))
      views.push(await reply.json().catch(() => null));
  });
  await page.locator("#import-input").setInputFiles(kWorkbook);
  await page.waitForURL(/\/data\/import\/[^/]+$/);
  const item = page.locator("section.import-item").first();
  await item.locator("table").first().waitFor();
  await page.waitForFunction(() => document.querySelectorAll("li.issue").length > 0);
  const view = views.filter(Boolean).at(-1)?.item;
  t.check(Boolean(view), "the wizard reads the workbook's checks");
  const issues = view?.issues ?? [];
  const summary = issues.map((i) => `${i.kind}:${i.column ?? ""}`).join(", ");

  const totals = issues.filter((i) => i.kind === "total_rows");
  t.check(
    totals.length === 1 && view.row_count.totals_removed === 1 && view.row_count.ready === 24,
    `the closing Total row is one total-row finding (${summary}; ${JSON.stringify(view?.row_count)})`,
  );
  t.check(
    /matched the sum of the other rows/.test(view?.row_count.total_match ?? ""),
    `the wizard says the total matched the other rows (${view?.row_count.total_match})`,
  );
  const stray = issues.filter((i) => i.kind !== "total_rows" && ["high", "medium"].includes(i.severity));
  t.check(stray.length === 0, `the total row's figures raise no value findings of their own (${summary})`);

  const keptAsText = (column) => issues.some((i) => i.kind === "code_as_text" && i.column === column);
  t.check(keptAsText("ZIP"), `the ZIP column is kept as text (${summary})`);
  t.check(keptAsText("Store Number"), `the store number is offered as an identifier like the ZIP (${summary})`);
  const listed = await item.locator("li.issue").allInnerTexts();
  t.check(
    listed.some((text) => /Store Number: identifiers kept as text/.test(text)) &&
      listed.some((text) => /grand-total row/.test(text)),
    `the wizard lists both findings (${listed.map((text) => text.split("\n")[0]).join(" | ")})`,
  );
  await t.screenshot("workbook-checks", "window");

  await item.getByLabel("Name").fill("Store workbook");
  await item.getByLabel("Name").press("Tab");
  await item.getByText("The name is kept.").waitFor();
  await page.getByRole("button", { name: "Add to your data" }).click();
  await page.getByRole("heading", { name: "Ready" }).waitFor();
  t.check(
    /Store workbook: 24 rows added/.test(await page.locator("main").innerText()),
    "the workbook is added without its total row",
  );
  await t.screenshot("workbook-added", "window");
}

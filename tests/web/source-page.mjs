// A file added at once has a page of its own, reached from the data list: who sees it, its
// status, its columns with their kinds and sample values, and what the checks found, with the
// rows they set aside and their download. The add screen's promise that the values needing a
// look are listed after the add is kept there.
import path from "node:path";
import { chooseFile, firstSignIn } from "./steps.mjs";
import { sourceDir } from "./harness.mjs";

// Tidied column names ("Store No", "Sales $"), month dates, integer years, and two sales that
// are not numbers, which a direct add sets aside.
const kStoreSales = path.join(
  sourceDir,
  "tests",
  "web",
  "fixtures",
  "source-page-sales.csv",
);

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);

  await chooseFile(t, kStoreSales);
  const promise = page
    .locator(".preview")
    .getByText(/values need a look; they are listed after the file is added/);
  t.check(
    (await promise.count()) === 1,
    "the add screen says the values needing a look are listed later",
  );
  await page.getByLabel("Name").fill("Store sales");
  await t.screenshot("add-preview", "window");
  await page.getByRole("button", { name: "Add this file" }).click();
  await page.getByRole("heading", { name: "3. Ready" }).waitFor();
  t.check(
    /2 rows set aside/.test(await page.locator("main").innerText()),
    "the add counts the rows set aside",
  );
  await t.screenshot("added", "window");

  // From the data list to the source's page.
  await page.getByRole("link", { name: "Data", exact: true }).click();
  await page.getByRole("link", { name: "Store sales" }).click();
  await page.waitForURL(/\/data\/\d+$/);
  await page.getByRole("heading", { name: "Store sales", level: 1 }).waitFor();
  const facts = page.locator("dl.facts");
  await facts.waitFor();
  const factText = await facts.innerText();
  t.check(
    /Who can see it\s+Everyone/.test(factText),
    "the page says who can see the source",
  );
  t.check(
    /Status\s+Working/.test(factText),
    "the page shows the source's status",
  );
  t.check(/118 rows/.test(factText), "the page says how many rows were loaded");

  const columns = page.getByRole("region", { name: "Columns" });
  const columnRows = columns.locator("tbody tr");
  t.check(
    (await columnRows.count()) === 5,
    "every column of the file is listed",
  );
  const byName = {};
  for (const row of await columnRows.all()) {
    const cells = await row.locator("td").allInnerTexts();
    byName[cells[0].toLowerCase()] = cells;
  }
  const sales = Object.entries(byName).find(([name]) =>
    name.includes("sales"),
  )?.[1];
  t.check(
    sales?.[1] === "Number",
    "the sales column is read as numbers despite its two bad values",
  );
  const region = Object.entries(byName).find(([name]) =>
    name.includes("region"),
  )?.[1];
  t.check(
    region?.[1] === "Text" && /North|South|East|West/.test(region?.[2] ?? ""),
    "a column shows sample values",
  );

  const findings = page.getByRole("region", { name: "What the checks found" });
  await findings.waitFor();
  const findingsText = await findings.innerText();
  t.check(
    /2 rows were set aside/.test(findingsText),
    "the page counts the rows set aside",
  );
  t.check(
    (await findings.locator("ul.findings li").count()) >= 1 &&
      /Sales \$/.test(await findings.locator("ul.findings").innerText()),
    "the page names what the checks found about the sales column",
  );
  const setAside = findings.getByRole("region", { name: "Rows set aside" });
  const shown = await setAside.locator("tbody").innerText();
  t.check(
    /twelve/.test(shown) && /see below/.test(shown),
    "the rows set aside are shown with their values",
  );
  await t.screenshot("source-page");

  const link = findings.getByRole("link", {
    name: /Download the rows set aside/,
  });
  const reply = await page.request.get(await link.getAttribute("href"));
  const csv = await reply.text();
  t.check(
    reply.ok() &&
      /attachment/.test(reply.headers()["content-disposition"] ?? "") &&
      /twelve/.test(csv),
    "the download carries the rows set aside",
  );

  // A source that is not there, or not shared, says so in place of an empty page.
  await page.goto("/data/9999");
  const refusal = page.getByRole("alert");
  await refusal.waitFor();
  t.check(
    /does not exist/.test(await refusal.innerText()),
    "a page of an unknown source says it is not there",
  );
  await t.screenshot("unknown-source", "window");
}

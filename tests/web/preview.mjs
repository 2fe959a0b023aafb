// The first rows of a file, shown before it is added, on both roads ("Add a file" and the
// import wizard): every column carries the file's values, also a column whose name was tidied
// ("Sales $" shown as sales, "Store No" as store_no).
import path from "node:path";
import { chooseFile, firstSignIn } from "./steps.mjs";
import { sourceDir } from "./harness.mjs";

const fixtures = path.join(sourceDir, "tests", "web", "fixtures");
const kStoreCsv = path.join(fixtures, "store-sales.csv");
const kStoreWorkbook = path.join(fixtures, "store-sales.xlsx");

// The preview table's cells, row by row, and the share of cells shown as "–".
async function previewCells(table) {
  const rows = await table
    .locator("tbody tr")
    .evaluateAll((trs) => trs.map((tr) => [...tr.querySelectorAll("td")].map((td) => td.textContent.trim())));
  const flat = rows.flat();
  return {
    rows,
    blanks: flat.filter((c) => c === "–" || c === "").length,
    cells: flat.length,
  };
}

// Every column filled in every row, and the first row carrying the file's first values.
function checkFilled(t, shown, firstValues, label) {
  t.check(shown.cells > 0 && shown.blanks === 0, `${label}: no column is blank (${shown.blanks} of ${shown.cells})`);
  const first = shown.rows[0] ?? [];
  t.check(
    firstValues.every((value) => first.includes(value)),
    `${label}: the first row shows the file's first values (${first.join(" | ")})`,
  );
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);

  const cases = [
    {
      file: kStoreCsv,
      label: "a CSV",
      firstValues: ["101", "2019-01-15", "North", "1250.50", "2019"],
    },
    {
      file: kStoreWorkbook,
      label: "a workbook with a title row",
      firstValues: ["101", "10001", "North", "1037.75"],
    },
  ];
  for (const { file, label, firstValues } of cases) {
    await chooseFile(t, file);
    await page.locator(".preview table").waitFor();
    checkFilled(t, await previewCells(page.locator(".preview table")), firstValues, `Add a file, ${label}`);
    await t.screenshot(`add-${path.extname(file).slice(1)}`, "window");

    await page.goto("/data/import");
    await page.locator("#import-input").setInputFiles(file);
    await page.waitForURL(/\/data\/import\/[^/]+$/);
    const item = page.locator("section.import-item").first();
    await item.locator("table").first().waitFor();
    checkFilled(t, await previewCells(item.locator("table").first()), firstValues, `the wizard, ${label}`);
    await t.screenshot(`wizard-${path.extname(file).slice(1)}`, "window");
    await page.getByRole("button", { name: "Cancel this import" }).click();
    await page.getByRole("heading", { name: "Data", exact: true }).waitFor();
  }
}

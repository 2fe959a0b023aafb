// A conversation opened again shows each answer as it was first drawn: the table's headings and
// formats (months and years as labels, money with its currency), the "Read as" chips, the
// source line, and the source picker on the source the question was asked of.
import path from "node:path";
import { sourceDir } from "./harness.mjs";
import { firstSignIn, startNewQuestion } from "./steps.mjs";

export const kStoreCsv = path.join(sourceDir, "tests", "web", "fixtures", "store-sales.csv");

// Adds `file` under `name` through the import wizard.
export async function importFile(t, file, name) {
  const { page } = t;
  await page.goto("/data/import");
  await page.locator("#import-input").setInputFiles(file);
  await page.waitForURL(/\/data\/import\/[^/]+$/);
  const item = page.locator("section.import-item").first();
  await item.locator("table").first().waitFor();
  await item.getByLabel("Name").fill(name);
  await item.getByLabel("Name").press("Tab");
  await item.getByText("The name is kept.").waitFor();
  await page.getByRole("button", { name: "Add to your data" }).click();
  await page.getByRole("heading", { name: "Ready" }).waitFor();
}

// What a person sees of a card: headings, cells, chips and the source line.
async function look(card) {
  await card.locator("table.figures").first().waitFor();
  return card.evaluate((article) => {
    const texts = (selector) => [...article.querySelectorAll(selector)].map((e) => e.textContent.trim());
    return {
      headings: texts("table.figures thead th"),
      cells: texts("table.figures tbody td"),
      totals: texts("table.figures tfoot td"),
      chips: texts(".reading-block .chip-reading"),
      source: texts(".source-line").join(""),
    };
  });
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await importFile(t, kStoreCsv, "Shop sales");

  await page.getByRole("link", { name: "Ask", exact: true }).click();
  await page.getByLabel("Data source").selectOption({ label: "Shop sales" });
  const questions = ["total sales by month", "total sales by year"];
  const first = [];
  for (const [index, question] of questions.entries()) {
    await page.getByLabel("Your question").fill(question);
    await page.keyboard.press("Enter");
    const card = page.locator("article.card").nth(index);
    await card.waitFor({ timeout: 90000 });
    first.push(await look(card));
    await t.screenshot(`first-${index + 1}`, card);
  }
  await page.waitForURL(/\/c\/\d+$/);
  t.check(
    first.every((seen) => seen.chips.length > 0 && seen.headings.some((h) => /sales/i.test(h))),
    `the first cards have reading chips and labelled columns (${JSON.stringify(first[1])})`,
  );

  await startNewQuestion(page);
  await page.getByLabel("Your question").waitFor();
  await page.locator(".conv-list a").first().click();
  const cards = page.locator("article.card");
  await cards.nth(questions.length - 1).waitFor();
  for (const [index, question] of questions.entries()) {
    const again = await look(cards.nth(index));
    for (const part of ["headings", "cells", "totals", "chips", "source"]) {
      t.check(
        JSON.stringify(again[part]) === JSON.stringify(first[index][part]),
        `reopened "${question}": the same ${part} (${JSON.stringify(again[part])} vs ${JSON.stringify(first[index][part])})`,
      );
    }
    await t.screenshot(`reopened-${index + 1}`, cards.nth(index));
  }
  const cells = (await look(cards.nth(1))).cells.join(" ");
  t.check(!/\b2,0\d\d\b|\b20\d,\d{3}\b/.test(cells), `years and months are not grouped as figures (${cells})`);
  t.check(/\$/.test(cells), `money keeps its currency (${cells})`);
  t.check(
    (await page.getByLabel("Data source").locator("option:checked").innerText()) === "Shop sales",
    "the source picker is on the source the conversation asked of",
  );
  await t.screenshot("reopened", "window");

  // A reading chip of a reopened answer still changes it.
  const before = await cards.count();
  await cards.nth(1).locator(".reading-block button.chip-reading").filter({ hasText: "By year" }).click();
  const picker = cards.nth(1).getByLabel("Change “By year”");
  await picker.waitFor();
  const options = await picker.locator("option").allInnerTexts();
  await picker.selectOption({
    label: options.find((o) => /region/i.test(o)) ?? options[0],
  });
  await cards.nth(1).getByRole("button", { name: "Ask again" }).click();
  await cards.nth(before).waitFor({ timeout: 90000 });
  const changed = await look(cards.nth(before));
  await t.screenshot("reopened-chip-changed", cards.nth(before));
  t.check(
    changed.headings.some((h) => /region/i.test(h)),
    `a reopened card's chip asks again (${changed.headings.join(", ")})`,
  );
}

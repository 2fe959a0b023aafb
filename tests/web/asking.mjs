// Asking through the web client against the real answer engine: a question about a CSV file
// added through the import wizard gives a card with a chart and a table, feedback is taken, and the conversation opens
// again from the list; a chart asked for in words is drawn.
import { firstSignIn, importCsv, startNewQuestion } from "./steps.mjs";

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await importCsv(t, "Regional sales");

  await page.getByRole("link", { name: "Ask", exact: true }).click();
  await page.getByLabel("Data source").selectOption({ label: "Regional sales" });
  await page.getByLabel("Your question").fill("total amount by region");
  await page.keyboard.press("Enter");
  const card = page.locator("article.card").first();
  await card.waitFor({ timeout: 90000 });
  await page.waitForURL(/\/c\/\d+$/);
  const conversationPath = new URL(page.url()).pathname;
  t.check((await card.locator(".headline").innerText()).trim().length > 0, "the card has a headline");
  await card.locator("figure.chart canvas, figure.chart .tiles").first().waitFor();
  t.check(true, "the card draws its chart");
  t.check((await card.locator("table.figures tbody tr").count()) >= 3, "the card's table has a row per region");
  await t.screenshot("answer-card", card);

  await card.getByRole("button", { name: /Right/ }).click();
  await card.locator(".feedback .notice-ok").waitFor();
  t.check(/thanks/i.test(await card.locator(".feedback").innerText()), "feedback is taken");
  await card.locator(".feedback").scrollIntoViewIfNeeded();
  await t.screenshot("feedback", "window");

  await startNewQuestion(page);
  await page.getByLabel("Your question").waitFor();
  await page.locator(`.conv-list a[href="${conversationPath}"]`).click();
  await page.locator("article.card").first().waitFor();
  t.check(
    /total amount by region/i.test(await page.locator(".you-asked").first().innerText()),
    "the conversation opens again with its question",
  );
  t.check((await page.locator("article.card .headline").first().innerText()).trim().length > 0, "and its answer");
  await t.screenshot("conversation-reopened", "window");

  // A chart asked for in words: the engine's pie record is drawn slice by slice.
  await startNewQuestion(page);
  await page.getByLabel("Data source").selectOption({ label: "Regional sales" });
  await page.getByLabel("Your question").fill("total amount by region as a pie chart");
  await page.keyboard.press("Enter");
  const pie = page.locator('article.card figure.chart[data-chart-type="pie"]').first();
  await pie.waitFor({ timeout: 90000 });
  await pie.locator("path.slice").first().waitFor();
  t.check((await pie.locator("path.slice").count()) === 3, "a pie chart asked for in words has a slice per region");
  await t.screenshot("pie-in-words", page.locator("article.card").first());
}

// Keeping answers through the web client against the real engine: an answer about the sales
// CSV is saved and pinned to a new board; the board shows the tile's stored value after a
// reload; a link to the answer opens its question and asks it again on the latest data.
import { addCsv, askOnStartPage, firstSignIn } from "./steps.mjs";

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await addCsv(t, "Sales");

  const card = await askOnStartPage(page, "Sales", "total amount");
  const headline = (await card.locator(".headline").innerText()).trim();

  await card.getByRole("button", { name: "Save this answer" }).click();
  await card.locator(".keep-bar .notice-ok").waitFor();
  t.check(/Saved as/.test(await card.locator(".keep-bar").innerText()), "the answer is saved");

  await card.getByRole("button", { name: "Add to board" }).click();
  await card.getByLabel("Board", { exact: true }).selectOption("new");
  await card.getByLabel("New board name").fill("Weekly sales");
  await card.getByRole("button", { name: "Add", exact: true }).click();
  const opened = card.getByRole("link", { name: "Open the board" });
  await opened.waitFor();
  t.check(true, "the answer is added to a new board");
  await t.screenshot("kept", card);

  await opened.click();
  await page.waitForURL(/\/boards\/\d+$/);
  await page.reload();
  const tile = page.locator(".board-grid article.tile").first();
  await tile.waitFor();
  await tile.locator(".tile-figure, figure.chart").first().waitFor();
  t.check((await page.locator("h1").innerText()).trim() === "Weekly sales", "the board page shows its name");
  t.check(/\d/.test(await tile.innerText()), "the tile shows its value");
  t.check((await tile.locator(".notice-error").count()) === 0, "the tile has no refresh error");
  await t.screenshot("board", "window");

  await page.goto("/saved");
  const saved = page.locator("li.saved-item").first();
  await saved.waitFor();
  t.check(/total amount/.test(await saved.innerText()), "the saved answer is listed");

  // A link to the answer, then the link opened.
  const second = await askOnStartPage(page, "Sales", "total amount");
  await second.getByRole("button", { name: "Share" }).click();
  await second.getByRole("button", { name: "Make link" }).click();
  const link = second.locator("input.share-link");
  await link.waitFor();
  const url = await link.inputValue();
  t.check(/\/s\/[A-Za-z0-9_-]{32}$/.test(url), "the link carries a 32-character token");

  await page.goto(new URL(url).pathname);
  await page.locator(".you-asked").waitFor();
  t.check((await page.locator(".you-asked").innerText()).trim() === "total amount", "the link opens the question");
  await page.getByRole("button", { name: "Ask again" }).click();
  const again = page.locator("article.card").first();
  await again.waitFor({ timeout: 90000 });
  t.check((await again.locator(".headline").innerText()).trim() === headline, "asked again, it gives the same answer");
  await t.screenshot("shared", "window");
}

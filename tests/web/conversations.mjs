// The conversation list beside the thread when a question is declined: the declined question
// opens its conversation (chosen in the list, and where the next question goes), and it stands
// in the thread as a declined exchange with no "Was this right?", also when opened again.
import { firstSignIn, startNewQuestion } from "./steps.mjs";
import { importFile, kStoreCsv } from "./reopen.mjs";

async function ask(page, text) {
  const reply = page.waitForResponse((r) => r.url().endsWith("/api/ask"));
  await page.getByLabel("Your question").fill(text);
  await page.keyboard.press("Enter");
  return (await reply).json();
}

// The list's entries and the one marked as open.
async function listed(page) {
  return page.locator(".conv-list a").evaluateAll((links) => ({
    titles: links.map((a) => a.textContent.trim()),
    open: links.filter((a) => a.getAttribute("aria-current") === "page").map((a) => a.getAttribute("href")),
  }));
}

// The exchanges of the thread: the question asked, the card's headline and reason, and whether it
// asks for feedback.
async function exchanges(page) {
  return page.locator(".thread").evaluate((thread) =>
    [...thread.querySelectorAll("article.card")].map((card) => ({
      asked: card.previousElementSibling?.textContent.trim() ?? "",
      headline: card.querySelector(".headline")?.textContent.trim() ?? "",
      supporting: card.querySelector(".supporting")?.textContent.trim() ?? "",
      feedback: card.querySelector(".feedback") !== null,
    })),
  );
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await importFile(t, kStoreCsv, "Shop sales");

  // An earlier conversation, answered.
  await page.goto("/");
  await page.getByLabel("Data source").selectOption({ label: "Shop sales" });
  await ask(page, "total sales by year");
  await page.locator("article.card").first().waitFor();
  await page.waitForURL(/\/c\/\d+$/);
  const earlier = new URL(page.url()).pathname;

  // A new conversation that opens with declined questions: one refused, one the reader cannot read.
  await startNewQuestion(page);
  await page.getByLabel("Data source").selectOption({ label: "Shop sales" });
  const declinedQuestions = ["delete all sales rows", "why did the weather change"];
  const refused = await ask(page, declinedQuestions[0]);
  t.check(
    Boolean(refused.error?.extra?.conversation_id),
    `the server keeps the declined question (${JSON.stringify(refused.error)})`,
  );
  await page.waitForURL(/\/c\/\d+$/);
  const opened = new URL(page.url()).pathname;
  t.check(
    opened === `/c/${refused.error.extra.conversation_id}`,
    `the declined question opens its conversation (${opened})`,
  );
  await page.locator(".conv-list a[aria-current=page]").waitFor();
  let list = await listed(page);
  t.check(
    JSON.stringify(list.open) === JSON.stringify([opened]) && list.titles.includes(declinedQuestions[0]),
    `the list marks the declined question's conversation, not another (${JSON.stringify(list)})`,
  );
  await ask(page, declinedQuestions[1]);
  await page.locator("article.card").nth(1).waitFor();
  await t.screenshot("declined", "window");

  const live = await exchanges(page);
  t.check(
    live.length === 2 &&
      live.every((e, i) => e.asked === declinedQuestions[i] && /could not be answered/.test(e.headline) && !e.feedback),
    `each declined question stands in the thread with no "Was this right?" (${JSON.stringify(live)})`,
  );
  t.check(
    (await page.locator("form.ask-box [role=alert], form.ask-box .notice-error").count()) === 0,
    "no error is left in the question box above an earlier answer",
  );

  // The next question goes on in the same conversation.
  const answered = await ask(page, "total sales by year");
  await page.locator("article.card").nth(2).waitFor();
  list = await listed(page);
  t.check(
    answered.conversation_id === refused.error.extra.conversation_id &&
      new URL(page.url()).pathname === opened &&
      JSON.stringify(list.open) === JSON.stringify([opened]),
    `the next question goes on in the declined question's conversation (${JSON.stringify(list)})`,
  );

  // Opened again, it reads as it did.
  await page.locator(`.conv-list a[href="${earlier}"]`).click();
  await page.waitForURL(`**${earlier}`);
  await page.locator(`.conv-list a[href="${opened}"]`).click();
  await page.waitForURL(`**${opened}`);
  await page.locator("article.card").nth(2).waitFor();
  const again = await exchanges(page);
  t.check(
    JSON.stringify(again.slice(0, 2)) === JSON.stringify(live),
    `reopened, the declined exchanges read as they did (${JSON.stringify(again)})`,
  );
  list = await listed(page);
  t.check(JSON.stringify(list.open) === JSON.stringify([opened]), "the reopened conversation is the one marked");
  await t.screenshot("declined-reopened", "window");
}

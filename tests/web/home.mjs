// The home page above the question box: an administrator refreshes a file's brief, the page
// shows the brief and its home cards, an insight dismissed stays gone after a reload, a tapped card is answered with its reading, and a
// suggested question hidden by the person stays hidden until shown again.
import path from "node:path";
import { sourceDir } from "./harness.mjs";
import { chooseFile, firstSignIn, startNewQuestion } from "./steps.mjs";

const kOrdersCsv = path.join(
  sourceDir,
  "tests",
  "web",
  "fixtures",
  "orders.csv",
);

// Asks `question` with `choices` through the web API as the signed-in person.
async function askWithChoices(page, body) {
  return page.evaluate(async (request) => {
    const reply = await fetch("/api/ask", {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-KS": "1" },
      body: JSON.stringify(request),
    });
    return reply.status;
  }, body);
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await chooseFile(t, kOrdersCsv);
  await page.locator(".preview").waitFor();
  await page.getByLabel("Name").fill("Orders");
  await page.getByRole("button", { name: "Add this file" }).click();
  await page.getByRole("heading", { name: "3. Ready" }).waitFor();

  await page.getByRole("link", { name: "Ask", exact: true }).click();
  await page.getByLabel("Data source").selectOption({ label: "Orders" });
  const brief = page.getByRole("region", { name: "Brief of Orders" });
  await Promise.all([
    page.waitForResponse((r) => r.url().endsWith("/api/brief/refresh")),
    brief.getByRole("button", { name: "Refresh now" }).click(),
  ]);
  // The page is drawn afresh once the refresh is done; its button is enabled again.
  await brief
    .locator("button:not([disabled])", { hasText: "Refresh now" })
    .waitFor();
  const cards = page.locator(".home-cards .home-card");
  await cards.first().waitFor({ timeout: 120000 });
  await brief.locator(".brief-figure").first().waitFor();
  t.check(
    /when the file is replaced/.test(await brief.innerText()),
    "the brief says when it is worked out again",
  );
  t.check((await cards.count()) <= 8, "at most eight home cards");
  await t.screenshot("home-page", "window");

  // An insight the person dismisses stays gone on the next visit.
  const insights = page.getByRole("region", { name: "Insights" });
  const firstInsight = insights.locator("li.insight").first();
  await firstInsight.waitFor();
  const insightTitle = (
    await firstInsight.locator(".insight-ask, strong").first().innerText()
  ).trim();
  const withTitle = () =>
    insights
      .locator("li.insight")
      .filter({ hasText: insightTitle })
      .count();
  const before = await withTitle();
  await insights.scrollIntoViewIfNeeded();
  await t.screenshot("insights", "window");
  await Promise.all([
    page.waitForResponse(
      (r) => r.url().endsWith("/dismiss") && r.status() === 200,
    ),
    firstInsight.getByRole("button", { name: `Dismiss “${insightTitle}”` }).click(),
  ]);
  await page.reload();
  await page.getByLabel("Data source").selectOption({ label: "Orders" });
  await cards.first().waitFor();
  t.check(
    (await withTitle()) === before - 1,
    `a dismissed insight stays gone after a reload (${insightTitle})`,
  );

  // A tap asks the card's question with its reading.
  const asked = [];
  page.on("request", (request) => {
    if (request.url().endsWith("/api/ask") && request.method() === "POST")
      asked.push(request.postDataJSON());
  });
  const cardQuestion = (
    await cards.first().locator("strong").innerText()
  ).trim();
  await cards.first().click();
  const answer = page.locator("article.card").first();
  await answer.waitFor({ timeout: 90000 });
  t.check(
    asked[0]?.asked_by === "tap" &&
      typeof asked[0].choices === "object" &&
      asked[0].choices !== null,
    `a tapped card is asked with its reading (${cardQuestion})`,
  );
  t.check(
    (await answer.locator(".headline").innerText()).trim().length > 0,
    "the tapped card is answered",
  );
  t.check(
    (await page.locator(".home-cards").count()) === 0,
    "the home page gives way to the conversation",
  );

  // A question asked three times by the viewer is suggested on their home page.
  const vocabulary = await page.evaluate(async () => {
    const { sources } = await (await fetch("/api/sources")).json();
    const id = sources.find((s) => s.name === "Orders").id;
    return {
      id,
      ...(await (await fetch(`/api/sources/${id}/vocabulary`)).json()),
    };
  });
  const choices = {
    table: vocabulary.tables[0].ref,
    measures: [{ column: "quantity", agg: "sum" }],
    filters: [{ column: "region", op: "=", values: ["North"] }],
    output: "number",
  };
  for (let i = 0; i < 3; i++) {
    const status = await askWithChoices(page, {
      question: "north quantity",
      source_id: vocabulary.id,
      choices,
      asked_by: "build",
    });
    t.check(status === 200, `the question is asked (${i + 1})`);
  }
  await startNewQuestion(page);
  await page.getByLabel("Data source").selectOption({ label: "Orders" });
  const suggestion = page.getByRole("button", {
    name: "north quantity",
    exact: true,
  });
  await suggestion.waitFor();
  await page.getByRole("button", { name: "Hide “north quantity”" }).click();
  await suggestion.waitFor({ state: "detached" });
  await page.reload();
  await page.getByLabel("Data source").selectOption({ label: "Orders" });
  const showHidden = page.getByRole("button", { name: "Show hidden (1)" });
  await showHidden.waitFor();
  t.check(
    (await suggestion.count()) === 0,
    "a hidden suggestion stays hidden on the next visit",
  );
  await showHidden.click();
  await suggestion.waitFor();
  t.check(true, "shown again on request");
}

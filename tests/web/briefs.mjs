// Executive briefs in the browser: an answer about the sales CSV becomes a brief from its card,
// and is added again to that brief; its list and page show it; a finding's words rewritten by
// hand stay after a reload and after a refresh; a brief made from the monthly sales template
// shows the template's pages; the PDF downloads under the brief's title as a file name; adding
// to a brief deleted meanwhile shows the server's refusal.
import { readFileSync } from "node:fs";
import { addCsv, askOnStartPage, firstSignIn } from "./steps.mjs";

// A call from inside the signed-in page, as the client makes it.
async function call(page, method, path, body) {
  return page.evaluate(
    async ({ method, path, body }) => {
      const response = await fetch(path, {
        method,
        headers: { "Content-Type": "application/json", "X-KS": "1" },
        body: body === undefined ? undefined : JSON.stringify(body),
        credentials: "same-origin",
      });
      return { status: response.status, json: await response.json() };
    },
    { method, path, body },
  );
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await addCsv(t, "Sales");
  // The answer card's "Add to brief" makes a new brief of the answer, then adds it again to
  // the brief it made.
  const card = await askOnStartPage(page, "Sales", "total amount by region");
  await card.getByRole("button", { name: "Add to brief" }).click();
  await card.getByLabel("Brief", { exact: true }).selectOption("new");
  await card.getByLabel("New brief title").fill("Sales review");
  await card.getByRole("button", { name: "Add", exact: true }).click();
  await card.getByRole("link", { name: "Open the brief" }).waitFor();
  t.check(true, "the answer makes a new brief");
  await card.getByRole("button", { name: "Add to brief" }).click();
  await card
    .getByLabel("Brief", { exact: true })
    .selectOption({ label: "Sales review" });
  t.check(
    await card.getByLabel("New brief title").isHidden(),
    "an existing brief needs no title",
  );
  await card.getByRole("button", { name: "Add", exact: true }).click();
  await card.getByRole("link", { name: "Open the brief" }).waitFor();
  await t.screenshot("added-to-brief", card);
  const { json: briefs } = await call(page, "GET", "/api/briefs");
  const made = briefs.briefs.filter((b) => b.title === "Sales review");
  t.check(
    made.length === 1 && made[0].findings === 2,
    `one brief holds the answer twice (${JSON.stringify(made)})`,
  );

  await page.goto("/briefs");
  await page.getByRole("link", { name: "Briefs" }).first().waitFor();
  await page.getByRole("link", { name: "Sales review" }).click();
  await page.waitForURL(/\/briefs\/\d+$/);
  const finding = page.locator("article.finding").first();
  await finding.waitFor();
  t.check(
    (await page.locator("section.brief-page").count()) === 1 &&
      (await page.locator("article.finding").count()) === 2,
    "the brief has one page with both findings",
  );
  await t.screenshot("brief", "window");

  await finding.getByLabel("Words").fill("Our own words about the regions");
  await Promise.all([
    page.waitForResponse(
      (r) => r.url().includes("/findings/") && r.request().method() === "PUT",
    ),
    finding.getByRole("button", { name: "Keep the words" }).click(),
  ]);
  await page.reload();
  await page.locator("article.finding").first().waitFor();
  t.check(
    (await page
      .locator("article.finding")
      .first()
      .getByLabel("Words")
      .inputValue()) === "Our own words about the regions",
    "the rewritten words stay after a reload",
  );
  await Promise.all([
    page.waitForResponse((r) => r.url().endsWith("/refresh")),
    page.getByRole("button", { name: "Refresh" }).click(),
  ]);
  await page.locator("article.finding").first().waitFor();
  t.check(
    (await page
      .locator("article.finding")
      .first()
      .getByLabel("Words")
      .inputValue()) === "Our own words about the regions",
    "and after a refresh",
  );

  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.getByRole("button", { name: "PDF", exact: true }).click(),
  ]);
  const bytes = readFileSync(await download.path());
  t.check(
    download.suggestedFilename() === "Sales-review.pdf",
    `the PDF is named after the brief (${download.suggestedFilename()})`,
  );
  t.check(
    bytes.subarray(0, 4).toString("latin1") === "%PDF",
    "the download is a PDF",
  );

  await page.goto("/briefs");
  const form = page.getByRole("form", { name: "New brief" });
  await form.waitFor();
  await form
    .getByLabel("Template")
    .selectOption({ label: "Monthly sales review" });
  await form.getByLabel("Sales").check();
  await form.getByRole("button", { name: "Make the brief" }).click();
  await page.waitForURL(/\/briefs\/\d+$/);
  await page.locator("section.brief-page").first().waitFor();
  const names = await page
    .locator("section.brief-page .page-head input")
    .evaluateAll((inputs) => inputs.map((i) => i.value));
  t.check(
    JSON.stringify(names) ===
      JSON.stringify(["What changed", "Mix and trend", "Top of the list"]),
    `the template's pages are there (${JSON.stringify(names)})`,
  );
  await t.screenshot("template", "window");

  // A brief deleted while the card's list still offers it: the server's refusal is shown.
  const { json: doomed } = await call(page, "POST", "/api/briefs", {
    title: "Gone soon",
  });
  const again = await askOnStartPage(page, "Sales", "total amount");
  await again.getByRole("button", { name: "Add to brief" }).click();
  await again
    .getByLabel("Brief", { exact: true })
    .selectOption({ label: "Gone soon" });
  await call(page, "DELETE", `/api/briefs/${doomed.brief.id}`);
  await again.getByRole("button", { name: "Add", exact: true }).click();
  const refusal = again.locator(".keep-bar .notice-error");
  await refusal.waitFor();
  t.check(
    /no such brief/i.test(await refusal.innerText()),
    `adding to a deleted brief shows the refusal (${await refusal.innerText()})`,
  );
}

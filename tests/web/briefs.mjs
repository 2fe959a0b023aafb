// Executive briefs in the browser: an answer about the sales CSV becomes a brief; its list and
// page show it; a finding's words rewritten by hand stay after a reload and after a refresh; a
// brief made from the monthly sales template shows the template's pages; the PDF downloads
// under the brief's title as a file name.
import { readFileSync } from "node:fs";
import { addCsv, firstSignIn } from "./steps.mjs";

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
  const { json: listed } = await call(page, "GET", "/api/sources");
  const sourceId = listed.sources.find((s) => s.name === "Sales").id;
  const asked = await call(page, "POST", "/api/ask", {
    question: "total amount by region",
    source_id: sourceId,
  });
  t.check(asked.status === 200, `the question is answered (${asked.status})`);
  const made = await call(page, "POST", "/api/briefs", {
    title: "Sales review",
    answer_id: asked.json.answer_id,
  });
  t.check(
    made.status === 201,
    `a brief is made from the answer (${made.status})`,
  );

  await page.goto("/briefs");
  await page.getByRole("link", { name: "Briefs" }).first().waitFor();
  await page.getByRole("link", { name: "Sales review" }).click();
  await page.waitForURL(/\/briefs\/\d+$/);
  const finding = page.locator("article.finding").first();
  await finding.waitFor();
  t.check(
    (await page.locator("section.brief-page").count()) === 1,
    "the brief has one page",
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
}

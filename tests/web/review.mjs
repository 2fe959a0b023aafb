// The review queue through the web client against the real engine: the administrator adds the
// sales CSV, asks, marks the answer wrong by picking another reading, finds the correction
// waiting on the review page (the Admin tab bar counts it), publishes the suggested fix there,
// and the same question asked again shows the verified badge. The verified-answers page lists
// the new answer and retires it.
import { addCsv, firstSignIn } from "./steps.mjs";

async function ask(page, question) {
  await page.getByLabel("Data source").selectOption({ label: "Sales" });
  await page.getByLabel("Your question").fill(question);
  await page.keyboard.press("Enter");
  const card = page.locator("article.card").first();
  await card.waitFor({ timeout: 90000 });
  return card;
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await addCsv(t, "Sales");

  await page.goto("/");
  const card = await ask(page, "amount by region");
  t.check((await card.locator(".verified-badge").count()) === 0, "the first answer has no verified badge");
  await card.getByRole("button", { name: /Wrong/ }).click();
  await card.getByLabel("What was wrong?").selectOption("chart");
  const other = card.locator(".alternatives-slot input[type=radio]:not([value=none])").first();
  await other.waitFor();
  await other.check();
  await card.getByRole("button", { name: "Send" }).click();
  await page.locator(".feedback .notice-ok").first().waitFor();
  t.check(true, "the answer is marked wrong with another reading");

  await page.getByRole("link", { name: "Admin" }).click();
  const tab = page.locator(".admin-tabs a", { hasText: "Review" });
  await tab.locator(".tab-count").waitFor();
  t.check((await tab.locator(".tab-count").innerText()).trim() === "1", "the Review tab counts one waiting item");
  await tab.click();
  await page.getByRole("heading", { name: "Review" }).waitFor();
  await page.locator(".review-figures .figure").first().waitFor();
  t.check(/Right first time/.test(await page.locator(".review-figures").innerText()), "the month's figures are shown");
  await t.screenshot("queue", "window");

  await page.locator(".review-row a", { hasText: "amount by region" }).click();
  await page.waitForURL(/\/admin\/review\/\d+$/);
  const suggestion = page.locator(".suggestions input[type=radio]").first();
  await suggestion.waitFor();
  t.check(await suggestion.isChecked(), "the first suggested fix is chosen");
  await page.getByRole("button", { name: "Publish" }).click();
  const outcome = page.locator(".review-item .notice-ok, .review-item button:has-text('Accept these changes')").first();
  await outcome.waitFor({ timeout: 90000 });
  if ((await outcome.innerText()).includes("Accept these changes")) {
    t.check((await page.locator(".replay-changes li").count()) > 0, "the changes the replay found are listed");
    await outcome.click();
  }
  await page.locator(".review-item .notice-ok").waitFor({ timeout: 90000 });
  t.check(/Published/.test(await page.locator(".review-item .notice-ok").innerText()), "the fix is published");
  await page.locator(".review-item p.muted", { hasText: "approved" }).first().waitFor();
  await page.locator('.admin-tabs a[href="/admin/review"] .tab-count').waitFor({ state: "detached" });
  t.check(true, "with nothing waiting the Review tab shows no count");
  await t.screenshot("published", "window");

  await page.goto("/");
  const again = await ask(page, "amount by region");
  const badge = again.locator(".verified-badge");
  await badge.waitFor();
  t.check(
    /^✓ Verified by Administrator on /.test((await badge.innerText()).trim()),
    "asked again, the answer shows who verified it and when",
  );
  t.check(/Share of the total/.test(await again.innerText()), "and reads the question as it was corrected");
  await t.screenshot("verified", again);

  await page.goto("/admin/verified");
  const row = page.locator(".verified-row", { hasText: "amount by region" }).first();
  await row.waitFor();
  t.check(/active/.test(await row.innerText()), "the verified answer is listed as active");
  await row.getByRole("button", { name: "Retire" }).click();
  await page.locator(".verified-row.status-retired", { hasText: "amount by region" }).first().waitFor();
  t.check(true, "the verified answer is retired from its page");
  await page.getByRole("button", { name: "Check now" }).click();
  await page.locator(".status-slot .notice").first().waitFor();
  t.check(/0 checked/.test(await page.locator(".status-slot").first().innerText()), "a check with nothing to check");
}

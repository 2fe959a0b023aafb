// Data sources for administrators, against the real server: an added file is listed with what
// it holds, tested, shown to everyone, switched off (and so gone from the asking lists) and on
// again, given a new file through the wizard and back, and deleted after the page says what goes
// with it.
import { addCsv, firstSignIn, kSalesCsv } from "./steps.mjs";

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await addCsv(t, "Regional sales");

  // A question about it, so that deleting it has something to say.
  await page.getByRole("link", { name: "Ask", exact: true }).click();
  await page.getByLabel("Data source").selectOption({ label: "Regional sales" });
  await page.getByLabel("Your question").fill("total amount by region");
  await page.keyboard.press("Enter");
  await page.locator("article.card").first().waitFor({ timeout: 90000 });

  await page.getByRole("link", { name: "Admin" }).click();
  await page.getByRole("heading", { name: "Data sources" }).waitFor();
  const row = page.locator("li.admin-source", { hasText: "Regional sales" });
  await row.waitFor();
  t.check(/1 table · 3 columns · 6 rows/.test(await row.innerText()), "a source shows what it holds");
  t.check(/Seen by\s*Everyone/.test(await row.innerText()), "a source says who can see it: everyone by default");

  await row.getByRole("button", { name: "Test" }).click();
  await row.locator(".notice-ok", { hasText: "Connected" }).waitFor();
  t.check(true, "a source's test shows its report");

  await row.getByLabel("Who can see Regional sales").selectOption("admin");
  await row.getByRole("button", { name: "Apply" }).click();
  await page.locator("li.admin-source", { hasText: "Seen by" }).filter({ hasText: "Admins" }).waitFor();
  t.check(true, "a source can be kept to administrators");
  await t.screenshot("admin-sources");

  await row.getByRole("button", { name: "Switch off" }).click();
  await row.locator(".status", { hasText: "Switched off" }).waitFor();
  await page.getByRole("link", { name: "Data", exact: true }).click();
  await page.getByText("No data yet.").waitFor();
  t.check(true, "a switched-off source leaves the asking lists");
  await page.getByRole("link", { name: "Admin" }).click();
  await row.getByRole("button", { name: "Switch on" }).click();
  await row.getByRole("button", { name: "Switch off" }).waitFor();
  t.check(!/Switched off/.test(await row.locator(".status").innerText()), "a source can be switched on again");

  // A new file goes through the import wizard in place of the old one; the load can be undone.
  await row.getByLabel("New file for Regional sales").setInputFiles(kSalesCsv);
  await page.getByText("This import replaces the file of Regional sales.").waitFor();
  await page.locator("section.import-item table").first().waitFor();
  await page.getByRole("button", { name: "Add to your data" }).click();
  await page.getByText(/now in place of the old file/).waitFor();
  t.check(true, "a source's file is replaced through the wizard");
  await page.getByRole("link", { name: "Admin" }).click();
  await row.getByRole("button", { name: "Undo last load" }).click();
  await page.getByText("Regional sales: the previous file is back.").waitFor();
  t.check(true, "the replace can be undone");
  await row.getByRole("button", { name: "Undo last load" }).click();
  await row.getByRole("alert").waitFor();
  t.check((await row.getByRole("alert").innerText()).length > 0, "with nothing left to undo the page says why");

  // Deleting: first what goes with it, then only on confirmation.
  await row.getByRole("button", { name: "Delete…" }).click();
  const confirm = row.getByRole("alertdialog");
  await confirm.waitFor();
  t.check(/Questions asked: 1/.test(await confirm.innerText()), "deleting names what depends on the source");
  await t.screenshot("admin-source-delete", "window");
  await confirm.getByRole("button", { name: "Keep it" }).click();
  t.check((await row.count()) === 1 && (await confirm.count()) === 0, "keeping it changes nothing");
  await row.getByRole("button", { name: "Delete…" }).click();
  await row.getByRole("button", { name: "Delete Regional sales" }).click();
  await page.getByText("No data sources yet.").waitFor();
  t.check(true, "a confirmed deletion removes the source");
}

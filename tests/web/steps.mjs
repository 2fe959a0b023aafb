// Steps a person takes in the web client, shared by the browser test suites.
import { createHmac } from "node:crypto";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { sourceDir } from "./harness.mjs";

export const kNewPassword = "a-new-Password-42";
export const kSalesCsv = path.join(sourceDir, "tests", "web", "fixtures", "sales.csv");

// "New question" draws a fresh page only after the client has read who is signed in again; until
// then the old conversation's question box is still there, and a question typed into it would go
// to the old conversation. Waits until the old page is gone.
export async function startNewQuestion(page) {
  const oldPage = await page.locator(".page-slot").elementHandle();
  await page.getByRole("link", { name: "New question" }).click();
  await page.waitForFunction((slot) => !slot.isConnected, oldPage);
  await oldPage.dispose();
}

// Asks `question` of the source named `sourceName` on a fresh start page; gives the answer card
// once it is drawn.
export async function askOnStartPage(page, sourceName, question) {
  await page.goto("/");
  await page.getByLabel("Data source").selectOption({ label: sourceName });
  await page.getByLabel("Your question").fill(question);
  await page.keyboard.press("Enter");
  const card = page.locator("article.card").first();
  await card.waitFor({ timeout: 90000 });
  return card;
}

// The first administrator's first visit: sign in with the one-time password, accept the terms,
// choose a new password. With `t.screenshot` each screen is kept.
export async function firstSignIn(t, { wrongPasswordFirst = false } = {}) {
  const { page } = t;
  await page.goto("/");
  await page.waitForURL("**/signin**");
  await page.getByLabel("User name").waitFor();
  if (wrongPasswordFirst) {
    await page.getByLabel("User name").fill("admin");
    await page.getByLabel("Password").fill("not-the-password");
    await page.keyboard.press("Enter");
    const error = page.getByRole("alert");
    await error.waitFor();
    t.check(
      /wrong username or password/i.test(await error.innerText()),
      "a wrong password is refused with a clear message",
    );
  }
  await page.getByLabel("User name").fill("admin");
  await page.getByLabel("Password").fill(t.firstPassword);
  await t.screenshot("signin");
  await page.getByRole("button", { name: "Sign in" }).click();

  await page.getByRole("heading", { name: "Before you start" }).waitFor();
  t.check((await page.locator("details.legal-doc").count()) === 3, "the three legal documents are shown");
  await page.getByRole("button", { name: "Accept and continue" }).click();
  t.check(
    /tick the box/i.test(await page.getByRole("alert").innerText()),
    "accepting without the box ticked is refused",
  );
  await t.screenshot("terms");
  await page.getByLabel("I have read and agree").check();
  await page.getByRole("button", { name: "Accept and continue" }).click();

  await page.getByRole("heading", { name: "Choose your own password" }).waitFor();
  await page.getByLabel("Current password").fill(t.firstPassword);
  await page.getByLabel("New password", { exact: true }).fill("short");
  await page.getByLabel("New password again").fill("short");
  await page.getByRole("button", { name: "Change password" }).click();
  t.check(
    /at least 10 characters/.test(await page.getByRole("alert").innerText()),
    "a short new password is refused before it is sent",
  );
  await page.getByLabel("New password", { exact: true }).fill(kNewPassword);
  await page.getByLabel("New password again").fill(kNewPassword);
  await t.screenshot("change-password");
  await page.getByRole("button", { name: "Change password" }).click();
  await page.getByLabel("Your question").waitFor();
  t.check(true, "after the terms and the new password the question box is shown");
}

// Chooses `file` on the add-a-file page and waits for the preview or an error.
export async function chooseFile(t, file) {
  const { page } = t;
  await page.goto("/data/add");
  await page.getByRole("heading", { name: "Add a file" }).waitFor();
  await page.locator("#file-input").setInputFiles(file);
  await page.locator(".preview, [role=alert]").first().waitFor();
}

export async function addCsv(t, name) {
  const { page } = t;
  await chooseFile(t, kSalesCsv);
  await page.locator(".preview").waitFor();
  await page.getByLabel("Name").fill(name);
  await page.getByRole("button", { name: "Add this file" }).click();
  await page.getByRole("heading", { name: "3. Ready" }).waitFor();
}

// Adds the sales CSV under `name` through the import wizard: upload, read and checked, named, added.
export async function importCsv(t, name) {
  const { page } = t;
  await page.getByRole("link", { name: "Data", exact: true }).click();
  await page.getByRole("link", { name: "Import with checks" }).click();
  await page.getByRole("heading", { name: "Import data" }).waitFor();
  await page.locator("#import-input").setInputFiles(kSalesCsv);
  await page.waitForURL(/\/data\/import\/[^/]+$/);
  const item = page.locator("section.import-item").first();
  await item.locator("table").waitFor();
  await item.getByLabel("Name").fill(name);
  await item.getByLabel("Name").press("Tab");
  await item.getByText("The name is kept.").waitFor();
  await page.getByRole("button", { name: "Add to your data" }).click();
  await page.getByRole("heading", { name: "Ready" }).waitFor();
  t.check(
    new RegExp(`${name}: \\d+ rows added`).test(await page.locator("main").innerText()),
    "the wizard adds the file",
  );
}

export function brokenWorkbook(t) {
  const file = path.join(t.work, "broken.xlsx");
  writeFileSync(
    file,
    Buffer.concat([Buffer.from([0x50, 0x4b, 0x03, 0x04]), Buffer.from("this is not a workbook at all")]),
  );
  return file;
}

// The 6-digit code of an authenticator app for a Base32 secret (blanks allowed) at the
// 30-second step `offset` steps from now.
export function totp(secret, offset = 0) {
  const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  let bits = "";
  for (const char of secret.replace(/\s+/g, "").toUpperCase())
    bits += alphabet.indexOf(char).toString(2).padStart(5, "0");
  const key = Buffer.from(bits.match(/.{8}/g).map((b) => parseInt(b, 2)));
  const counter = Buffer.alloc(8);
  counter.writeBigUInt64BE(BigInt(Math.floor(Date.now() / 30000) + offset));
  const mac = createHmac("sha1", key).update(counter).digest();
  const at = mac[mac.length - 1] & 0xf;
  return String((mac.readUInt32BE(at) & 0x7fffffff) % 1000000).padStart(6, "0");
}

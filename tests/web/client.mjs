// The web client in a browser against `serve`: the first sign-in (terms, new password), adding
// a CSV file through the steps of the add-a-file page, a broken file's message, the data list,
// the themes, a phone-sized window, and signing out and in again.
import { addCsv, brokenWorkbook, chooseFile, firstSignIn, kNewPassword, kSalesCsv, totp } from "./steps.mjs";

export async function run(t) {
  const { page } = t;
  await firstSignIn(t, { wrongPasswordFirst: true });
  // The first administrator is welcomed with the ways to add data, until it is put off.
  await page.getByRole("heading", { name: "Welcome to Kestrane" }).waitFor();
  t.check(
    await page.getByRole("link", { name: "Connect a database" }).isVisible(),
    "the welcome offers the ways to add data",
  );
  await t.screenshot("welcome", "window");
  await page.getByRole("button", { name: "Not now" }).click();
  await page.getByText("There is no data to ask about yet").waitFor();
  await page.reload();
  await page.getByText("There is no data to ask about yet").waitFor();
  t.check(
    (await page.getByRole("heading", { name: "Welcome to Kestrane" }).count()) === 0,
    "once put off, the welcome stays away and the page says how to add data",
  );

  // A file that cannot be read shows what the reader said.
  await chooseFile(t, brokenWorkbook(t));
  const alert = await page.getByRole("alert").innerText();
  t.check(
    /^The file could not be read: This does not open as an Excel workbook/.test(alert),
    `a broken file shows the reader's message (${alert})`,
  );
  t.check((await page.locator(".preview").count()) === 0, "a broken file offers nothing to add");
  await t.screenshot("broken-file");

  // A CSV file: preview with its columns and first rows, then added.
  await chooseFile(t, kSalesCsv);
  const heads = await page.locator(".preview thead th").allInnerTexts();
  t.check(heads.length === 3 && /region/i.test(heads[0]), `the preview shows the file's columns (${heads.join(", ")})`);
  const firstRow = await page.locator(".preview tbody tr").first().locator("td").allInnerTexts();
  t.check(firstRow.join("|") === "North|2024-01|120.5", `the preview shows the first rows (${firstRow.join("|")})`);
  await t.screenshot("csv-preview");
  await addCsv(t, "Regional sales");
  t.check(
    /6 rows loaded/.test(await page.locator(".notice-ok").innerText()),
    "adding the file reports the rows loaded",
  );
  await t.screenshot("csv-added");

  await page.getByRole("link", { name: "Data", exact: true }).click();
  // The page before stays until the data page is drawn: wait for its heading, then the list.
  await page.getByRole("heading", { name: "Data", exact: true }).waitFor();
  const listed = await page
    .locator(".source")
    .filter({ hasText: "Regional sales" })
    .waitFor({ timeout: 15000 })
    .then(() => true)
    .catch(() => false);
  t.check(listed, "the data list shows the new source");
  await t.screenshot("data-list");

  // Keyboard: from the start page the question box has the focus.
  await page.getByRole("link", { name: "Ask", exact: true }).click();
  await page.getByLabel("Your question").waitFor();
  t.check(
    await page.getByLabel("Your question").evaluate((el) => el === document.activeElement),
    "the question box has the focus",
  );
  // The sources are filled in after the box is drawn: wait for the new one rather than read at once.
  const choosable = await page
    .getByLabel("Data source")
    .locator("option", { hasText: "Regional sales" })
    .waitFor({ state: "attached", timeout: 15000 })
    .then(() => true)
    .catch(() => false);
  t.check(choosable, "the new source can be chosen when asking");

  // Themes: the choice is kept under the key the legal pages read.
  const before = await page.evaluate(() => document.documentElement.dataset.theme);
  await page.getByRole("button", { name: "Switch between light and dark theme" }).click();
  const after = await page.evaluate(() => [document.documentElement.dataset.theme, localStorage.getItem("ks3.theme")]);
  t.check(
    after[0] !== before && after[1] === after[0],
    `the theme switches and is remembered (${before} -> ${after[0]})`,
  );
  await page.goto("/legal/terms");
  t.check(
    (await page.evaluate(() => document.documentElement.dataset.theme)) === after[0],
    "the legal pages follow the chosen theme",
  );
  await page.goto("/data");
  await page.getByText("Regional sales").waitFor();
  await t.screenshot(`data-${after[0]}`);

  // A phone-sized window.
  await page.setViewportSize({ width: 390, height: 844 });
  await page.goto("/");
  await page.getByLabel("Your question").waitFor();
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);
  t.check(overflow <= 1, `nothing spills sideways on a phone (${overflow}px)`);
  await t.screenshot("phone", "window");
  await page.setViewportSize({ width: 1280, height: 860 });

  // Signing out, then in with the new password, goes straight to asking; a deep link survives.
  await page.getByRole("button", { name: "Sign out" }).click();
  await page.waitForURL("**/signin**");
  await page.goto("/signin?link=expired");
  t.check(
    /sign-in link has expired/.test(await page.getByRole("status").first().innerText()),
    "a spent sign-in link is explained",
  );
  await page.goto("/data");
  await page.waitForURL("**/signin?next=%2Fdata");
  await page.getByLabel("User name").fill("admin");
  await page.getByLabel("Password").fill(kNewPassword);
  await page.keyboard.press("Enter");
  await page.getByRole("heading", { name: "Data" }).waitFor();
  t.check(new URL(page.url()).pathname === "/data", "after signing in the page asked for is shown");

  // The account page offers two-step enrolment with a QR code.
  await page.getByRole("link", { name: "Account" }).click();
  await page.getByLabel("Your password").fill(kNewPassword);
  await page.getByRole("button", { name: "Set up two-step sign-in" }).click();
  await page.locator("img.qr").waitFor();
  t.check(
    /^([A-Z2-7]{4} ){7}[A-Z2-7]{4}$/.test(await page.locator("code.secret").innerText()),
    "enrolment shows the grouped secret beside the QR code",
  );
  const secret = await page.locator("code.secret").innerText();
  await t.screenshot("two-step-enrolment");
  await page.getByLabel("The 6-digit code the app shows now").fill(totp(secret));
  await page.getByRole("button", { name: "Turn on" }).click();
  await page.locator("ul.codes").waitFor();
  t.check(
    (await page.locator("ul.codes li").count()) === 10,
    "turning two-step sign-in on shows ten recovery codes once",
  );
  await t.screenshot("recovery-codes");

  // The next sign-in asks for the code.
  await page.getByRole("button", { name: "Sign out" }).click();
  await page.waitForURL("**/signin**");
  await page.getByLabel("User name").fill("admin");
  await page.getByLabel("Password").fill(kNewPassword);
  await page.keyboard.press("Enter");
  await page.getByRole("heading", { name: "Two-step sign-in" }).waitFor();
  await page.getByLabel("Code").fill("000000");
  await page.keyboard.press("Enter");
  t.check(
    /that code is not right/i.test(await page.getByRole("alert").innerText()),
    "a wrong code is refused with a clear message",
  );
  await t.screenshot("second-step");
  // The step after the one that turned it on: each step's code is good once.
  await page.getByLabel("Code").fill(totp(secret, 1));
  await page.keyboard.press("Enter");
  await page.getByLabel("Your question").waitFor();
  t.check(true, "the right code finishes the sign-in");
}

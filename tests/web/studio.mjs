// The board studio through the web client against the real engine: the orders file makes a
// "sales" board from a starter with a live preview, the new board shows its tiles with values,
// and "Check design" lists its flags and "Fix all" applies what it can.
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chooseFile, firstSignIn } from "./steps.mjs";

const kOrdersCsv = path.join(
  path.dirname(fileURLToPath(import.meta.url)),
  "fixtures",
  "studio-orders.csv",
);

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await chooseFile(t, kOrdersCsv);
  await page.locator(".preview").waitFor();
  await page.getByLabel("Name").fill("Orders");
  await page.getByRole("button", { name: "Add this file" }).click();
  await page.getByRole("heading", { name: "3. Ready" }).waitFor();

  await page.goto("/boards");
  await page.getByRole("link", { name: "Board studio" }).click();
  await page.waitForURL(/\/boards\/new$/);
  await page.getByLabel("Data source").selectOption({ label: "Orders" });
  await page.getByLabel("Who the board is for").selectOption("sales");
  const starter = page.locator(".studio-starters input[type=radio]").first();
  await starter.waitFor({ timeout: 90000 });
  await starter.check();
  const preview = page.locator(".studio-preview li").first();
  await preview.waitFor();
  await page.waitForFunction(
    () =>
      [...document.querySelectorAll(".studio-preview li span")].every(
        (s) => !s.textContent.includes("…"),
      ),
    null,
    { timeout: 90000 },
  );
  t.check(
    /\d/.test(await preview.innerText()),
    "the starter's first tile is previewed with a figure",
  );
  await t.screenshot("studio", "window");

  await page.getByRole("button", { name: "Make the board" }).click();
  await page.waitForURL(/\/boards\/\d+$/, { timeout: 120000 });
  const tiles = page.locator(".board-grid article.tile");
  await tiles.first().waitFor();
  t.check(
    (await page.locator("h1").innerText()).trim() === "Orders",
    "the board takes the source's name",
  );
  t.check((await tiles.count()) >= 1, "the board has the starter's tiles");
  t.check(
    /\d/.test(await tiles.first().innerText()),
    "its first tile shows a value",
  );

  // A wider first number pushes a tile to the next row and leaves empty cells behind it.
  const first = (await tiles.first().locator("h3").innerText()).trim();
  await page
    .getByRole("button", { name: `Wider or narrower: ${first}` })
    .click();
  await page.getByRole("button", { name: "Check design" }).waitFor();
  await page.getByRole("button", { name: "Check design" }).click();
  await page.locator(".design-check p").first().waitFor();
  t.check(
    /design rules/.test(await page.locator(".design-check").innerText()),
    "the design check answers",
  );
  t.check(
    /Page 1 has \d+ empty cells/.test(
      await page.locator(".design-flags").innerText(),
    ),
    "it names the empty cells",
  );
  t.check(
    (await page
      .locator(".design-flags li button", { hasText: "Fix" })
      .count()) > 0,
    "a flag has its Fix",
  );
  await t.screenshot("check", "window");
  await page.getByRole("button", { name: "Fix all" }).click();
  await page
    .locator(".status-slot .notice")
    .first()
    .waitFor({ timeout: 120000 });
  t.check(
    /fixes were applied|Not fixed/.test(
      await page.locator(".status-slot").first().innerText(),
    ),
    "fixing all says what was and was not fixed",
  );
  await page.getByRole("button", { name: "Check design" }).click();
  await page.locator(".design-check p").first().waitFor();
  t.check(
    !/Page 1 has/.test(await page.locator(".design-flags").innerText()),
    "the first page's gaps are closed (tiles moved to a new page may leave cells there)",
  );
  await t.screenshot("fixed", "window");

  // The board becomes an executive brief, which opens at once.
  await page.getByRole("button", { name: "Make a brief" }).click();
  await page.waitForURL(/\/briefs\/\d+$/, { timeout: 120000 });
  await page.locator("h1").first().waitFor();
  t.check(/\/briefs\/\d+$/.test(page.url()), "making a brief from the board opens the brief");
  await t.screenshot("brief", "window");
}

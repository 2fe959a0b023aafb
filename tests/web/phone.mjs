// Asking on a phone (390×844) with a long conversation list: the bar stays one line with the
// menu folded behind a button, the data picker shows the source's name, and the question box
// and the answer's headline come first, on the first screen.
import { firstSignIn, importCsv } from "./steps.mjs";

const kPhone = { width: 390, height: 844 };

// Whether `locator`'s box lies wholly inside the window while the page is at its top.
async function onFirstScreen(page, locator) {
  await page.evaluate(() => window.scrollTo(0, 0));
  const box = await locator.boundingBox();
  return box !== null && box.y >= 0 && box.y + box.height <= kPhone.height;
}

// Asks `question` about `sourceId` as a new conversation, through the API the page uses.
function askApart(page, question, sourceId) {
  return page.evaluate(
    async ([text, id]) => {
      const reply = await fetch("/api/ask", {
        method: "POST",
        headers: { "Content-Type": "application/json", "X-KS": "1" },
        body: JSON.stringify({ question: text, source_id: id }),
      });
      return reply.ok ? "" : `${reply.status} ${await reply.text()}`;
    },
    [question, sourceId],
  );
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await importCsv(t, "Regional sales");
  const { sources } = await (await page.request.get("/api/sources")).json();
  const sourceId = sources.find((s) => s.name === "Regional sales").id;
  const failures = [];
  for (let n = 0; n < 10; n++)
    failures.push(await askApart(page, "total amount by region", sourceId));
  t.check(
    failures.join("") === "",
    `ten earlier conversations make a long list ${failures.join(" ")}`,
  );

  await page.setViewportSize(kPhone);
  await page.goto("/");
  const question = page.getByLabel("Your question");
  await question.waitFor();
  await page.locator(".conv-list li").nth(9).waitFor();

  // The bar: one line, the menu behind a button that opens and closes it.
  const bar = page.locator("header.topbar");
  const barBox = await bar.boundingBox();
  const menuButton = page.getByRole("button", { name: "Menu" });
  const brandBox = await page.locator(".topbar .brand").boundingBox();
  const buttonBox = await menuButton.boundingBox();
  t.check(
    barBox.height <= 60 &&
      Math.abs(
        brandBox.y + brandBox.height / 2 - (buttonBox.y + buttonBox.height / 2),
      ) < 8,
    `the bar is one line on a phone (${Math.round(barBox.height)} px)`,
  );
  t.check(
    !(await page.getByRole("link", { name: "Data", exact: true }).isVisible()),
    "the menu is folded",
  );
  await t.screenshot("phone-start", "window");
  await menuButton.click();
  await page.getByRole("link", { name: "Data", exact: true }).waitFor();
  t.check(
    (await menuButton.getAttribute("aria-expanded")) === "true",
    "the menu button says the menu is open",
  );
  t.check(
    await page.getByRole("button", { name: "Sign out" }).isVisible(),
    "signing out is in the opened menu",
  );
  await t.screenshot("phone-menu-open", "window");
  await menuButton.click();
  t.check(
    !(await page.getByRole("link", { name: "Data", exact: true }).isVisible()),
    "the menu folds again",
  );

  t.check(
    await onFirstScreen(page, question),
    "the question box comes before the conversation list",
  );

  // The picker shows the whole name of the chosen source.
  const picker = page.getByLabel("Data source");
  await picker.selectOption({ label: "Regional sales" });
  const fits = await picker.evaluate((select) => {
    const style = getComputedStyle(select);
    const context = document.createElement("canvas").getContext("2d");
    context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const text = context.measureText(select.selectedOptions[0].text).width;
    const room =
      select.clientWidth -
      parseFloat(style.paddingLeft) -
      parseFloat(style.paddingRight) -
      16;
    return text <= room;
  });
  t.check(fits, "the data picker shows the source's whole name");

  await question.fill("total amount by region");
  await page.keyboard.press("Enter");
  const card = page.locator("article.card").first();
  await card.waitFor({ timeout: 90000 });
  await page.waitForURL(/\/c\/\d+$/);
  await t.screenshot("phone-answer", "window");

  // Opened afresh, the conversation shows its answer's headline on the first screen.
  await page.reload();
  const headline = page.locator("article.card .headline").first();
  await headline.waitFor({ timeout: 90000 });
  t.check(
    (await headline.innerText()).trim().length > 0,
    "the answer has a headline",
  );
  t.check(
    await onFirstScreen(page, headline),
    "the answer's headline is on the first screen",
  );
  t.check(
    (await bar.boundingBox()).height <= 60,
    "the bar is still one line on an answer",
  );
  await t.screenshot("phone-answer-reopened", "window");
}

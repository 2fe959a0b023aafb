// A board downloaded from its page: an answer about the sales CSV is pinned to a new board whose
// name needs both of the server's file-name forms; the Download menu gives it as PDF, Word and
// PowerPoint under the board's name, each file what it claims to be; once the hour's allowance
// is used up, the menu shows the refusal as a notice and downloads nothing.
import { readFileSync } from "node:fs";
import { addCsv, askOnStartPage, firstSignIn } from "./steps.mjs";

const kBoardName = "Ventes été: Q1/Nord";
const kFileStem = "Ventes été Q1Nord"; // the name's letters, digits and blanks
const kHourlyAllowance = 60;

async function pinToNewBoard(t) {
  const { page } = t;
  const card = await askOnStartPage(page, "Sales", "total amount by region");
  await card.getByRole("button", { name: "Add to board" }).click();
  await card.getByLabel("Board", { exact: true }).selectOption("new");
  await card.getByLabel("New board name").fill(kBoardName);
  await card.getByRole("button", { name: "Add", exact: true }).click();
  const opened = card.getByRole("link", { name: "Open the board" });
  await opened.waitFor();
  await opened.click();
  await page.waitForURL(/\/boards\/\d+$/);
  await page.locator(".board-grid article.tile").first().waitFor();
  return Number(new URL(page.url()).pathname.split("/").pop());
}

async function downloadAs(t, label) {
  const { page } = t;
  const menu = page.locator("details.download-menu");
  if (!(await menu.evaluate((el) => el.open)))
    await menu.locator("summary").click();
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    menu.getByRole("button", { name: label, exact: true }).click(),
  ]);
  return {
    name: download.suggestedFilename(),
    bytes: readFileSync(await download.path()),
  };
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await addCsv(t, "Sales");
  const boardId = await pinToNewBoard(t);
  t.check(boardId > 0, "the answer is pinned to a new board");

  const formats = [
    { label: "PDF", extension: "pdf", magic: "%PDF" },
    { label: "Word", extension: "docx", magic: "PK" },
    { label: "PowerPoint", extension: "pptx", magic: "PK" },
  ];
  for (const { label, extension, magic } of formats) {
    const file = await downloadAs(t, label);
    t.check(
      file.name === `${kFileStem}.${extension}`,
      `${label} is named after the board (${file.name})`,
    );
    t.check(
      file.bytes.subarray(0, magic.length).toString("latin1") === magic,
      `${label} starts with ${magic} (${JSON.stringify(file.bytes.subarray(0, 8).toString("latin1"))})`,
    );
  }
  t.check(
    (await page.locator("details.download-menu .notice").count()) === 0,
    "successful downloads leave no notice",
  );
  await t.screenshot("menu", "window");

  // Use the rest of the hour's allowance directly, then ask through the menu once more.
  const statuses = await page.evaluate(
    async ({ id, count }) => {
      const out = [];
      for (let i = 0; i < count; i++) {
        out.push(
          (
            await fetch(`/api/boards/${id}/file?format=pdf`, {
              credentials: "same-origin",
            })
          ).status,
        );
      }
      return out;
    },
    { id: boardId, count: kHourlyAllowance - formats.length },
  );
  t.check(
    statuses.every((status) => status === 200),
    "the allowance lasts for the hour's downloads",
  );
  let downloaded = false;
  page.once("download", () => (downloaded = true));
  await page
    .locator("details.download-menu")
    .getByRole("button", { name: "Word", exact: true })
    .click();
  const refusal = page.locator("details.download-menu .notice-error");
  await refusal.waitFor();
  const text = await refusal.innerText();
  t.check(
    /Too many board downloads/.test(text) && /60 an hour/.test(text),
    `the refusal is shown (${text})`,
  );
  t.check(!downloaded, "a refused download gives no file");
  await t.screenshot("refused", "window");
}

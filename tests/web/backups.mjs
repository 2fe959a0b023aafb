// Backups for administrators, against the real server (started from a console, so without the
// Manager): "Back up now" puts a "manual" backup at the top of the list, the page says where
// download, deletion and restore happen on a server, and a restore copy left in the backups
// folder is listed and deleted.
import { mkdirSync, writeFileSync, existsSync } from "node:fs";
import path from "node:path";
import { firstSignIn } from "./steps.mjs";

const kRestoreCopy = "before-restore-20260101-000000";

async function openBackups(page) {
  await page
    .getByRole("navigation", { name: "Administration" })
    .getByRole("link", { name: "Backups" })
    .click();
  await page.getByRole("heading", { name: "Backups", level: 1 }).waitFor();
}

async function backUpNow(t) {
  const { page } = t;
  await page.getByRole("button", { name: "Back up now" }).click();
  await page.getByText(/was written\.$/).waitFor();
  const first = page.locator("table.backups tbody tr").first();
  await first.waitFor();
  t.check(
    (await first.locator("td.reason").innerText()).trim() === "manual",
    "the new backup is at the top, manual",
  );
  const note = page.getByText(
    "On a server, download, delete and restore backups in the Manager.",
    { exact: false },
  );
  await note.waitFor();
  t.check(
    await note.isVisible(),
    "the server note sends download, deletion and restore to the Manager",
  );
  t.check(
    (await page.getByRole("link", { name: "Download" }).count()) === 0,
    "a server offers no download of its own",
  );
  await t.screenshot("backups");
}

async function restoreCopy(t) {
  const { page } = t;
  const folder = path.join(t.work, "data", "backups", kRestoreCopy);
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, "app.db"), "former data");
  await page.reload();
  await page.getByRole("heading", { name: "Backups", level: 1 }).waitFor();
  const row = page.locator(`tr[data-restore-copy="${kRestoreCopy}"]`);
  await row.waitFor();
  t.check(true, "the restore copy placed in backups/ is listed");
  await row.getByRole("button", { name: "Delete" }).click();
  await page.getByText(`${kRestoreCopy} was deleted.`).waitFor();
  t.check(
    (await page.locator("tr[data-restore-copy]").count()) === 0,
    "the deleted restore copy is gone from the page",
  );
  t.check(
    !existsSync(folder),
    "the deleted restore copy is gone from the disk",
  );
  await t.screenshot("restore-copy-deleted");
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await page.getByRole("link", { name: "Admin" }).click();
  await page.getByRole("heading", { name: "Data sources" }).waitFor();
  await openBackups(page);
  await backUpNow(t);
  await restoreCopy(t);
}

// Who can see a new source: the add form says it in plain words before the file is added, a
// file added at once reaches the same people as the same file imported with checks (everyone,
// unless chosen otherwise), and each source's page shows who that is.
import {
  addCsv,
  chooseFile,
  firstSignIn,
  importCsv,
  kSalesCsv,
} from "./steps.mjs";

async function visibleToOnPage(t, name) {
  const { page } = t;
  await page.goto("/data");
  await page.getByRole("link", { name, exact: true }).click();
  await page.getByRole("heading", { name, level: 1 }).waitFor();
  const facts = await page.locator("dl.facts").innerText();
  return /Who can see it\s+(.*)/.exec(facts)?.[1]?.trim() ?? "";
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);

  await chooseFile(t, kSalesCsv);
  const who = page.getByLabel("Who can see it");
  t.check(
    (await who.locator("option:checked").innerText()) === "Everyone",
    "a direct add offers everyone first, as the import does",
  );
  const hint = page.locator(".field", { has: who }).locator(".hint");
  t.check(
    /Everyone who signs in will see this data/.test(await hint.innerText()),
    "the form says plainly who will see it",
  );
  await who.selectOption({ label: "Administrators only" });
  t.check(
    /Only administrators will see this data/.test(await hint.innerText()),
    "the sentence follows the choice",
  );
  await t.screenshot("form-admins-only", "window");
  await who.selectOption({ label: "Everyone" });

  await addCsv(t, "Sales added");
  await importCsv(t, "Sales imported");
  const added = await visibleToOnPage(t, "Sales added");
  await t.screenshot("added-page", "window");
  const imported = await visibleToOnPage(t, "Sales imported");
  await t.screenshot("imported-page", "window");
  t.check(
    added === "Everyone",
    `a file added at once is seen by everyone (${added})`,
  );
  t.check(
    imported === added,
    `both roads reach the same people (${imported} and ${added})`,
  );

  // Without a choice the server adds the file for everyone too.
  const reply = await page.evaluate(async () => {
    const data = new FormData();
    data.append(
      "file",
      new Blob(["region,amount\nNorth,1\nSouth,2\n"], { type: "text/csv" }),
      "plain.csv",
    );
    const response = await fetch("/api/files", {
      method: "POST",
      body: data,
      headers: { "X-KS": "1" },
    });
    return response.json();
  });
  t.check(
    reply?.source?.visible_to === "Everyone",
    "an add that names nobody is for everyone",
  );
}

// The import wizard's further screens against the real server: the imports left open, how an
// item is added (who sees it, later uploads, remembering, and replace or append for a replaced
// file), another sheet of a workbook as an item, the download of the rows an add set aside, and
// moving from one issue's screen to the next.
import { writeFileSync } from "node:fs";
import path from "node:path";
import { deflateRawSync } from "node:zlib";

// CRC-32 (the zip checksum) of `data`.
function crc32(data) {
  let crc = ~0;
  for (const byte of data) {
    crc ^= byte;
    for (let bit = 0; bit < 8; bit++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

// A zip of the named texts, each deflated.
function zip(entries) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const [name, text] of entries) {
    const raw = Buffer.from(text);
    const packed = deflateRawSync(raw);
    const file = Buffer.from(name);
    const head = Buffer.alloc(30);
    head.writeUInt32LE(0x04034b50, 0);
    head.writeUInt16LE(20, 4);
    head.writeUInt16LE(8, 8);
    head.writeUInt32LE(crc32(raw), 14);
    head.writeUInt32LE(packed.length, 18);
    head.writeUInt32LE(raw.length, 22);
    head.writeUInt16LE(file.length, 26);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(8, 10);
    central.writeUInt32LE(crc32(raw), 16);
    central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(raw.length, 24);
    central.writeUInt16LE(file.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(head, file, packed);
    centrals.push(central, file);
    offset += head.length + file.length + packed.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A workbook with one sheet per entry of `sheets` (name to rows of texts and numbers).
function workbook(file, sheets) {
  const names = Object.keys(sheets);
  const cell = (value, ref) =>
    typeof value === "number"
      ? `<c r="${ref}"><v>${value}</v></c>`
      : `<c r="${ref}" t="inlineStr"><is><t>${value}</t></is></c>`;
  const sheetXml = (rows) =>
    `<worksheet xmlns="${kMain}" xmlns:r="${kRel}"><sheetData>` +
    rows
      .map(
        (row, r) =>
          `<row r="${r + 1}">${row.map((v, c) => cell(v, String.fromCharCode(65 + c) + (r + 1))).join("")}</row>`,
      )
      .join("") +
    "</sheetData></worksheet>";
  const entries = [
    [
      "[Content_Types].xml",
      '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
        '<Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ' +
        'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/></Types>',
    ],
    [
      "xl/workbook.xml",
      `<workbook xmlns="${kMain}" xmlns:r="${kRel}"><sheets>` +
        names.map((n, i) => `<sheet name="${n}" sheetId="${i + 1}" r:id="rId${i + 1}"/>`).join("") +
        "</sheets></workbook>",
    ],
    [
      "xl/_rels/workbook.xml.rels",
      '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
        names
          .map(
            (_, i) => `<Relationship Id="rId${i + 1}" Type="${kRel}/worksheet" Target="worksheets/sheet${i + 1}.xml"/>`,
          )
          .join("") +
        "</Relationships>",
    ],
    ...names.map((n, i) => [`xl/worksheets/sheet${i + 1}.xml`, sheetXml(sheets[n])]),
  ];
  writeFileSync(file, zip(entries));
  return file;
}

async function uploadForImport(page, files) {
  await page.goto("/data/import");
  await page.locator("#import-input").setInputFiles(files);
  await page.waitForURL(/\/data\/import\/[^/]+$/);
  return decodeURIComponent(new URL(page.url()).pathname.split("/").pop());
}

export async function moreWizardScreens(t) {
  const { page } = t;
  const book = workbook(path.join(t.work, "regions.xlsx"), {
    North: [
      ["city", "sales"],
      ["Leeds", 10],
      ["York", 12],
    ],
    South: [
      ["city", "sales"],
      ["Bath", 7],
      ["Kent", 9],
      ["Hove", 4],
    ],
  });

  // The imports left open are listed; one is opened again, another cancelled.
  const kept = await uploadForImport(page, book);
  const dropped = await uploadForImport(page, path.join(t.work, "targets.csv"));
  await page.goto("/data/import");
  const keptRow = page.locator(`li.open-import[data-session="${kept}"]`);
  const droppedRow = page.locator(`li.open-import[data-session="${dropped}"]`);
  await keptRow.waitFor();
  const keptText = await keptRow.innerText();
  t.check(/regions/i.test(keptText), `an open import is listed with its files (${keptText})`);
  await t.screenshot("wizard-open-imports", "window");
  await droppedRow.getByRole("button", { name: "Cancel" }).click();
  await droppedRow.waitFor({ state: "detached" });
  const listed = (await (await page.request.get("/api/files/sessions")).json()).sessions.map((s) => s.id);
  t.check(!listed.includes(dropped) && listed.includes(kept), "an open import can be cancelled from the list");
  await keptRow.getByRole("link", { name: "Resume" }).click();
  await page.waitForURL(new RegExp(`/data/import/${kept}$`));

  // Another sheet of the workbook becomes an item of its own.
  await page.locator("section.import-item table").first().waitFor();
  t.check((await page.locator("section.import-item").count()) === 1, "a workbook starts with its first sheet");
  await page.getByRole("button", { name: "Add the sheet South of regions.xlsx" }).click();
  const south = page.locator("section.import-item", { hasText: "3 rows read" });
  await south.waitFor();
  t.check(
    (await page.locator("section.import-item").count()) === 2 &&
      (await page.getByRole("button", { name: /Add the sheet/ }).count()) === 0,
    "another sheet of a workbook is added as an item",
  );

  // How an item is added: each choice is kept by the server as it is made.
  const puts = [];
  page.on("request", (r) => {
    if (r.method() === "PUT" && r.url().includes(`/api/files/sessions/${kept}/items/`)) puts.push(r.postDataJSON());
  });
  await south.getByText("How to add it").click();
  t.check((await south.getByLabel("Add as").count()) === 0, "a new file is always added as a new source");
  await south.getByLabel("Who can see it").selectOption("admin");
  await south.getByText("Your choice is kept.").waitFor();
  await south.getByLabel("When this file is uploaded again").selectOption("append");
  await south.getByLabel("Remember these choices for this file").uncheck();
  await page.waitForFunction(() => document.querySelectorAll(".add-choices .notice-ok").length > 0);
  await t.screenshot("wizard-add-choices", "window");
  const session = (await (await page.request.get(`/api/files/sessions/${kept}`)).json()).session;
  const stored = session.items.find((i) => i.sheet === "South");
  t.check(
    stored.visibility.min_role === "admin" && stored.on_upload === "append" && stored.remember === false,
    `the add choices are kept on the item (${JSON.stringify(puts)})`,
  );
  await page.reload();
  const again = page.locator("section.import-item", { hasText: "3 rows read" });
  await again.waitFor();
  await again.getByText("How to add it").click();
  t.check(
    (await again.getByLabel("Who can see it").inputValue()) === "admin" &&
      !(await again.getByLabel("Remember these choices for this file").isChecked()),
    "an import opened again shows its add choices",
  );

  // After adding, the rows set aside can be downloaded. Nothing in this workbook is set aside,
  // so the reply is told it was, to show the link against the real download.
  await page.route(`**/api/files/sessions/${kept}/add`, async (route) => {
    const reply = await (await route.fetch()).json();
    for (const result of reply.added) result.set_aside = 2;
    await route.fulfill({
      status: 200,
      contentType: "application/json",
      body: JSON.stringify(reply),
    });
  });
  await page.getByRole("button", { name: "Add to your data" }).click();
  await page.getByRole("heading", { name: "Ready" }).waitFor();
  const links = page.getByRole("link", { name: "Download the rows set aside" });
  t.check((await links.count()) === 2, "each added item offers its set-aside rows");
  const href = await links.first().getAttribute("href");
  const download = await page.request.get(href);
  t.check(
    /^\/api\/files\/sources\/\d+\/set-aside$/.test(href) && download.status() === 200,
    `the set-aside link reaches the download (${href}: ${download.status()})`,
  );
  await t.screenshot("wizard-set-aside", "window");
  await page.unroute(`**/api/files/sessions/${kept}/add`);

  // A replaced file's import offers replace or append.
  const sources = (await (await page.request.get("/api/sources")).json()).sources;
  const target = sources.find((s) => s.name === "Wizard sales");
  const replace = await page.request.post(`/api/files/sources/${target.id}/replace`, {
    headers: { "X-KS": "1" },
    multipart: {
      file: {
        name: "sales.csv",
        mimeType: "text/csv",
        buffer: Buffer.from("region,amount\nEast,5\n"),
      },
    },
  });
  const replacing = (await replace.json()).session;
  await page.goto(`/data/import/${encodeURIComponent(replacing.id)}`);
  const item = page.locator("section.import-item").first();
  await item.locator("table").waitFor();
  await item.getByText("How to add it").click();
  await item.getByLabel("Add as").selectOption("append");
  await item.getByText("Your choice is kept.").waitFor();
  const after = (await (await page.request.get(`/api/files/sessions/${replacing.id}`)).json()).session;
  t.check(after.items[0].mode === "append", "a replaced file can add its rows to the old ones");

  // The screens of the issues that need a decision follow one another by position. The item
  // and its screens are answered here: a tidy file has no such issues.
  const issue = (id, headline) => ({
    id,
    kind: "mixed_currency",
    group: "needs",
    column: "amount",
    title: headline,
    headline,
    detail: "",
    options: [{ action: "set_aside", label: "Set these rows aside", recommended: true }],
    decision: null,
    tag: "needs",
  });
  const issues = [issue("first", "Two currencies in amount"), issue("second", "Totals in amount")];
  await page.route("**/api/files/sessions/*/items/*", (route) =>
    route.fulfill({
      contentType: "application/json",
      body: JSON.stringify({
        item: {
          item: { ...after.items[0] },
          preview: {
            rows: 1,
            columns: [{ name: "amount", original: "amount", kind: "number" }],
            first_rows: [[5]],
          },
          counts: { needs_open: 2 },
          issues,
          row_count: { read: 1, set_aside: 0, ready: 1, totals_removed: 0 },
          changes: [],
          checks: [],
          ready: false,
        },
      }),
    }),
  );
  const opened = [];
  await page.route("**/api/files/sessions/*/items/*/screen?*", (route) => {
    const id = new URL(route.request().url()).searchParams.get("issue");
    opened.push(id);
    const position = issues.findIndex((i) => i.id === id) + 1;
    return route.fulfill({
      contentType: "application/json",
      body: JSON.stringify({
        screen: {
          position,
          of: 2,
          evidence: { headline: `Screen of ${id}`, bars: [], question: "" },
          samples: {},
        },
      }),
    });
  });
  await page.reload();
  const first = page.locator('li.issue[data-issue="first"]');
  const second = page.locator('li.issue[data-issue="second"]');
  await first.getByText("Look closer").click();
  await first.getByText("Issue 1 of 2").waitFor();
  t.check(await first.getByRole("button", { name: "Previous issue" }).isDisabled(), "the first issue has no previous");
  await first.getByRole("button", { name: "Next issue" }).click();
  await second.getByText("Issue 2 of 2").waitFor();
  t.check(
    (await second.locator("details").getAttribute("open")) !== null &&
      (await first.locator("details").getAttribute("open")) === null &&
      (await second.getByRole("button", { name: "Next issue" }).isDisabled()),
    "the next issue's screen opens in place of this one",
  );
  await t.screenshot("wizard-issue-steps", "window");
  await second.getByRole("button", { name: "Previous issue" }).click();
  await first.locator("details[open]").waitFor();
  t.check(JSON.stringify(opened) === '["first","second"]', `each screen is loaded once (${opened})`);
  await page.unrouteAll();
  await page.getByRole("button", { name: "Cancel this import" }).click();
  await page.getByRole("heading", { name: "Data", exact: true }).waitFor();
}

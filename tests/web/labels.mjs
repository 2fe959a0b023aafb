// Every control's accessible name holds the words of its visible label, as Chromium's
// accessibility tree computes the name: a person using speech input says what they see. The
// builder's "Add up as" is the case that was found; every view is walked.
import { addCsv, firstSignIn, kSalesCsv } from "./steps.mjs";

// The visible label of each shown control in `scope` (its <label>, else a button's or link's own
// text), with the name the accessibility tree gives it. Controls labelled only by symbols have
// no words to compare and are passed over.
async function labelledControls(page, cdp, scope) {
  const controls = await page.evaluate((selector) => {
    const words = (text) => text.replace(/\s+/g, " ").trim();
    const textWithout = (label, control) => {
      const copy = label.cloneNode(true);
      copy
        .querySelectorAll("input, select, textarea")
        .forEach((inner) => inner.remove());
      return copy.textContent ?? "";
    };
    const out = [];
    document
      .querySelectorAll("[data-label-check]")
      .forEach((el) => el.removeAttribute("data-label-check"));
    for (const root of document.querySelectorAll(selector)) {
      for (const el of root.querySelectorAll(
        "input:not([type=hidden]), select, textarea, button, a[href]",
      )) {
        const label = el.id
          ? document.querySelector(`label[for="${CSS.escape(el.id)}"]`)
          : el.closest("label");
        const shown =
          (label ?? el).checkVisibility({ visibilityProperty: true }) &&
          (el.classList.contains("visually-hidden") ||
            el.checkVisibility({ visibilityProperty: true }));
        if (!shown) continue;
        let visible = label
          ? textWithout(label, el)
          : el.matches("button, a")
            ? el.innerText
            : "";
        visible = words(visible);
        if (!/\p{L}{2}/u.test(visible)) continue;
        el.setAttribute("data-label-check", String(out.length));
        out.push({ visible, html: el.outerHTML.slice(0, 100) });
      }
    }
    return out;
  }, scope);
  const { root } = await cdp.send("DOM.getDocument", { depth: 0 });
  for (let i = 0; i < controls.length; i++) {
    const { nodeId } = await cdp.send("DOM.querySelector", {
      nodeId: root.nodeId,
      selector: `[data-label-check="${i}"]`,
    });
    const { node } = await cdp.send("DOM.describeNode", { nodeId });
    const { nodes } = await cdp.send("Accessibility.getPartialAXTree", {
      backendNodeId: node.backendNodeId,
      fetchRelatives: false,
    });
    controls[i].name = nodes[0]?.name?.value ?? "";
  }
  return controls;
}

// Letters and digits only, in lower case: "New file…" is in "New file for Sales", and words
// that blocks of a label run together still match.
const plain = (text) => text.toLowerCase().replace(/[^\p{L}\p{N}]+/gu, "");

async function checkView(t, cdp, view, scope, { noteOnly = false } = {}) {
  const controls = await labelledControls(t.page, cdp, scope);
  const differ = controls.filter(
    (c) => !plain(c.name).includes(plain(c.visible)),
  );
  for (const c of differ)
    console.log(
      `${noteOnly ? "note" : "differs"} (${view}): shows "${c.visible}", named "${c.name}": ${c.html}`,
    );
  if (!noteOnly) {
    t.check(controls.length > 0, `${view}: labelled controls were found`);
    t.check(
      differ.length === 0,
      `${view}: every control is named by the words it shows (${controls.length} checked)`,
    );
  }
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  const cdp = await t.browserContext.newCDPSession(page);
  await cdp.send("Accessibility.enable");

  // The add form: the choice of who sees the new source is checked here; the rest of the form
  // belongs to the file screens, whose names are only noted.
  await addCsv(t, "Regional sales");
  await page.goto("/data/add");
  await page.locator("#file-input").setInputFiles(kSalesCsv);
  await page.locator(".preview").waitFor();
  await checkView(
    t,
    cdp,
    "who can see a new file",
    ".field:has(select[name=min_role])",
  );
  await checkView(t, cdp, "the add form", "main", { noteOnly: true });

  // The question builder and its filters, with both ends of a range shown.
  await page.goto("/");
  await page
    .getByLabel("Data source")
    .selectOption({ label: "Regional sales" });
  await page.getByRole("button", { name: "Build" }).click();
  const builder = page.locator("#builder");
  await builder.getByRole("button", { name: "Ask this" }).waitFor();
  await builder.getByRole("button", { name: "+ Add a filter" }).click();
  await builder.locator(".filter-row select").nth(0).selectOption("amount");
  await builder.locator(".filter-row select").nth(1).selectOption("between");
  await t.screenshot("builder", "window");
  await checkView(t, cdp, "the question builder", "#builder");
  await checkView(t, cdp, "the top bar", "header.topbar");
  await checkView(
    t,
    cdp,
    "the asking page",
    ".ask-main form.ask-box > :not(#builder), .sidebar-slot",
    {
      noteOnly: true,
    },
  );

  await page.goto("/data");
  await page.getByRole("link", { name: "Regional sales" }).waitFor();
  await checkView(t, cdp, "the data list", "main");
  await page.getByRole("link", { name: "Regional sales" }).click();
  await page.locator("dl.facts").waitFor();
  await checkView(t, cdp, "a source's page", "main");

  await page.goto("/admin/sources");
  await page.locator("li.admin-source").first().waitFor();
  await t.screenshot("admin-sources", "window");
  await checkView(t, cdp, "the data sources of administrators", "main");

  await page.goto("/account");
  await page.getByRole("heading", { level: 1 }).waitFor();
  await checkView(t, cdp, "the account page", "main");

  await page.goto("/data/connect");
  await page.getByRole("heading", { level: 1 }).waitFor();
  await page.locator("main form, main .kinds").first().waitFor();
  await checkView(t, cdp, "connecting a database", "main");

  await page.goto("/dictionary");
  await page.getByRole("heading", { level: 1 }).waitFor();
  await page.getByRole("link", { name: "Regional sales" }).click();
  await page.getByRole("button", { name: "Edit" }).first().waitFor();
  await page.getByRole("button", { name: "Edit" }).first().click();
  await checkView(t, cdp, "the data dictionary", "main");

  await page.goto("/data/import");
  await page.locator("#import-input").setInputFiles(kSalesCsv);
  await page.waitForURL(/\/data\/import\/[^/]+$/);
  await page.locator("section.import-item table").first().waitFor();
  await page.locator("summary", { hasText: "How to add it" }).first().click();
  await checkView(t, cdp, "the import wizard", "main", { noteOnly: true });

  // An answer card, whose controls belong to the answer screens: noted only.
  await page.goto("/");
  await page
    .getByLabel("Data source")
    .selectOption({ label: "Regional sales" });
  await page.getByLabel("Your question").fill("total amount by region");
  await page.keyboard.press("Enter");
  await page.locator("article.card").first().waitFor({ timeout: 90000 });
  await checkView(t, cdp, "an answer card", "article.card", { noteOnly: true });
}

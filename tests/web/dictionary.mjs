// The data dictionary pages against the dictionary endpoints' JSON (answered by the test until
// the build serves them): the list, a source's columns, saving a column's draft, publishing.
import { firstSignIn } from "./steps.mjs";

function json(route, status, body) {
  return route.fulfill({ status, contentType: "application/json", body: JSON.stringify(body) });
}

function page(draft) {
  return {
    source: { id: 4, name: "Regional sales", plugin: "files", kind: "file" },
    tables: [
      {
        ref: "sales",
        label: "sales",
        rows: 6,
        columns: [
          {
            name: "region",
            db_type: "VARCHAR",
            kind: "text",
            personal: false,
            default_chat_name: "Region",
            published: null,
            draft,
            semantic: "geography",
            semantic_guessed: true,
          },
          {
            name: "amount",
            db_type: "DOUBLE",
            kind: "number",
            personal: false,
            default_chat_name: "Amount",
            published: null,
            draft: null,
            semantic: "",
            semantic_guessed: false,
          },
        ],
      },
    ],
    rules: [],
    measures: [],
    pack_measures: [],
    pack: "",
    counts: { columns: 2, no_meaning: draft ? 1 : 2, draft_columns: draft ? 1 : 0, draft_rules: 0, draft_measures: 0 },
    can_publish: true,
    model: { provider: "Ollama", cloud: false },
  };
}

export async function run(t) {
  const { page: browser } = t;
  await firstSignIn(t);
  let saved = null;
  let published = false;
  await browser.route("**/api/dictionary", (route) =>
    json(route, 200, {
      sources: [
        {
          id: 4,
          name: "Regional sales",
          plugin: "files",
          status: "healthy",
          tested: true,
          kind: "file",
          columns: 2,
          no_meaning: 2,
          drafts: 0,
        },
      ],
    }),
  );
  await browser.route("**/api/dictionary/4", (route) => json(route, 200, page(null)));
  await browser.route("**/api/dictionary/4/columns", (route) => {
    saved = route.request().postDataJSON();
    return json(route, 200, page({ ...saved.fields }));
  });
  await browser.route("**/api/dictionary/4/publish", (route) => {
    published = true;
    return json(route, 200, page(null));
  });

  await browser.getByRole("link", { name: "Dictionary" }).click();
  await browser.getByRole("link", { name: "Regional sales" }).click();
  await browser.getByRole("heading", { name: /Regional sales: what the columns mean/ }).waitFor();
  t.check((await browser.locator(".dict-column").count()) === 2, "the source's columns are listed");
  const region = browser.locator(".dict-column").filter({ hasText: "region" });
  await region.getByRole("button", { name: "Edit" }).click();
  t.check(
    (await region.getByLabel("Chat name").inputValue()) === "Region",
    "a column without a meaning starts from its default chat name",
  );
  await region.getByLabel("Meaning").fill("The sales region of the order.");
  await region.getByLabel("Other words for it").fill("area, territory");
  await region.getByLabel("Kind of values").selectOption("geography");
  await t.screenshot("dictionary-edit");
  await region.getByRole("button", { name: "Save draft" }).click();
  await browser.getByText("1 change waits to be published.").waitFor();
  t.check(
    saved?.table === "sales" &&
      saved.column === "region" &&
      saved.fields.meaning === "The sales region of the order." &&
      saved.fields.synonyms.join("|") === "area|territory" &&
      saved.fields.semantic === "geography",
    `saving sends the column's fields (${JSON.stringify(saved)})`,
  );
  t.check(
    await browser.locator(".dict-column").filter({ hasText: "region" }).getByText("Draft").isVisible(),
    "the saved column shows as a draft",
  );
  await t.screenshot("dictionary-draft");
  await browser.getByRole("button", { name: "Publish changes" }).click();
  await browser.getByText("Nothing waits to be published.").waitFor();
  t.check(published, "an administrator publishes the drafts");
}

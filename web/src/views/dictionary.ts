// The data dictionary (power users and administrators): what each column means, saved as
// drafts and made live for questions when an administrator publishes them.
import { errorText, get, post, api } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { formatValue } from "../format";
import { busy, field } from "./form";

interface DictFields {
  chat_name: string;
  meaning: string;
  synonyms: string[];
  shown_in_chat: boolean;
  personal: boolean;
  role: string;
  is_main: boolean;
  format: string;
  currency: string;
  suggested: boolean;
  guessed: boolean;
  semantic: string;
  semantic_guessed: boolean;
}

interface DictColumn {
  name: string;
  db_type: string;
  kind: string;
  personal: boolean;
  default_chat_name: string;
  published: DictFields | null;
  draft: DictFields | null;
  draft_by?: string;
  semantic: string;
}

interface DictTable {
  ref: string;
  label: string;
  rows: number;
  columns: DictColumn[];
}

interface DictPage {
  source: { id: number; name: string; plugin: string; kind: string };
  tables: DictTable[];
  rules: { id: number; sentence: string; status: string }[];
  measures: { id: number; name: string; expression: string; description: string; status: string }[];
  counts: { columns: number; no_meaning: number; draft_columns: number; draft_rules: number; draft_measures: number };
  can_publish: boolean;
}

interface DictEntry {
  id: number;
  name: string;
  status: string;
  tested: boolean;
  columns?: number;
  no_meaning?: number;
  drafts: number;
}

const kRoles = ["", "measure", "grouping", "date", "id", "filter"];
const kFormats = ["", "money", "number", "percent", "date"];
const kSemantics = [
  "",
  "money",
  "quantity",
  "price",
  "percent",
  "status",
  "geography",
  "customer",
  "product",
  "category",
  "channel",
  "person",
  "order",
  "due_date",
  "paid_date",
  "none",
];

function options(values: string[], chosen: string, blank: string): HTMLOptionElement[] {
  return values.map((v) => h("option", { value: v, selected: v === chosen }, v ? v.replace("_", " ") : blank));
}

function columnEditor(
  page: DictPage,
  table: DictTable,
  column: DictColumn,
  redraw: (page: DictPage) => void,
): HTMLFormElement {
  const current: Partial<DictFields> = column.draft ?? column.published ?? {};
  const chatName = h("input", { value: current.chat_name || column.default_chat_name, maxlength: 200 });
  const meaning = h("textarea", { rows: 2, maxlength: 1000, value: current.meaning ?? "" });
  const synonyms = h("input", { value: (current.synonyms ?? []).join(", ") });
  const shown = h("input", { type: "checkbox" });
  shown.checked = current.shown_in_chat ?? true;
  const personal = h("input", { type: "checkbox" });
  personal.checked = current.personal ?? column.personal;
  const role = h("select", null, options(kRoles, current.role ?? "", "Not set"));
  const format = h("select", null, options(kFormats, current.format ?? "", "As it is"));
  const currency = h("input", { value: current.currency ?? "", maxlength: 3, placeholder: "e.g. EUR" });
  const semantic = h("select", null, options(kSemantics, current.semantic ?? column.semantic ?? "", "Not set"));
  const status = h("div", { class: "status-slot" });
  const save = h("button", { type: "submit", class: "primary" }, "Save draft");
  const form = h(
    "form",
    { class: "stack dict-editor" },
    field("Chat name", chatName, "The name people use in questions."),
    field("Meaning", meaning, "One plain sentence."),
    field("Other words for it", synonyms, "Separated by commas."),
    h(
      "div",
      { class: "dict-row" },
      field("Role", role),
      field("Format", format),
      field("Currency", currency),
      field("Kind of values", semantic),
    ),
    h("label", { class: "check" }, shown, " Offer this column in questions"),
    h("label", { class: "check" }, personal, " Holds personal data (masked for people who may not see it)"),
    status,
    save,
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const fields: DictFields = {
      chat_name: chatName.value.trim(),
      meaning: meaning.value.trim(),
      synonyms: synonyms.value
        .split(",")
        .map((s) => s.trim())
        .filter(Boolean),
      shown_in_chat: shown.checked,
      personal: personal.checked,
      role: role.value,
      is_main: current.is_main ?? false,
      format: format.value,
      currency: currency.value.trim().toUpperCase(),
      suggested: false,
      guessed: false,
      semantic: semantic.value,
      semantic_guessed: false,
    };
    try {
      redraw(
        await busy(save, "Saving…", () =>
          api<DictPage>("PUT", `/api/dictionary/${page.source.id}/columns`, {
            table: table.ref,
            column: column.name,
            fields,
          }),
        ),
      );
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  return form;
}

function pageView(root: Element, page: DictPage): void {
  const redraw = (next: DictPage) => pageView(root, next);
  const status = h("div", { class: "status-slot" });
  const action = (label: string, path: string, primary = false) => {
    const button = h("button", { type: "button", class: primary ? "primary" : "" }, label);
    button.addEventListener("click", async () => {
      try {
        redraw(await busy(button, "Working…", () => post<DictPage>(path)));
      } catch (error) {
        mount(status, notice("error", errorText(error)));
      }
    });
    return button;
  };
  const pending = page.counts.draft_columns + page.counts.draft_rules + page.counts.draft_measures;
  mount(
    root,
    h(
      "main",
      { class: "page" },
      h("p", null, h("a", { href: "/dictionary", "data-link": true }, "← All data")),
      h("div", { class: "page-head" }, h("h1", null, `${page.source.name}: what the columns mean`)),
      h(
        "p",
        { class: "muted" },
        `${formatValue(page.counts.columns)} columns, ${formatValue(page.counts.no_meaning)} without a meaning. `,
        pending
          ? `${pending} ${pending === 1 ? "change waits" : "changes wait"} to be published.`
          : "Nothing waits to be published.",
      ),
      pending
        ? h(
            "div",
            { class: "actions" },
            page.can_publish
              ? action("Publish changes", `/api/dictionary/${page.source.id}/publish`, true)
              : h("span", { class: "muted" }, "An administrator publishes the changes."),
            page.counts.draft_columns
              ? action("Discard column drafts", `/api/dictionary/${page.source.id}/discard`)
              : null,
          )
        : null,
      status,
      page.tables.map((table) =>
        h(
          "section",
          { class: "panel" },
          h(
            "h2",
            null,
            table.label,
            table.rows >= 0 ? h("span", { class: "muted" }, ` · ${formatValue(table.rows)} rows`) : null,
          ),
          h(
            "ul",
            { class: "dict-columns" },
            table.columns.map((column) => {
              const shown = column.draft ?? column.published;
              const edit = h("button", { type: "button", class: "ghost", "aria-expanded": "false" }, "Edit");
              const item = h(
                "li",
                { class: "dict-column" },
                h(
                  "div",
                  { class: "dict-head" },
                  h("strong", null, shown?.chat_name || column.default_chat_name),
                  h("code", null, column.name),
                  h("span", { class: "muted" }, column.kind),
                  column.draft ? h("span", { class: "badge badge-warn" }, "Draft") : null,
                  column.personal ? h("span", { class: "badge" }, "Personal") : null,
                  edit,
                ),
                h("p", { class: shown?.meaning ? "" : "muted" }, shown?.meaning || "No meaning yet."),
              );
              edit.addEventListener("click", () => {
                const open = item.querySelector(".dict-editor");
                if (open) {
                  open.remove();
                  edit.setAttribute("aria-expanded", "false");
                  return;
                }
                edit.setAttribute("aria-expanded", "true");
                item.append(columnEditor(page, table, column, redraw));
                item.querySelector("input")?.focus();
              });
              return item;
            }),
          ),
        ),
      ),
      page.rules.length
        ? h(
            "section",
            { class: "panel" },
            h("h2", null, "Rules"),
            h(
              "ul",
              null,
              page.rules.map((r) => h("li", null, r.sentence, h("span", { class: "badge" }, r.status))),
            ),
          )
        : null,
      page.measures.length
        ? h(
            "section",
            { class: "panel" },
            h("h2", null, "Measures"),
            h(
              "ul",
              null,
              page.measures.map((m) =>
                h(
                  "li",
                  null,
                  h("strong", null, m.name),
                  ` ${m.description || m.expression}`,
                  h("span", { class: "badge" }, m.status),
                ),
              ),
            ),
          )
        : null,
    ),
  );
}

export async function dictionaryView(root: Element, _context: Context, sourceId: number): Promise<void> {
  mount(root, h("main", { class: "page" }, h("p", { class: "muted" }, "Loading…")));
  try {
    if (sourceId) {
      pageView(root, await get<DictPage>(`/api/dictionary/${sourceId}`));
      return;
    }
    const { sources } = await get<{ sources: DictEntry[] }>("/api/dictionary");
    mount(
      root,
      h(
        "main",
        { class: "page" },
        h("h1", null, "Data dictionary"),
        h(
          "p",
          { class: "muted" },
          "Say what the columns mean, so that questions are read the way your organisation speaks.",
        ),
        sources.length
          ? h(
              "ul",
              { class: "source-list" },
              sources.map((s) =>
                h(
                  "li",
                  { class: "source" },
                  h("a", { href: `/dictionary/${s.id}`, "data-link": true }, h("strong", null, s.name)),
                  s.tested
                    ? h(
                        "span",
                        { class: "muted" },
                        `${formatValue(s.columns ?? 0)} columns, ${formatValue(s.no_meaning ?? 0)} without a meaning`,
                      )
                    : h("span", { class: "muted" }, "Not tested yet: its columns are found by the connection test."),
                  s.drafts ? h("span", { class: "badge badge-warn" }, `${s.drafts} drafts`) : null,
                ),
              ),
            )
          : notice("info", "No data yet."),
      ),
    );
  } catch (error) {
    mount(root, h("main", { class: "page" }, notice("error", errorText(error))));
  }
}

// One data source's page, reached from the data list: who sees it, whether it works, its columns
// with their kinds and a sample of their values, and for a loaded file what the checks found
// and the rows they set aside, with their download.
import { errorText, get } from "../api";
import type { Context } from "../context";
import { h, mount, notice, type Child } from "../dom";
import { formatValue } from "../format";
import type { SourceRow } from "../types";
import { count, kStatusLabels } from "./sources";
import { dataTable, plainCell } from "./table";

interface ListedSource extends SourceRow {
  visible_to?: string;
}

interface PageColumn {
  name: string;
  chat_name: string;
  kind: string;
  personal: boolean;
  samples?: string[];
}

interface PageTable {
  ref: string;
  label: string;
  rows: number;
  columns: PageColumn[] | null;
}

interface SetAsideSummary {
  rows: number;
  cut: boolean;
  reasons: { reason: string; rows: number }[];
  tables: { columns: string[]; rows: string[][]; total: number }[];
}

const kKindLabels: Record<string, string> = {
  number: "Number",
  date: "Date",
  text: "Text",
  bool: "Yes or no",
};

// The columns a person reads in the set-aside rows: the file's own ones after the row number
// and reason; when and by which load they were set aside is in the download.
const kBookkeeping = new Set(["source_file", "set_aside_at", "load_id"]);

function section(title: string, ...children: Child[]): HTMLElement {
  return h("section", { class: "panel stack", "aria-label": title }, h("h2", null, title), ...children);
}

function facts(source: ListedSource): HTMLElement {
  const held =
    source.rows !== undefined
      ? [
          count(source.tables ?? 0, "table", "tables"),
          count(source.columns ?? 0, "column", "columns"),
          count(source.rows, "row", "rows"),
        ].join(" · ")
      : "Not read yet";
  const fact = (term: string, value: string, cls = "") => [
    h("dt", null, term),
    h("dd", cls ? { class: cls } : null, value),
  ];
  return h(
    "dl",
    { class: "facts" },
    fact("Who can see it", source.visible_to ?? ""),
    fact("Status", kStatusLabels[source.status] ?? source.status, `status status-${source.status}`),
    fact("Holds", held),
  );
}

function columnsTable(table: PageTable, many: boolean): HTMLElement {
  const columns = table.columns ?? [];
  return h(
    "div",
    { class: "stack" },
    many ? h("h3", null, `${table.label || table.ref} (${count(table.rows, "row", "rows")})`) : null,
    dataTable(
      many ? `Columns of ${table.label || table.ref}` : "Columns",
      [{ label: "Column" }, { label: "Kind" }, { label: "Sample values" }],
      columns.map((c) => [
        { text: c.chat_name || c.name, numeric: false },
        { text: kKindLabels[c.kind] ?? c.kind, numeric: false },
        {
          text: c.personal ? "Personal: not shown" : (c.samples ?? []).map((v) => formatValue(v)).join(", ") || "–",
          numeric: false,
        },
      ]),
    ),
  );
}

async function columnsSection(source: ListedSource): Promise<HTMLElement> {
  try {
    const { tables } = await get<{ tables: PageTable[] }>(`/api/sources/${source.id}/vocabulary`, { quiet: true });
    if (!tables.length) return section("Columns", notice("info", "No tables were found in this data."));
    return section("Columns", ...tables.map((table) => columnsTable(table, tables.length > 1)));
  } catch (error) {
    return section("Columns", notice("error", errorText(error)));
  }
}

function setAsideRowsTable(table: SetAsideSummary["tables"][number]): HTMLElement {
  const shown = table.columns.map((name, index) => ({ name, index })).filter((c) => !kBookkeeping.has(c.name));
  return dataTable(
    "Rows set aside",
    shown.map((c) => ({ label: c.name === "data_row" ? "Row" : c.name === "reason" ? "Why" : c.name })),
    table.rows.map((row) => shown.map((c) => plainCell(row[c.index] ?? ""))),
    { total: table.total },
  );
}

async function findingsSection(source: ListedSource): Promise<HTMLElement> {
  const title = "What the checks found";
  let summary: SetAsideSummary;
  try {
    summary = await get<SetAsideSummary>(`/api/files/sources/${source.id}/set-aside?format=json`, { quiet: true });
  } catch (error) {
    return section(title, notice("error", errorText(error)));
  }
  if (!summary.rows) return section(title, notice("ok", "Every row of the file was loaded: no row was set aside."));
  const download = h(
    "a",
    { href: `/api/files/sources/${source.id}/set-aside`, download: "", class: "button" },
    "Download the rows set aside (CSV)",
  );
  return section(
    title,
    h(
      "p",
      null,
      `${count(summary.rows, "row was", "rows were")} set aside and not loaded; questions do not count them.`,
    ),
    h(
      "ul",
      { class: "findings" },
      summary.reasons.map((r) => h("li", null, h("strong", null, count(r.rows, "row", "rows")), `: ${r.reason}`)),
    ),
    ...summary.tables.map(setAsideRowsTable),
    summary.cut ? notice("info", "Only part of the rows fits in one download.") : null,
    h("div", { class: "actions" }, download),
  );
}

export async function sourcePageView(root: Element, context: Context, id: number): Promise<void> {
  const body = h("div", { class: "stack" }, h("p", { class: "muted" }, "Loading…"));
  const heading = h("h1", null, "Data");
  mount(
    root,
    h(
      "main",
      { class: "page" },
      h("p", null, h("a", { href: "/data", "data-link": true }, "← All data")),
      heading,
      body,
    ),
  );
  let source: ListedSource | undefined;
  try {
    const { sources } = await get<{ sources: ListedSource[] }>("/api/sources");
    source = sources.find((s) => s.id === id);
  } catch (error) {
    mount(body, notice("error", errorText(error)));
    return;
  }
  if (!source) {
    mount(body, notice("error", "This data does not exist, is switched off, or is not shared with you."));
    return;
  }
  heading.textContent = source.name;
  document.title = `${source.name} · ${document.title}`;
  const files = source.plugin === "files";
  const [columns, findings] = await Promise.all([
    columnsSection(source),
    files && context.me.can.add_files ? findingsSection(source) : Promise.resolve(null),
  ]);
  mount(
    body,
    facts(source),
    h("div", { class: "actions" }, h("a", { href: "/", "data-link": true, class: "button primary" }, "Ask a question")),
    columns,
    findings,
  );
}

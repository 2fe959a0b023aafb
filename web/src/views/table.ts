// The table of figures under an answer, and the plain result table of an answer from SQL.
import { h } from "../dom";
import { formatValue } from "../format";
import type { ResultColumn, Table } from "../types";

const kMaxRowsShown = 500;

export function figuresTable(table: Table): HTMLElement {
  const rows = table.rows.slice(0, kMaxRowsShown);
  const measure = (index: number) => table.columns[index]?.role !== "key";
  const cell = (value: unknown, index: number) =>
    h(
      "td",
      { class: measure(index) ? "num" : "" },
      measure(index) ? formatValue(value, table.columns[index]?.unit) : String(value ?? ""),
    );
  return wrap(
    h(
      "table",
      { class: "figures" },
      h(
        "thead",
        null,
        h(
          "tr",
          null,
          table.columns.map((c, i) => h("th", { scope: "col", class: measure(i) ? "num" : "" }, c.label || c.name)),
        ),
      ),
      h(
        "tbody",
        null,
        rows.map((row, r) =>
          h("tr", { class: table.others && r === table.rows.length - 1 ? "others" : "" }, row.map(cell)),
        ),
      ),
      table.totals ? h("tfoot", null, h("tr", null, table.totals.map(cell))) : null,
    ),
    table.rows.length,
  );
}

export function resultTable(columns: ResultColumn[], rows: unknown[][]): HTMLElement {
  return wrap(
    h(
      "table",
      { class: "figures" },
      h(
        "thead",
        null,
        h(
          "tr",
          null,
          columns.map((c) => h("th", { scope: "col" }, c.name)),
        ),
      ),
      h(
        "tbody",
        null,
        rows.slice(0, kMaxRowsShown).map((row) =>
          h(
            "tr",
            null,
            row.map((v) => h("td", { class: typeof v === "number" ? "num" : "" }, formatValue(v))),
          ),
        ),
      ),
    ),
    rows.length,
  );
}

function wrap(table: HTMLElement, total: number): HTMLElement {
  return h(
    "div",
    { class: "table-wrap", tabindex: 0, role: "region", "aria-label": "Table of figures" },
    table,
    total > kMaxRowsShown ? h("p", { class: "muted" }, `Showing the first ${kMaxRowsShown} of ${total} rows.`) : null,
  );
}

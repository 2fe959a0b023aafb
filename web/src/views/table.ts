// Tables of values: the table of figures under an answer, the plain result table of an answer
// from SQL, and the first rows of a file. All scroll inside their own frame and show at most
// 500 rows.
import { h, type Child } from "../dom";
import { formatValue } from "../format";
import type { ResultColumn, Table } from "../types";

const kMaxRowsShown = 500;

export interface Heading {
  label: Child;
  numeric?: boolean;
  title?: string;
}

export interface Cell {
  text: string;
  numeric: boolean;
}

export function dataTable(
  label: string,
  headings: Heading[],
  rows: Cell[][],
  options: { total?: number; foot?: Cell[]; lastRowClass?: string } = {},
): HTMLElement {
  const td = (cell: Cell) => h("td", { class: cell.numeric ? "num" : "" }, cell.text);
  const total = options.total ?? rows.length;
  const shown = rows.slice(0, kMaxRowsShown);
  return h(
    "div",
    { class: "table-wrap", tabindex: 0, role: "region", "aria-label": label },
    h(
      "table",
      { class: "figures" },
      h(
        "thead",
        null,
        h(
          "tr",
          null,
          headings.map((c) => h("th", { scope: "col", class: c.numeric ? "num" : "", title: c.title }, c.label)),
        ),
      ),
      h(
        "tbody",
        null,
        shown.map((row, r) => h("tr", { class: r === rows.length - 1 ? options.lastRowClass : null }, row.map(td))),
      ),
      options.foot ? h("tfoot", null, h("tr", null, options.foot.map(td))) : null,
    ),
    total > kMaxRowsShown ? h("p", { class: "muted" }, `Showing the first ${kMaxRowsShown} of ${total} rows.`) : null,
  );
}

// A value as it stands: numbers right-aligned and grouped, everything else as text.
export function plainCell(value: unknown): Cell {
  return { text: formatValue(value), numeric: typeof value === "number" };
}

export function figuresTable(table: Table): HTMLElement {
  const measure = (index: number) => table.columns[index]?.role !== "key";
  const cell = (value: unknown, index: number): Cell =>
    measure(index)
      ? { text: formatValue(value, table.columns[index]?.unit), numeric: true }
      : { text: String(value ?? ""), numeric: false };
  return dataTable(
    "Table of figures",
    table.columns.map((c, i) => ({ label: c.label || c.name, numeric: measure(i) })),
    table.rows.map((row) => row.map(cell)),
    { foot: table.totals?.map(cell), lastRowClass: table.others ? "others" : undefined },
  );
}

export function resultTable(columns: ResultColumn[], rows: unknown[][]): HTMLElement {
  return dataTable(
    "Table of figures",
    columns.map((c) => ({ label: c.name })),
    rows.map((row) => row.map(plainCell)),
  );
}

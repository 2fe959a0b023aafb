// Tables of values: the table of figures under an answer, the plain result table of an answer
// from SQL, and the first rows of a file. All scroll inside their own frame and show at most
// 500 rows.
import { h, type Child } from "../dom";
import { formatValue } from "../format";
import type { Chart, ResultColumn, Table, TableColumn } from "../types";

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

// A measure of stored choices, as far as the table of figures needs it.
export interface MeasureChoice {
  format?: string;
  agg?: string;
  per?: string;
  over?: string;
  measure_id?: number;
}

// Sums and counts over plain columns add up across rows; averages, shares and stored
// measures do not.
function additive(measure: MeasureChoice): boolean {
  return !measure.measure_id && !measure.per && !measure.over && (measure.agg === "sum" || measure.agg === "count");
}

// The table of figures of a stored answer, rebuilt from its chart: the chart keeps the key
// labels, the figure names and the unit the first card's table showed, which the kept raw rows
// lack. Only a chart with one series per measure has the table's shape; null for any other.
export function tableOfChart(chart: Chart | null, measures: MeasureChoice[]): Table | null {
  const categories = chart?.categories ?? [];
  const series = chart?.series ?? [];
  if (!chart || !categories.length || !series.length) return null;
  if (series.length !== Math.max(measures.length, 1)) return null;
  const first = measures[0]?.format;
  const columns: TableColumn[] = [
    { name: "key", label: chart.category_label ?? "", role: "key" },
    ...series.map((s, i) => ({
      name: `m${i}`,
      label: s.name,
      role: "measure",
      // The chart keeps the first figure's unit; a figure of another kind is a plain number.
      unit: i === 0 || measures[i]?.format === first ? chart.unit : undefined,
    })),
  ];
  const rows = categories.map((label, r) => [label, ...series.map((s) => s.values[r] ?? null)]);
  const table: Table = { columns, rows, others: chart.others ?? false };
  if (rows.length >= 2 && measures.some(additive)) {
    table.totals = [
      "Total",
      ...series.map((s, i) =>
        additive(measures[i] ?? {}) ? s.values.reduce<number>((sum, v) => sum + (v ?? 0), 0) : null,
      ),
    ];
  }
  return table;
}

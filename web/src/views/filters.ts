// The question builder's filters: rows of a column, an operator and the values it takes (none
// for "is empty", two for "between", a list for "is one of"). Each column offers the operators
// that suit its kind; text columns suggest their sample values.
import { h, mount } from "../dom";

export interface FilterColumn {
  name: string;
  chat_name: string;
  kind: string;
  samples?: string[];
}

export interface Operator {
  id: string;
  label: string;
}

export interface BuiltFilter {
  column: string;
  op: string;
  values?: (string | number)[];
  from: "user";
}

const kTextOnly = new Set(["contains", "starts_with"]);
const kOrdered = new Set([">", ">=", "<", "<=", "between"]);
const kNoValue = new Set(["is_null", "not_null"]);
const kList = new Set(["in", "not_in"]);

// Operators in the vocabulary's order that make sense for a column of this kind.
export function operatorsFor(kind: string, operators: Operator[]): Operator[] {
  const ordered = kind === "number" || kind === "date";
  return operators.filter((o) => (ordered ? !kTextOnly.has(o.id) : !kOrdered.has(o.id)));
}

// The values a filter sends, read from what was typed: numbers for number columns; a list is
// split at commas. Returns a message when something is missing or unreadable.
export function filterValues(kind: string, op: string, typed: string[]): (string | number)[] | string {
  if (kNoValue.has(op)) return [];
  const texts = kList.has(op)
    ? typed[0].split(",").map((v) => v.trim())
    : typed.slice(0, op === "between" ? 2 : 1).map((v) => v.trim());
  const given = kList.has(op) ? texts.filter(Boolean) : texts;
  if (!given.length || given.some((v) => v === "")) {
    return op === "between" ? "give both ends of the range" : "give a value";
  }
  if (kind !== "number") return given;
  const numbers = given.map(Number);
  const bad = given.find((_, i) => !Number.isFinite(numbers[i]));
  return bad === undefined ? numbers : `"${bad}" is not a number`;
}

interface FilterRow {
  element: HTMLElement;
  read(): BuiltFilter | string;
  words(): string;
}

let nextList = 0;

function filterRow(columns: FilterColumn[], operators: Operator[], remove: () => void): FilterRow {
  const column = h(
    "select",
    { "aria-label": "Filter column" },
    columns.map((c) => h("option", { value: c.name }, c.chat_name || c.name)),
  );
  const op = h("select", { "aria-label": "Comparison" });
  const first = h("input", { type: "text", "aria-label": "Value" });
  const second = h("input", { type: "text", id: `filter-upper-${++nextList}` });
  const suggestions = h("datalist", { id: `filter-values-${nextList}` });
  // The word between the two ends names the second one, for eyes and screen readers alike.
  const and = h("label", { class: "muted", for: second.id }, "up to");
  const removeButton = h("button", { type: "button", class: "ghost", "aria-label": "Remove filter" }, "×");
  removeButton.addEventListener("click", remove);
  const chosen = () => columns.find((c) => c.name === column.value) ?? columns[0];

  const syncOperators = () => {
    const kept = op.value;
    const offered = operatorsFor(chosen().kind, operators);
    mount(
      op,
      offered.map((o) => h("option", { value: o.id, selected: o.id === kept }, o.label)),
    );
    mount(
      suggestions,
      (chosen().samples ?? []).map((s) => h("option", { value: s })),
    );
    first.setAttribute("list", suggestions.id);
  };
  const syncValues = () => {
    const kind = chosen().kind;
    const type = kind === "number" ? "number" : kind === "date" ? "date" : "text";
    // A list is typed as text, whatever the column's kind.
    first.type = kList.has(op.value) ? "text" : type;
    second.type = type;
    first.hidden = kNoValue.has(op.value);
    second.hidden = and.hidden = op.value !== "between";
    first.placeholder = kList.has(op.value) ? "values, separated by commas" : "";
  };
  column.addEventListener("change", () => {
    syncOperators();
    syncValues();
  });
  op.addEventListener("change", syncValues);
  syncOperators();
  syncValues();

  const label = () => operators.find((o) => o.id === op.value)?.label ?? op.value;
  return {
    element: h("div", { class: "filter-row" }, column, op, first, and, second, suggestions, removeButton),
    read() {
      const values = filterValues(chosen().kind, op.value, [first.value, second.value]);
      if (typeof values === "string") return `${chosen().chat_name || chosen().name} ${label()}: ${values}`;
      return { column: chosen().name, op: op.value, ...(values.length ? { values } : {}), from: "user" };
    },
    words() {
      const values = filterValues(chosen().kind, op.value, [first.value, second.value]);
      const shown = typeof values === "string" ? [] : values.map(String);
      const joined = op.value === "between" ? shown.join(" and ") : shown.join(", ");
      return [chosen().chat_name || chosen().name, label(), joined].filter(Boolean).join(" ");
    },
  };
}

export interface FilterEditor {
  element: HTMLElement;
  // The filters, or the first problem to show.
  read(): BuiltFilter[] | string;
  // The filters in words, for the question the builder writes.
  words(): string;
}

export function filterEditor(columns: FilterColumn[], operators: Operator[]): FilterEditor {
  const rows: FilterRow[] = [];
  const list = h("div", { class: "filter-rows" });
  const add = h("button", { type: "button", class: "ghost" }, "+ Add a filter");
  add.addEventListener("click", () => {
    const row: FilterRow = filterRow(columns, operators, () => {
      rows.splice(rows.indexOf(row), 1);
      row.element.remove();
      add.focus();
    });
    rows.push(row);
    list.append(row.element);
    (row.element.querySelector("select") as HTMLSelectElement).focus();
  });
  const usable = columns.length > 0 && operators.length > 0;
  return {
    element: usable
      ? h("div", { class: "filters" }, h("span", { class: "field-label" }, "Only where"), list, add)
      : h("div"),
    read() {
      const filters: BuiltFilter[] = [];
      for (const row of rows) {
        const filter = row.read();
        if (typeof filter === "string") return filter;
        filters.push(filter);
      }
      return filters;
    },
    words() {
      return rows.length ? `where ${rows.map((r) => r.words()).join(" and ")}` : "";
    },
  };
}

// The question builder: a question made from chips instead of words, from the builder
// vocabulary of one source (GET /api/sources/{id}/vocabulary). It offers the source's
// ready-made question cards, and a figure, how to add it up, a split, a period, the kind of
// answer, a chart, a top N and filters; the pick is sent as choices that the engine checks and
// completes.
import { errorText, get } from "../api";
import { h, mount, notice } from "../dom";
import { filterEditor, type Operator } from "./filters";
import { field } from "./form";

interface Labelled {
  id: string;
  label: string;
}

interface VocabColumn {
  name: string;
  chat_name: string;
  kind: string;
  role: string;
  agg?: string;
  samples?: string[];
}

interface VocabTable {
  ref: string;
  label: string;
  columns: VocabColumn[] | null;
}

interface VocabMeasure {
  id: number;
  name: string;
  table: string;
  format: string;
  currency: string;
}

interface NamedPeriod {
  phrase: string;
  label: string;
  start?: string;
  end?: string;
  compare?: boolean;
}

interface QuestionCard {
  id: string;
  title: string;
  question: string;
  choices: unknown;
}

export interface Vocabulary {
  source: { id: number; name: string };
  tables: VocabTable[];
  measures: VocabMeasure[];
  periods: NamedPeriod[];
  cards: QuestionCard[];
  aggregations: Labelled[];
  operators: Operator[];
  outputs: Labelled[];
  charts: Labelled[];
  grains: string[];
}

// What the builder hands to the asking code: the question in words and its choices.
export type BuiltQuestion = (question: string, choices: unknown) => void;

// A choice; its name is the visible label of the field it is put in.
function select(entries: [string, string][], chosen = ""): HTMLSelectElement {
  return h(
    "select",
    null,
    entries.map(([value, text]) => h("option", { value, selected: value === chosen }, text)),
  );
}

function builderForm(vocab: Vocabulary, table: VocabTable, ask: BuiltQuestion): HTMLFormElement {
  const columns = table.columns ?? [];
  const numbers = columns.filter((c) => c.kind === "number");
  const measures = vocab.measures.filter((m) => m.table === table.ref);
  const figure = select([
    ...measures.map((m): [string, string] => [`m:${m.id}`, m.name]),
    ...numbers.map((c): [string, string] => [`c:${c.name}`, c.chat_name || c.name]),
    ["c:*", "Number of rows"],
  ]);
  const aggregation = select(vocab.aggregations.map((a) => [a.id, a.label]));
  const split = select([
    ["", "Nothing"],
    ...columns.filter((c) => c.kind !== "number").map((c): [string, string] => [c.name, c.chat_name || c.name]),
  ]);
  const grain = select(
    vocab.grains.map((g) => [g, g === "fy" ? "financial year" : g]),
    "month",
  );
  const period = select([
    ["", "All the data"],
    ...vocab.periods.filter((p) => !p.compare).map((p): [string, string] => [p.phrase, p.label]),
  ]);
  const output = select([["", "Let it choose"], ...vocab.outputs.map((o): [string, string] => [o.id, o.label])]);
  const chart = select([["", "Let it choose"], ...vocab.charts.map((c): [string, string] => [c.id, c.label])]);
  const top = h("input", { type: "number", min: 1, max: 1000, placeholder: "All" });
  const grainField = field("Time step", grain);
  const filters = filterEditor(columns, vocab.operators ?? []);
  const problem = h("div", { class: "builder-problem" });

  const columnOf = (name: string) => columns.find((c) => c.name === name);
  const sync = () => {
    const [kind, id] = [figure.value.slice(0, 1), figure.value.slice(2)];
    aggregation.disabled = kind === "m";
    if (kind === "c") aggregation.value = id === "*" ? "count" : (columnOf(id)?.agg ?? "sum");
    grainField.hidden = columnOf(split.value)?.kind !== "date";
  };
  figure.addEventListener("change", sync);
  split.addEventListener("change", sync);

  const form = h(
    "form",
    { class: "builder-form" },
    h(
      "div",
      { class: "builder-row" },
      field("Figure", figure),
      field("Add up as", aggregation),
      field("Split by", split),
      grainField,
      field("Period", period),
      field("Kind of answer", output),
      field("Chart", chart),
      field("Top", top),
    ),
    filters.element,
    problem,
    h("button", { type: "submit", class: "primary" }, "Ask this"),
  );
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const chosenFilters = filters.read();
    if (typeof chosenFilters === "string") {
      mount(problem, notice("error", chosenFilters));
      return;
    }
    mount(problem);
    const [kind, id] = [figure.value.slice(0, 1), figure.value.slice(2)];
    const measure =
      kind === "m"
        ? { name: measures.find((m) => String(m.id) === id)?.name ?? "", measure_id: Number(id), from: "user" }
        : {
            name: id === "*" ? "Rows" : (columnOf(id)?.chat_name ?? id),
            column: id,
            agg: aggregation.value,
            from: "user",
          };
    const splitColumn = columnOf(split.value);
    const named = vocab.periods.find((p) => p.phrase === period.value);
    const topN = Number(top.value);
    const output_kind = output.value || (splitColumn ? (splitColumn.kind === "date" ? "trend" : "ranking") : "number");
    const choices: Record<string, unknown> = {
      v: 1,
      source_id: vocab.source.id,
      source_from: "user",
      table: table.ref,
      table_from: "user",
      measures: [measure],
      output: output_kind,
      output_from: "user",
    };
    if (splitColumn) {
      choices.groupings = [
        { column: splitColumn.name, ...(splitColumn.kind === "date" ? { grain: grain.value } : {}), from: "user" },
      ];
    }
    if (named)
      choices.period = { phrase: named.phrase, start: named.start, end: named.end, label: named.label, from: "user" };
    if (chart.value) Object.assign(choices, { chart: chart.value, chart_from: "user" });
    if (topN > 0) choices.top = { n: Math.floor(topN), from: "user" };
    if (chosenFilters.length) choices.filters = chosenFilters;
    const aggLabel = kind === "c" && id !== "*" ? `${aggregation.selectedOptions[0]?.text ?? ""} ` : "";
    const words = [
      topN > 0 ? `top ${Math.floor(topN)}` : "",
      `${aggLabel}${measure.name}`.trim(),
      splitColumn ? `by ${splitColumn.chat_name || splitColumn.name}` : "",
      named ? named.label.toLowerCase() : "",
      filters.words(),
    ].filter(Boolean);
    ask(words.join(" "), choices);
  });
  sync();
  return form;
}

// The builder panel for one source; `ask` receives the question built.
export async function builderPanel(slot: HTMLElement, sourceId: number, ask: BuiltQuestion): Promise<void> {
  mount(slot, h("p", { class: "muted" }, "Loading what this data offers…"));
  let vocab: Vocabulary;
  try {
    vocab = await get<Vocabulary>(`/api/sources/${sourceId}/vocabulary`);
  } catch (error) {
    mount(slot, notice("error", errorText(error)));
    return;
  }
  const tables = vocab.tables.filter((t) => (t.columns ?? []).length > 0);
  if (!tables.length) {
    mount(slot, notice("info", "This data has no columns to build a question from."));
    return;
  }
  const formSlot = h("div");
  const tablePick = select(tables.map((t) => [t.ref, t.label || t.ref]));
  const showForm = () =>
    mount(formSlot, builderForm(vocab, tables.find((t) => t.ref === tablePick.value) ?? tables[0], ask));
  tablePick.addEventListener("change", showForm);
  mount(
    slot,
    vocab.cards.length
      ? h(
          "div",
          { class: "cards-row" },
          h("span", { class: "muted" }, "Ready-made: "),
          vocab.cards.map((card) => {
            const button = h("button", { type: "button", class: "chip chip-button", title: card.question }, card.title);
            button.addEventListener("click", () => ask(card.question, card.choices));
            return button;
          }),
        )
      : null,
    tables.length > 1 ? field("Table", tablePick) : null,
    formSlot,
  );
  showForm();
}

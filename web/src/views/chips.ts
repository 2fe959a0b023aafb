// Changing an answer with its reading chips: a tap on a chip offers the other values the data
// has for it (another period, figure, split, kind of answer, chart or top N, or dropping a split
// or a filter); the changed choices are asked again (asked by "chip").
import { errorText, get, post } from "../api";
import { h, mount, notice } from "../dom";
import type { Card, ReadChip } from "../types";
import type { Vocabulary } from "./builder";
import { field } from "./form";

type Choices = Record<string, unknown>;
type Entry = [value: string, label: string];

const kEditable = new Set(["period", "measure", "grouping", "output", "chart", "top", "filter"]);
const vocabularies = new Map<number, Promise<Vocabulary>>();

function vocabularyOf(sourceId: number): Promise<Vocabulary> {
  let found = vocabularies.get(sourceId);
  if (!found) {
    found = get<Vocabulary>(`/api/sources/${sourceId}/vocabulary`);
    found.catch(() => vocabularies.delete(sourceId));
    vocabularies.set(sourceId, found);
  }
  return found;
}

// The values a chip can take, and how each changes the choices. "" removes the choice.
function offer(
  chip: ReadChip,
  choices: Choices,
  vocab: Vocabulary,
): { entries: Entry[]; apply: (value: string) => void } {
  const table = vocab.tables.find((t) => t.ref === choices.table || t.label === choices.table) ?? vocab.tables[0];
  const columns = table?.columns ?? [];
  const list = <T>(key: string) => ((choices[key] as T[] | undefined) ?? []).slice();
  switch (chip.kind) {
    case "period":
      return {
        entries: [["", "All dates"], ...vocab.periods.filter((p) => !p.compare).map((p): Entry => [p.phrase, p.label])],
        apply: (value) => {
          const p = vocab.periods.find((x) => x.phrase === value);
          if (p) choices.period = { phrase: p.phrase, start: p.start, end: p.end, label: p.label, from: "user" };
          else delete choices.period;
        },
      };
    case "measure":
      return {
        entries: [
          ...vocab.measures.filter((m) => m.table === table?.ref).map((m): Entry => [`m:${m.id}`, m.name]),
          ...columns
            .filter((c) => c.kind === "number")
            .map((c): Entry => [`c:${c.name}`, `Total ${c.chat_name || c.name}`]),
          ["c:*", "Number of rows"],
        ],
        apply: (value) => {
          const measures = list<Choices>("measures");
          const id = value.slice(2);
          const column = columns.find((c) => c.name === id);
          measures[chip.index] = value.startsWith("m:")
            ? {
                name: vocab.measures.find((m) => String(m.id) === id)?.name ?? id,
                measure_id: Number(id),
                from: "user",
              }
            : {
                name: id === "*" ? "Rows" : column?.chat_name || id,
                column: id,
                agg: id === "*" ? "count" : column?.agg || "sum",
                from: "user",
              };
          choices.measures = measures;
        },
      };
    case "grouping":
      return {
        entries: [
          ["", "No split"],
          ...columns.filter((c) => c.kind !== "number").map((c): Entry => [c.name, `By ${c.chat_name || c.name}`]),
        ],
        apply: (value) => {
          const groupings = list<Choices>("groupings");
          const column = columns.find((c) => c.name === value);
          if (column)
            groupings[chip.index] = {
              column: column.name,
              ...(column.kind === "date" ? { grain: "month" } : {}),
              from: "user",
            };
          else groupings.splice(chip.index, 1);
          choices.groupings = groupings;
        },
      };
    case "filter":
      return {
        entries: [
          ["keep", chip.label],
          ["", "Drop this filter"],
        ],
        apply: (value) => {
          if (value) return;
          const filters = list<Choices>("filters");
          filters.splice(chip.index, 1);
          choices.filters = filters;
        },
      };
    case "top":
      return {
        entries: [["", "All of them"], ...[3, 5, 10, 20].map((n): Entry => [String(n), `Top ${n}`])],
        apply: (value) => {
          if (value) choices.top = { n: Number(value), from: "user" };
          else delete choices.top;
        },
      };
    case "output":
      return {
        entries: vocab.outputs.map((o): Entry => [o.id, o.label]),
        apply: (value) => Object.assign(choices, { output: value, output_from: "user" }),
      };
    default:
      return {
        entries: vocab.charts.map((c): Entry => [c.id, c.label]),
        apply: (value) => Object.assign(choices, { chart: value, chart_from: "user" }),
      };
  }
}

async function openEditor(slot: HTMLElement, card: Card, chip: ReadChip, onCard: (card: Card) => void): Promise<void> {
  mount(slot, h("p", { class: "muted" }, "Loading the choices…"));
  let vocab: Vocabulary;
  try {
    vocab = await vocabularyOf(card.source?.id ?? 0);
  } catch (error) {
    mount(slot, notice("error", errorText(error)));
    return;
  }
  const choices = structuredClone(card.choices ?? {}) as Choices;
  const { entries, apply } = offer(chip, choices, vocab);
  const picker = h(
    "select",
    null,
    entries.map(([value, label]) => h("option", { value }, label)),
  );
  const status = h("div", { class: "status-slot" });
  const change = h("button", { type: "submit", class: "primary" }, "Ask again");
  const cancel = h("button", { type: "button", class: "ghost" }, "Cancel");
  cancel.addEventListener("click", () => slot.replaceChildren());
  const form = h("form", { class: "chip-editor" }, field(`Change “${chip.label}”`, picker), change, cancel, status);
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    apply(picker.value);
    change.disabled = true;
    try {
      onCard(await post<Card>(`/api/answers/${card.answer_id}/choices`, { choices, asked_by: "chip" }));
      slot.replaceChildren();
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    } finally {
      change.disabled = false;
    }
  });
  mount(slot, form);
  picker.focus();
}

// The reading of a card, each chip that can change being a button.
export function readingChips(card: Card, onCard: (card: Card) => void): HTMLElement | null {
  const list = card.reading ?? [];
  if (!list.length) return null;
  const editable = Boolean(card.choices && card.answer_id && card.source?.id);
  const editor = h("div", { class: "chip-editor-slot" });
  return h(
    "div",
    { class: "reading-block" },
    h(
      "div",
      { class: "reading" },
      h("span", { class: "muted" }, "Read as: "),
      h(
        "ul",
        { class: "chips" },
        list.map((chip) => {
          const title = `${chip.detail ? `${chip.detail} · ` : ""}${chip.from_label}`;
          if (!editable || !kEditable.has(chip.kind)) return h("li", { class: "chip chip-reading", title }, chip.label);
          const button = h("button", { type: "button", class: "chip chip-reading chip-button", title }, chip.label);
          button.addEventListener("click", () => void openEditor(editor, card, chip, onCard));
          return h("li", null, button);
        }),
      ),
    ),
    editor,
  );
}

// The answer card: headline, facts, how the question was read, chart, table, how it was worked
// out, the SQL (power users and administrators only: the server sends it only to them),
// follow-up questions and feedback. A stored answer of a reopened conversation is drawn the
// same way from the fields it keeps.
import { ApiError, errorText, get, post } from "../api";
import { h, mount, notice } from "../dom";
import type {
  Card,
  Chart,
  Question,
  ReadChip,
  ResultColumn,
  StoredAnswer,
  Suggestion,
  SummaryChip,
  Table,
  VerifiedBadge,
} from "../types";
import { chartView, drawableChart } from "./chart";
import { readingChips } from "./chips";
import { exportBar, type Grid } from "./export";
import { feedbackBar } from "./feedback";
import { keepBar } from "./keep-bar";
import { figuresTable, resultTable, tableOfChart, type MeasureChoice } from "./table";

interface AnswerModel {
  answerId: number;
  status: string;
  headline: string;
  supporting: string;
  chips: SummaryChip[];
  // The card as it came, for changing it with its reading chips; for a stored answer, what the
  // chips need of it, and absent when the answer has none.
  card: Card | null;
  chart: Chart | null;
  table: Table | null;
  result: { columns: ResultColumn[]; rows: unknown[][] } | null;
  resultKey: string;
  how: string;
  sql: string;
  notes: string[];
  checks: string[];
  askNext: Suggestion[];
  notReviewed: boolean;
  fitNote: string;
  sourceName: string;
  verified: VerifiedBadge | null;
}

export function modelOfCard(card: Card): AnswerModel {
  return {
    answerId: card.answer_id,
    status: card.status,
    headline: card.headline,
    supporting: card.supporting ?? "",
    chips: card.summary_chips ?? [],
    card,
    chart: card.chart ?? null,
    table: card.table ?? null,
    result: !card.table && card.columns?.length ? { columns: card.columns, rows: card.rows ?? [] } : null,
    resultKey: "",
    how: card.how ?? "",
    sql: card.sql ?? "",
    notes: card.notes ?? [],
    checks: (card.checks ?? []).map((c) => c.message),
    askNext: card.ask_next ?? [],
    notReviewed: card.not_reviewed ?? false,
    fitNote: card.fit_note ?? "",
    sourceName: card.source?.name ?? "",
    verified: card.verified ?? null,
  };
}

// Stored JSON columns may come as text or as values.
function parsed<T>(value: T | string | null | undefined, fallback: T): T {
  if (value === null || value === undefined || value === "") return fallback;
  if (typeof value !== "string") return value;
  try {
    return (JSON.parse(value) as T) ?? fallback;
  } catch {
    return fallback;
  }
}

// A stored answer as a reopened conversation sends it: also its choices, and its source with the
// reading chips when the person may still see that source.
export interface ReopenedAnswer extends StoredAnswer {
  choices?: Record<string, unknown> | string | null;
  source?: Card["source"];
  reading?: ReadChip[];
}

// The card of a reopened answer, as far as its reading chips need one to change it.
function cardOfStored(answer: ReopenedAnswer, question: Question, choices: Record<string, unknown> | null): Card {
  return {
    conversation_id: question.conversation_id,
    question_id: question.id,
    answer_id: answer.id,
    question: question.text,
    status: answer.status,
    headline: answer.headline,
    source: answer.source,
    choices,
    reading: answer.reading,
  };
}

export function modelOfStored(answer: ReopenedAnswer, question: Question): AnswerModel {
  const chart = parsed<Chart | null>(answer.chart, null);
  const drawn = chart && chart.type ? chart : null;
  const failed = answer.status === "failed" || answer.status === "refused";
  const choices = parsed<Record<string, unknown> | null>(answer.choices, null);
  const measures = (choices?.measures as MeasureChoice[] | undefined) ?? [];
  return {
    answerId: answer.id,
    status: answer.status,
    headline: failed ? "This question could not be answered." : answer.headline,
    supporting: failed ? (answer.error_detail ?? "") : "",
    chips: parsed<SummaryChip[]>(answer.summary_chips, []),
    card: answer.reading?.length ? cardOfStored(answer, question, choices) : null,
    chart: drawn,
    table: failed ? null : tableOfChart(drawn, measures),
    result: null,
    resultKey: answer.result_key ?? "",
    how: answer.explanation ?? "",
    sql: answer.sql ?? "",
    notes: [],
    checks: [],
    askNext: parsed<Suggestion[]>(answer.next_questions, []),
    notReviewed: answer.not_reviewed ?? false,
    fitNote: "",
    // A declined question is drawn without its source, as when it was first asked.
    sourceName: failed ? "" : (answer.source?.name ?? ""),
    verified: null,
  };
}

const kNoTime = "0001-01-01T00:00:00Z";

// The mark of an answer given by a verified answer: who approved it and when, or that the
// person's expert wrote it.
function verifiedBadge(badge: VerifiedBadge): HTMLElement {
  const when = badge.at && badge.at !== kNoTime ? new Date(badge.at).toLocaleDateString() : "";
  const by = badge.expert ? "Written by your expert" : `Verified by ${badge.by || "an administrator"}`;
  const text = badge.pending ? `${by}, not yet reviewed` : when ? `${by} on ${when}` : by;
  return h(
    "p",
    { class: "badge badge-ok verified-badge", title: badge.question ? `Verified for “${badge.question}”` : null },
    h("span", { "aria-hidden": "true" }, "✓ "),
    text,
  );
}

export interface CardHandlers {
  // A new card for this conversation (a follow-up tapped, or a corrected answer).
  onCard(card: Card): void;
}

function chips(list: SummaryChip[]): HTMLElement | null {
  if (!list.length) return null;
  return h(
    "ul",
    { class: "chips", "aria-label": "Key facts" },
    list.map((chip) =>
      h(
        "li",
        { class: `chip tone-${chip.tone ?? "neutral"}` },
        chip.label,
        chip.value ? h("strong", null, ` ${chip.value}`) : null,
      ),
    ),
  );
}

// The rows kept by the server for this browser session, fetched when a stored answer is opened.
function keptRows(resultKey: string): HTMLElement {
  const slot = h("div", { class: "table-slot" }, h("p", { class: "muted" }, "Loading the rows…"));
  get<{ columns: ResultColumn[]; rows: unknown[][] }>(`/api/results/${encodeURIComponent(resultKey)}?limit=500`, {
    quiet: true,
  })
    .then((reply) => mount(slot, resultTable(reply.columns, reply.rows)))
    .catch((error) => {
      const gone = error instanceof ApiError && error.code === "KS3-2008";
      mount(
        slot,
        h(
          "p",
          { class: "muted" },
          gone ? "The rows of this answer are no longer kept; ask again to see them." : errorText(error),
        ),
      );
    });
  return slot;
}

function followUps(model: AnswerModel, handlers: CardHandlers): HTMLElement | null {
  if (!model.askNext.length) return null;
  const status = h("div", { class: "status-slot" });
  return h(
    "div",
    { class: "ask-next" },
    h("span", { class: "muted" }, unanswered(model) ? "Questions that work on this data: " : "Ask next: "),
    model.askNext.map((suggestion) => {
      const button = h("button", { type: "button", class: "chip chip-button" }, suggestion.label);
      button.addEventListener("click", async () => {
        button.disabled = true;
        try {
          handlers.onCard(
            await post<Card>(`/api/answers/${model.answerId}/choices`, {
              choices: suggestion.choices,
              asked_by: "tap",
            }),
          );
        } catch (error) {
          mount(status, notice("error", errorText(error)));
        } finally {
          button.disabled = false;
        }
      });
      return button;
    }),
    status,
  );
}

// The figures of the answer as headings and raw rows, for copying and downloading.
function gridOf(model: AnswerModel): Grid | null {
  if (model.table) {
    const rows = model.table.totals ? [...model.table.rows, model.table.totals] : model.table.rows;
    return { headings: model.table.columns.map((c) => c.label || c.name), rows };
  }
  if (model.result) return { headings: model.result.columns.map((c) => c.name), rows: model.result.rows };
  return null;
}

// A declined question: nothing to draw or judge.
function unanswered(model: AnswerModel): boolean {
  return model.status === "unanswerable" || model.status === "failed" || model.status === "refused";
}

export function answerView(model: AnswerModel, handlers: CardHandlers): HTMLElement {
  const unanswerable = unanswered(model);
  const tableBlock = model.table
    ? figuresTable(model.table)
    : model.result
      ? resultTable(model.result.columns, model.result.rows)
      : model.resultKey
        ? keptRows(model.resultKey)
        : null;
  return h(
    "article",
    { class: `card status-${model.status}`, "data-answer-id": model.answerId },
    model.notReviewed ? h("span", { class: "badge badge-warn" }, "Not yet reviewed") : null,
    model.verified ? verifiedBadge(model.verified) : null,
    h("h2", { class: "headline" }, model.headline),
    model.supporting ? h("p", { class: "supporting" }, model.supporting) : null,
    chips(model.chips),
    model.card ? readingChips(model.card, handlers.onCard) : null,
    model.checks.length
      ? notice(
          "info",
          h(
            "ul",
            null,
            model.checks.map((c) => h("li", null, c)),
          ),
        )
      : null,
    !unanswerable && drawableChart(model.chart) ? chartView(model.chart!) : null,
    tableBlock,
    (() => {
      const grid = gridOf(model);
      return grid && model.answerId && grid.rows.length ? exportBar(model.answerId, grid) : null;
    })(),
    model.notes.length
      ? h(
          "ul",
          { class: "notes" },
          model.notes.map((n) => h("li", null, n)),
        )
      : null,
    model.fitNote ? h("p", { class: "muted" }, model.fitNote) : null,
    model.how
      ? h("details", { class: "how" }, h("summary", null, "How it was worked out"), h("p", null, model.how))
      : null,
    model.sql
      ? h("details", { class: "sql" }, h("summary", null, "SQL"), h("pre", null, h("code", null, model.sql)))
      : null,
    followUps(model, handlers),
    // A declined question has no answer to judge.
    model.answerId && !unanswerable ? feedbackBar(model.answerId, model.notReviewed, handlers.onCard) : null,
    model.answerId && model.status === "ok" ? keepBar(model.answerId) : null,
    model.sourceName ? h("p", { class: "source-line muted" }, `From ${model.sourceName}`) : null,
  );
}

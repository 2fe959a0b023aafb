// Asking: the question box, the conversation so far, and the list of earlier conversations.
import { ApiError, errorText, get, post } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { navigate } from "../nav";
import type { Card, Chart, ConversationItem, ResultColumn, SourceRow, Suggestion } from "../types";
import { builderPanel } from "./builder";
import { answerView, modelOfCard, modelOfStored } from "./card";
import { conversationHead, conversationList } from "./conversations";
import { homePanel } from "./home";

const kMaxQuestionChars = 2000;
const kQuestionHint = "Ask a question about your data, for example: total sales by month";

// The reply to a question asked with SQL.
interface SqlResult {
  conversation_id: number;
  question_id: number;
  answer_id: number;
  result_id: string;
  columns: ResultColumn[];
  rows: unknown[][];
  row_count: number;
  truncated: boolean;
  sql: string;
  chart: Chart | null;
  notes: string[] | null;
  query_ms: number;
}

function cardOfSqlResult(text: string, result: SqlResult): Card {
  return {
    ...result,
    question: text,
    status: "ok",
    headline: `${result.row_count} ${result.row_count === 1 ? "row" : "rows"}${result.truncated ? " (more exist)" : ""}`,
    supporting: `The query ran in ${result.query_ms} ms.`,
    notes: result.notes ?? [],
  };
}

function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];
}

// What the no-model help says of the question: the parts read and the words that were not.
function helpNotes(extra: Record<string, unknown>): string[] {
  const notes: string[] = [];
  const understood = texts(extra.understood);
  const missed = texts(extra.not_understood);
  if (understood.length) notes.push(`Understood: ${understood.join(", ")}.`);
  if (missed.length) notes.push(`Not understood: \u201c${missed.join(" ")}\u201d.`);
  return notes;
}

// The ready questions of the no-model help that can be asked with one tap.
function helpQuestions(extra: Record<string, unknown>): Suggestion[] {
  const offered = Array.isArray(extra.suggestions) ? (extra.suggestions as Suggestion[]) : [];
  return offered.filter((item) => typeof item?.label === "string" && item.choices).slice(0, 4);
}

// A question the server declined but recorded (its error names the answer kept for it), as the
// card a reopened conversation shows for it; null for any other failure.
function declinedCard(text: string, error: unknown): Card | null {
  if (!(error instanceof ApiError)) return null;
  const answerId = Number(error.extra.answer_id ?? 0);
  if (!answerId) return null;
  return {
    notes: helpNotes(error.extra),
    ask_next: helpQuestions(error.extra),
    conversation_id: Number(error.extra.conversation_id ?? 0),
    question_id: Number(error.extra.question_id ?? 0),
    answer_id: answerId,
    question: text,
    status: "failed",
    headline: "This question could not be answered.",
    supporting: error.detail || error.text,
  };
}

function noData(context: Context): HTMLElement {
  return notice(
    "info",
    "There is no data to ask about yet. ",
    context.me.can.add_files
      ? h("a", { href: "/data/add", "data-link": true }, "Add a file")
      : "Ask your administrator to add a data source.",
  );
}

// The first administrator's first visit, before any data source exists.
function welcome(context: Context): HTMLElement {
  const later = h("button", { type: "button", class: "ghost" }, "Not now");
  const panel = h(
    "section",
    { class: "panel welcome", "aria-label": "Welcome" },
    h("h2", null, `Welcome to ${context.brand.product}`),
    h("p", null, "Add the data people will ask about: a spreadsheet or CSV file, or a database."),
    h(
      "div",
      { class: "actions" },
      h("a", { href: "/data/add", "data-link": true, class: "button primary" }, "Add a file"),
      h("a", { href: "/data/connect", "data-link": true, class: "button" }, "Connect a database"),
      later,
    ),
  );
  later.addEventListener("click", async () => {
    await post("/api/admin/welcome/done").catch(() => undefined);
    await context.refresh();
    panel.replaceWith(noData(context));
  });
  return panel;
}

// Shows how long a question has been running, with a way to stop waiting.
function progress(cancel: () => void): { element: HTMLElement; stop: () => void } {
  const started = Date.now();
  const text = h("span", null, "Working on it…");
  const stopButton = h("button", { type: "button", class: "ghost" }, "Cancel");
  stopButton.addEventListener("click", cancel);
  const element = h(
    "div",
    { class: "progress", role: "status" },
    h("span", { class: "spinner", "aria-hidden": "true" }),
    text,
    stopButton,
  );
  const timer = window.setInterval(() => {
    const seconds = Math.round((Date.now() - started) / 1000);
    text.textContent =
      seconds < 8 ? `Working on it… ${seconds} s` : `Still working: large data takes a while… ${seconds} s`;
  }, 1000);
  return { element, stop: () => window.clearInterval(timer) };
}

export async function askView(root: Element, context: Context, conversationId: number): Promise<void> {
  const thread = h("div", { class: "thread" });
  const question = h("textarea", {
    id: "question",
    name: "question",
    rows: 2,
    maxlength: kMaxQuestionChars,
    placeholder: kQuestionHint,
    "aria-label": "Your question",
  });
  const source = h(
    "select",
    { name: "source", "aria-label": "Data source" },
    h("option", { value: "0" }, "Any data source"),
  );
  const askButton = h("button", { type: "submit", class: "primary" }, "Ask");
  const buildButton = h("button", { type: "button", "aria-expanded": "false", "aria-controls": "builder" }, "Build");
  // Power users and administrators may also ask with one read-only SQL query.
  const sqlMode = context.me.can.see_sql ? h("input", { type: "checkbox", id: "sql-mode" }) : null;
  sqlMode?.addEventListener("change", () => {
    question.placeholder = sqlMode.checked
      ? "SELECT … (one read-only query on the chosen data source; Ctrl+Enter runs it)"
      : kQuestionHint;
    question.classList.toggle("code", sqlMode.checked);
    question.focus();
  });
  const builder = h("div", { id: "builder", class: "builder", hidden: true });
  const status = h("div", { class: "status-slot" });
  const form = h(
    "form",
    { class: "ask-box" },
    question,
    h(
      "div",
      { class: "ask-row" },
      source,
      sqlMode ? h("label", { class: "check sql-toggle", for: "sql-mode" }, sqlMode, " SQL") : null,
      buildButton,
      askButton,
    ),
    builder,
    status,
  );
  let currentConversation = conversationId;
  // Set by the first answer: the home page then gives way to the conversation for good.
  let asked = false;

  const addExchange = (text: string, card: Card) => {
    thread.append(
      h("div", { class: "you-asked" }, text),
      answerView(modelOfCard(card), { onCard: (next) => addExchange(next.question, next) }),
    );
    thread.lastElementChild?.scrollIntoView({ behavior: "smooth", block: "start" });
  };

  // The first exchange of a new conversation makes it the open one, chosen in the list.
  const joinConversation = (id: number) => {
    if (currentConversation || !id) return;
    currentConversation = id;
    navigate(`/c/${id}`, { quiet: true });
    sidebarSlot.replaceChildren(conversationList(currentConversation));
  };

  question.addEventListener("keydown", (event) => {
    // Enter asks; Shift+Enter starts a new line.
    // Ctrl+Enter always asks, also in SQL mode, where Enter starts a new line.
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      form.requestSubmit();
      return;
    }
    if (event.key === "Enter" && !event.shiftKey && !event.isComposing && !sqlMode?.checked) {
      event.preventDefault();
      form.requestSubmit();
    }
  });
  // Asks and adds the answer to the thread; `extra` carries the choices of a tapped suggestion.
  const send = async (
    text: string,
    extra: { choices?: unknown; source_id?: number; asked_by?: string; sql?: string },
  ) => {
    const abort = new AbortController();
    const running = progress(() => abort.abort());
    mount(status, running.element);
    askButton.disabled = true;
    try {
      const reply = await post<Card | SqlResult>(
        "/api/ask",
        { question: text, source_id: Number(source.value), conversation_id: currentConversation, ...extra },
        { signal: abort.signal },
      );
      const card = extra.sql ? cardOfSqlResult(text, reply as SqlResult) : (reply as Card);
      status.replaceChildren();
      question.value = "";
      asked = true;
      suggestions.replaceChildren();
      addExchange(text, card);
      joinConversation(card.conversation_id);
    } catch (error) {
      const declined = declinedCard(text, error);
      if (declined) {
        // Kept in the box for rewording; the refusal stands in the thread as it will when reopened.
        status.replaceChildren();
        asked = true;
        suggestions.replaceChildren();
        addExchange(text, declined);
        joinConversation(declined.conversation_id);
        return;
      }
      mount(
        status,
        (error as Error).name === "AbortError"
          ? notice("info", "Stopped waiting for that answer.")
          : notice("error", errorText(error)),
      );
    } finally {
      running.stop();
      askButton.disabled = false;
      question.focus();
    }
  };
  // The builder works on one source: "any" becomes the first one.
  const openBuilder = () => {
    if (builder.hidden) return;
    if (source.value === "0" && source.options.length > 1) source.selectedIndex = 1;
    if (source.value === "0") {
      mount(builder, notice("info", "Add data first: the builder offers what a data source holds."));
      return;
    }
    void builderPanel(builder, Number(source.value), (text, choices) => {
      void send(text, { choices, source_id: Number(source.value), asked_by: "build" });
    });
  };
  buildButton.addEventListener("click", () => {
    builder.hidden = !builder.hidden;
    buildButton.setAttribute("aria-expanded", String(!builder.hidden));
    openBuilder();
  });
  source.addEventListener("change", openBuilder);
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const text = question.value.trim();
    if (!text) {
      mount(status, notice("error", sqlMode?.checked ? "Type a query first." : "Type a question first."));
      question.focus();
      return;
    }
    if (!sqlMode?.checked) return void send(text, { asked_by: "typed" });
    if (source.value === "0") {
      mount(status, notice("error", "Choose the data source the query reads."));
      source.focus();
      return;
    }
    void send(text, { sql: text });
  });

  // The home page while no conversation is open; a server without it shows none.
  const suggestions = h("div", { class: "suggestions home" });
  const showSuggestions = async () => {
    if (currentConversation) return;
    await homePanel(
      suggestions,
      context,
      Number(source.value),
      (text, extra) => {
        if (extra.source_id) source.value = String(extra.source_id);
        void send(text, extra);
      },
      () => !asked && !currentConversation,
    );
  };
  source.addEventListener("change", () => void showSuggestions());

  const sidebarSlot = h("div", { class: "sidebar-slot" }, conversationList(conversationId));
  mount(
    root,
    h("div", { class: "ask-layout" }, sidebarSlot, h("main", { class: "ask-main" }, thread, suggestions, form)),
  );
  question.focus();

  // The source of a reopened conversation, chosen once both it and the list of sources are in.
  let reopenedSource = "";
  const restoreSource = () => {
    if (!reopenedSource || ![...source.options].some((o) => o.value === reopenedSource)) return;
    source.value = reopenedSource;
    reopenedSource = "";
  };
  get<{ sources: SourceRow[] }>("/api/sources")
    .then(({ sources }) => {
      for (const s of sources) source.append(h("option", { value: String(s.id) }, s.name));
      restoreSource();
      // A builder opened before the list arrived offers the data now.
      openBuilder();
      void showSuggestions();
      if (!sources.length && !conversationId) thread.prepend(context.me.welcome ? welcome(context) : noData(context));
    })
    .catch((error) => mount(status, notice("error", errorText(error))));

  if (conversationId) {
    try {
      const reply = await get<{
        conversation: { id: number; title: string };
        items: ConversationItem[];
        total: number;
      }>(`/api/conversations/${conversationId}`);
      thread.prepend(
        conversationHead(conversationId, reply.conversation.title, () =>
          sidebarSlot.replaceChildren(conversationList(conversationId)),
        ),
      );
      if (reply.total > reply.items.length) {
        thread.append(
          h("p", { class: "muted" }, `Showing the latest ${reply.items.length} of ${reply.total} questions.`),
        );
      }
      for (const item of reply.items) {
        thread.append(h("div", { class: "you-asked" }, item.question.text));
        if (item.answer)
          thread.append(
            answerView(modelOfStored(item.answer, item.question), {
              onCard: (next) => addExchange(next.question, next),
            }),
          );
      }
      // The next question goes to the source the last one was asked of.
      reopenedSource = String(reply.items.at(-1)?.question.source_id ?? 0);
      restoreSource();
    } catch (error) {
      thread.append(notice("error", errorText(error)));
    }
  }
}

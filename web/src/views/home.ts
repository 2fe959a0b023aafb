// The home page above the question box of a new conversation: the ready-made home cards, the
// suggested questions with hiding, the state of the AI suggestions, the chosen source's brief and
// the insights found in the data, each of which the person may dismiss.
// Everything shown was worked out in the background; this only reads it and asks on a tap.
import { errorText, get, post } from "../api";
import type { Context } from "../context";
import { type Child, h, mount, notice } from "../dom";

// How a tapped card or question is asked.
export interface AskExtra {
  choices?: unknown;
  source_id?: number;
  asked_by: string;
}
export type Ask = (question: string, extra: AskExtra) => void;

interface HomeCard {
  kind: string;
  title: string;
  subtitle: string;
  question: string;
  choices?: unknown;
  source_id: number;
  source_name: string;
}

interface Suggested {
  question: string;
  choices?: unknown;
  source_id?: number;
  source_name?: string;
  kind?: string;
}

interface HomeReply {
  cards?: HomeCard[];
  suggested?: Suggested[];
  hidden?: number;
  sources?: number;
  ai?: { on: boolean; state: string; model?: string; at?: string; note?: string };
  state?: string;
}

interface BriefCard {
  title: string;
  value_text: string;
  delta_text: string;
  delta_sign: number;
  period_text: string;
}

interface SourceBrief {
  source: { id: number; name: string; kind: string };
  cards: BriefCard[];
  state: string;
  note?: string;
  schedule: string;
  next_refresh_at: string;
  refreshed_at: string;
  last_error?: string;
}

interface Insight {
  id: number;
  source_id: number;
  title: string;
  body: string;
  question: string;
  choices?: unknown;
  source: string;
}

const kNever = "0001-01-01T00:00:00Z";
// The insights shown at once; a dismissed one makes room for the next.
const kShownInsights = 6;

function when(time: string): string {
  return new Date(time).toLocaleString(undefined, { dateStyle: "medium", timeStyle: "short" });
}

function cardButton(card: HomeCard, ask: Ask): HTMLElement {
  const button = h(
    "button",
    { type: "button", class: `home-card home-card-${card.kind}` },
    h("strong", null, card.title),
    card.subtitle ? h("span", { class: "muted" }, card.subtitle) : null,
  );
  button.addEventListener("click", () =>
    ask(card.question || card.title, { choices: card.choices ?? null, source_id: card.source_id, asked_by: "tap" }),
  );
  return button;
}

function suggestionChip(item: Suggested, ask: Ask): HTMLElement {
  const asking = h("button", { type: "button", class: "chip chip-button" }, item.question);
  asking.addEventListener("click", () =>
    ask(item.question, { choices: item.choices ?? null, source_id: item.source_id ?? 0, asked_by: "tap" }),
  );
  const hide = h("button", { type: "button", class: "chip-hide", "aria-label": `Hide “${item.question}”` }, "×");
  const chip = h("span", { class: "suggestion" }, asking, hide);
  hide.addEventListener("click", () => {
    chip.remove();
    void post("/api/home/suggestions/hide", { question: item.question }).catch(() => undefined);
  });
  return chip;
}

// What the AI suggestions are doing, when there is something to say.
function aiLine(ai: HomeReply["ai"]): Child {
  if (!ai?.on) return null;
  if (ai.state === "working") return h("span", { class: "muted home-ai" }, "Working out suggested questions…");
  if (ai.state === "failed") {
    return h(
      "p",
      { class: "muted home-ai" },
      `Suggested questions could not be worked out${ai.note ? `: ${ai.note}` : "."}`,
    );
  }
  return null;
}

function insightItem(insight: Insight, ask: Ask, dismissed: () => void, status: HTMLElement): HTMLElement {
  const title = insight.question
    ? h("button", { type: "button", class: "insight-ask" }, insight.title)
    : h("strong", null, insight.title);
  title.addEventListener("click", () =>
    ask(insight.question, { choices: insight.choices ?? null, source_id: insight.source_id, asked_by: "tap" }),
  );
  const dismiss = h("button", { type: "button", class: "ghost", "aria-label": `Dismiss “${insight.title}”` }, "Dismiss");
  dismiss.addEventListener("click", async () => {
    dismiss.setAttribute("disabled", "");
    try {
      await post(`/api/insights/${insight.id}/dismiss`, {});
      dismissed();
    } catch (error) {
      dismiss.removeAttribute("disabled");
      mount(status, notice("error", errorText(error)));
    }
  });
  return h(
    "li",
    { class: "insight" },
    title,
    insight.body ? h("p", null, insight.body) : null,
    insight.source ? h("span", { class: "muted" }, insight.source) : null,
    dismiss,
  );
}

// The best insights not dismissed; dismissing one shows the next in its place.
function insightsSection(insights: Insight[], ask: Ask): HTMLElement | null {
  if (!insights.length) return null;
  const left = [...insights];
  const list = h("ul", { class: "home-insights-list" });
  const status = h("div", { class: "status-slot" });
  const section = h(
    "section",
    { class: "home-insights", "aria-label": "Insights" },
    h("h3", null, "Insights"),
    list,
    status,
  );
  const draw = () => {
    if (!left.length) {
      section.remove();
      return;
    }
    mount(
      list,
      left.slice(0, kShownInsights).map((insight) =>
        insightItem(
          insight,
          ask,
          () => {
            left.splice(left.indexOf(insight), 1);
            draw();
          },
          status,
        ),
      ),
    );
  };
  draw();
  return section;
}

function briefSection(brief: SourceBrief, admin: boolean, reload: () => void): HTMLElement {
  const status = h("div", { class: "status-slot" });
  const figures = brief.cards.map((card) =>
    h(
      "div",
      { class: "brief-figure" },
      h("span", { class: "muted" }, card.title),
      h("strong", null, card.value_text),
      card.delta_text
        ? h(
            "span",
            { class: card.delta_sign > 0 ? "tone-up" : card.delta_sign < 0 ? "tone-down" : "" },
            card.delta_text,
          )
        : null,
    ),
  );
  const next =
    brief.source.kind === "file"
      ? `Worked out again ${brief.schedule}.`
      : brief.next_refresh_at && brief.next_refresh_at !== kNever
        ? `Next refresh: ${when(brief.next_refresh_at)}.`
        : null;
  let refresh: HTMLElement | null = null;
  if (admin) {
    refresh = h("button", { type: "button" }, "Refresh now");
    refresh.addEventListener("click", async () => {
      refresh!.setAttribute("disabled", "");
      mount(status, notice("info", "Refreshing… this can take a minute."));
      try {
        const reply = await post<{ results: { ok: boolean; error?: string; already_running?: boolean }[] }>(
          "/api/brief/refresh",
          { source_id: brief.source.id },
        );
        const result = reply.results[0];
        if (result && !result.ok) {
          mount(
            status,
            notice("error", result.already_running ? "A refresh is already running." : (result.error ?? "")),
          );
          refresh!.removeAttribute("disabled");
          return;
        }
        reload();
      } catch (error) {
        mount(status, notice("error", errorText(error)));
        refresh!.removeAttribute("disabled");
      }
    });
  }
  return h(
    "section",
    { class: `home-brief brief-${brief.state}`, "aria-label": `Brief of ${brief.source.name}` },
    h("h3", null, brief.source.name),
    figures.length ? h("div", { class: "brief-figures" }, figures) : null,
    brief.state === "failed"
      ? notice("error", "The brief could not be worked out", brief.last_error ? `: ${brief.last_error}` : ".")
      : null,
    brief.note ? h("p", { class: "muted" }, brief.note) : null,
    brief.cards[0]?.period_text ? h("p", { class: "muted" }, brief.cards[0].period_text) : null,
    next ? h("p", { class: "muted brief-next" }, next) : null,
    refresh,
    status,
  );
}

// Draws the home page of `sourceId` (0: every source) into `slot` while `wanted` holds when its
// data arrives (a question asked meanwhile opens a conversation instead); a server without it
// shows nothing.
export async function homePanel(
  slot: HTMLElement,
  context: Context,
  sourceId: number,
  ask: Ask,
  wanted: () => boolean,
): Promise<void> {
  const admin = context.me.can.admin;
  const reload = () => void homePanel(slot, context, sourceId, ask, wanted);
  let home: HomeReply;
  let briefs: SourceBrief[] = [];
  let insights: Insight[] = [];
  try {
    [home, briefs, insights] = await Promise.all([
      get<HomeReply>(`/api/home?source_id=${sourceId}`, { quiet: true }),
      get<{ sources?: SourceBrief[] }>(`/api/brief?source_id=${sourceId}`, { quiet: true })
        .then((reply) => reply.sources ?? [])
        .catch(() => []),
      get<{ insights: Insight[] }>(`/api/insights?source_id=${sourceId}`, { quiet: true })
        .then((reply) => reply.insights)
        .catch(() => []),
    ]);
  } catch {
    if (wanted()) slot.replaceChildren();
    return;
  }
  if (!wanted()) return;
  const cards = home.cards ?? [];
  const suggested = home.suggested ?? [];
  const status = h("div", { class: "status-slot" });
  let showHidden: HTMLElement | null = null;
  if ((home.hidden ?? 0) > 0) {
    showHidden = h("button", { type: "button", class: "ghost" }, `Show hidden (${home.hidden})`);
    showHidden.addEventListener("click", async () => {
      await post("/api/home/suggestions/unhide").catch(() => undefined);
      reload();
    });
  }
  let newSuggestions: HTMLElement | null = null;
  if (admin && home.ai?.on) {
    newSuggestions = h("button", { type: "button", class: "ghost" }, "New suggestions");
    newSuggestions.addEventListener("click", async () => {
      try {
        const reply = await post<{ queued: number }>("/api/home/suggestions/refresh", { source_id: sourceId });
        mount(
          status,
          notice(
            "ok",
            reply.queued
              ? "New suggested questions are being worked out."
              : "Suggestions are already being worked out.",
          ),
        );
      } catch (error) {
        mount(status, notice("error", errorText(error)));
      }
    });
  }
  // The brief of the chosen source, or of the only one.
  const brief = briefs.length === 1 ? briefSection(briefs[0], admin, reload) : null;
  mount(
    slot,
    home.state === "not_ready"
      ? notice("info", "Your home page is being prepared from your data. Ask a question meanwhile.")
      : null,
    brief,
    cards.length
      ? h(
          "div",
          { class: "home-cards", "aria-label": "Ready answers" },
          cards.map((c) => cardButton(c, ask)),
        )
      : null,
    suggested.length || showHidden
      ? h(
          "div",
          { class: "home-suggested" },
          suggested.length ? h("span", { class: "muted" }, "Try: ") : null,
          suggested.map((item) => suggestionChip(item, ask)),
          showHidden,
        )
      : null,
    aiLine(home.ai) || newSuggestions ? h("div", { class: "home-suggested" }, aiLine(home.ai), newSuggestions) : null,
    insightsSection(insights, ask),
    status,
  );
}

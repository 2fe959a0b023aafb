// The review queue for administrators (/admin/review): the month's learning figures, the items
// by status, and one item's page (/admin/review/<id>) with its suggested fixes, the replay of a
// fix (with the AI model's check when asked, and its estimate), publishing (changes the replay
// did not expect are shown and must be accepted), dismissing and reopening. An expert item also
// gets the expert's query box (admin-review-expert.ts).
import { ApiError, errorText, get, post } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { expertBox } from "./admin-review-expert";
import { busy, field } from "./form";

interface Metric {
  value: number;
  previous: number;
  change: number;
  unit: "count" | "percent";
  count?: number;
  of?: number;
}

interface Metrics {
  waiting: number;
  from: string;
  to: string;
  marked_wrong: Metric;
  right_first_time: Metric;
  answered_from_verified: Metric;
  answered: Metric;
  notes: string[];
}

export interface Fix {
  kind: string;
  [key: string]: unknown;
}

interface Suggestion {
  label: string;
  detail?: string;
  fix: Fix;
}

export interface ReviewItem {
  id: number;
  status: string;
  kind: string;
  source_id: number;
  created_at: string;
  assumed: { question?: string; headline?: string } | null;
  note?: string;
  decided_by?: string;
  user_name?: string;
  source_name?: string;
  suggestions?: Suggestion[];
  question?: string;
  headline?: string;
  corrected?: string;
}

interface ReplayItem {
  kind: string;
  question: string;
  before: { summary: string };
  after: { summary: string };
  intended: boolean;
}

interface Replay {
  summary: string;
  unexpected: number;
  changed_items: ReplayItem[];
}

interface Estimate {
  available: boolean;
  problem?: string;
  no_model?: boolean;
  to_ask: number;
  seconds: number;
}

const kStatuses: [string, string][] = [
  ["waiting", "Waiting"],
  ["done", "Done"],
  ["approved", "Approved"],
  ["dismissed", "Dismissed"],
  ["all", "All"],
];

const kKinds: Record<string, string> = {
  correction: "Correction",
  expert: "Expert answer",
  attention: "Needs attention",
};

// Shows the number of waiting review items after the review tab's label (nothing when none
// waits or the count cannot be read).
export function waitingCount(link: HTMLElement): void {
  get<{ waiting: number }>("/api/admin/review/count", { quiet: true })
    .then(({ waiting }) => {
      link.querySelector(".tab-count")?.remove();
      if (waiting > 0) {
        link.append(h("span", { class: "tab-count", "aria-label": `${waiting} waiting` }, String(waiting)));
      }
    })
    .catch(() => undefined);
}

// The review tab counts again after a decision.
function recount(): void {
  const link = document.querySelector<HTMLElement>('.admin-tabs a[href="/admin/review"]');
  if (link) waitingCount(link);
}

function when(time: string | undefined): string {
  return time ? new Date(time).toLocaleString() : "";
}

function figure(label: string, metric: Metric): HTMLElement {
  const shown = metric.unit === "percent" ? `${metric.value.toFixed(1)} %` : String(metric.value);
  const sign = metric.change > 0 ? "+" : metric.change < 0 ? "−" : "±";
  const change = `${sign}${Math.abs(metric.change)}${metric.unit === "percent" ? " points" : ""} against last month`;
  return h(
    "div",
    { class: "figure" },
    h("span", { class: "figure-label" }, label),
    h("strong", { class: "figure-value" }, shown),
    metric.of ? h("span", { class: "muted" }, `${metric.count ?? 0} of ${metric.of}`) : null,
    h("span", { class: "muted" }, change),
  );
}

function figures(metrics: Metrics): HTMLElement {
  return h(
    "section",
    { class: "review-figures", "aria-label": "This month" },
    h(
      "div",
      { class: "figures-row" },
      figure("Answered", metrics.answered),
      figure("Right first time", metrics.right_first_time),
      figure("From verified answers", metrics.answered_from_verified),
      figure("Marked wrong", metrics.marked_wrong),
    ),
    metrics.notes.map((note) => h("p", { class: "muted" }, note)),
  );
}

function questionOf(item: ReviewItem): string {
  return item.question || item.assumed?.question || "(no question)";
}

async function queuePage(root: HTMLElement): Promise<void> {
  const list = h("div", { class: "review-list" });
  const status = h(
    "select",
    { "aria-label": "Show" },
    kStatuses.map(([value, label]) => h("option", { value }, label)),
  );
  const figuresSlot = h("div", null);
  const load = async () => {
    mount(list, h("p", { class: "muted" }, "Loading…"));
    try {
      const page = await get<{ items: ReviewItem[]; total: number; waiting: number }>(
        `/api/admin/review?status=${status.value}&limit=100`,
      );
      mount(
        list,
        h("p", { class: "muted" }, `${page.total} item${page.total === 1 ? "" : "s"}; ${page.waiting} waiting`),
        page.items.length
          ? h(
              "ul",
              { class: "review-items" },
              page.items.map((item) =>
                h(
                  "li",
                  { class: "review-row" },
                  h("a", { href: `/admin/review/${item.id}`, "data-link": true }, questionOf(item)),
                  h("span", { class: "badge" }, kKinds[item.kind] ?? item.kind),
                  h(
                    "span",
                    { class: "muted" },
                    [item.user_name, item.source_name, when(item.created_at), item.status].filter(Boolean).join(" · "),
                  ),
                ),
              ),
            )
          : h("p", null, "Nothing here."),
      );
    } catch (error) {
      mount(list, notice("error", errorText(error)));
    }
  };
  status.addEventListener("change", () => void load());
  mount(root, h("main", { class: "page" }, h("h1", null, "Review"), figuresSlot, field("Show", status), list));
  get<Metrics>("/api/admin/review/metrics")
    .then((metrics) => mount(figuresSlot, figures(metrics)))
    .catch((error) => mount(figuresSlot, notice("error", errorText(error))));
  await load();
}

function replayView(replay: Replay): HTMLElement {
  const changed = replay.changed_items.filter((item) => !item.intended);
  return h(
    "div",
    { class: "replay" },
    h("p", null, `Replay: ${replay.summary}`),
    changed.length
      ? h(
          "ul",
          { class: "replay-changes" },
          changed.map((item) =>
            h(
              "li",
              null,
              h("strong", null, item.question),
              ` — now: ${item.before.summary}; with the fix: ${item.after.summary}`,
            ),
          ),
        )
      : null,
  );
}

// The fix chosen on the page: one of the suggestions.
interface Choice {
  fix(): Fix | undefined;
  modelCheck(): boolean;
}

function suggestionsBlock(item: ReviewItem, estimate: (fix: Fix | undefined) => void): [HTMLElement, Choice] {
  const suggestions = item.suggestions ?? [];
  const picked = () => {
    const input = document.querySelector<HTMLInputElement>(`input[name=fix-${item.id}]:checked`);
    return input ? suggestions[Number(input.value)]?.fix : suggestions[0]?.fix;
  };
  const check = h("input", { type: "checkbox" });
  check.addEventListener("change", () => check.checked && estimate(picked()));
  const block = h(
    "fieldset",
    { class: "suggestions" },
    h("legend", null, "Suggested fixes"),
    suggestions.length
      ? suggestions.map((suggestion, index) =>
          h(
            "label",
            { class: "alternative" },
            h("input", { type: "radio", name: `fix-${item.id}`, value: String(index), checked: index === 0 }),
            h("strong", null, suggestion.label),
            suggestion.detail ? h("span", { class: "muted" }, ` ${suggestion.detail}`) : null,
          ),
        )
      : h("p", { class: "muted" }, "No fix is suggested for this item."),
    h("label", { class: "check" }, check, " Also check with the AI model"),
  );
  return [block, { fix: picked, modelCheck: () => check.checked }];
}

function itemHead(item: ReviewItem): (HTMLElement | null)[] {
  return [
    h("a", { href: "/admin/review", "data-link": true }, "← Review"),
    h("h1", null, questionOf(item)),
    h(
      "p",
      { class: "muted" },
      [kKinds[item.kind] ?? item.kind, item.status, item.user_name, item.source_name, when(item.created_at)]
        .filter(Boolean)
        .join(" · "),
    ),
    item.headline ? h("p", null, "The answer said: ", h("strong", null, item.headline)) : null,
    item.corrected ? h("p", null, "The person picked: ", h("strong", null, item.corrected)) : null,
    item.decided_by
      ? h("p", { class: "muted" }, `Decided by ${item.decided_by}${item.note ? `: ${item.note}` : ""}`)
      : null,
  ];
}

// Publishes the chosen fix; a replay that found unexpected changes is shown with a button to
// accept them and publish all the same.
async function publish(
  item: ReviewItem,
  choice: Choice,
  note: string,
  status: HTMLElement,
  accept: boolean,
  done: (outcome: HTMLElement) => void,
) {
  try {
    const published = await post<{ kind: string; target?: string; replay: Replay }>(
      `/api/admin/review/${item.id}/publish`,
      {
        fix: choice.fix(),
        note,
        model_check: choice.modelCheck(),
        accept_changes: accept,
      },
    );
    done(
      h(
        "div",
        null,
        notice("ok", `Published${published.target ? `: ${published.target}` : ""}.`),
        replayView(published.replay),
      ),
    );
  } catch (error) {
    const replay =
      error instanceof ApiError && error.code === "KS3-2011" ? (error.extra.replay as Replay | undefined) : undefined;
    if (!replay) return mount(status, notice("error", errorText(error)));
    const accepting = h("button", { type: "button" }, "Accept these changes");
    accepting.addEventListener(
      "click",
      () => void busy(accepting, "Publishing…", () => publish(item, choice, note, status, true, done)),
    );
    mount(status, notice("error", "Publishing would change other answers:"), replayView(replay), accepting);
  }
}

// `reload` draws the item again, with `outcome` (what was just done) above it.
function actions(item: ReviewItem, choice: Choice, reload: (outcome?: HTMLElement) => void): HTMLElement {
  const status = h("div", { class: "status-slot", "aria-live": "polite" });
  const note = h("input", { type: "text", maxlength: 2000 });
  const button = (label: string, work: (b: HTMLButtonElement) => Promise<void>) => {
    const b = h("button", { type: "button" }, label);
    b.addEventListener(
      "click",
      () => void busy(b, "Working…", () => work(b)).catch((e) => mount(status, notice("error", errorText(e)))),
    );
    return b;
  };
  const waiting = item.status === "waiting";
  return h(
    "div",
    { class: "stack" },
    waiting ? field("Note", note, "Kept with the decision.") : null,
    h(
      "div",
      { class: "row" },
      waiting
        ? button("Replay", async () => {
            const replay = await post<Replay>(`/api/admin/review/${item.id}/replay`, {
              fix: choice.fix(),
              model_check: choice.modelCheck(),
            });
            mount(status, replayView(replay));
          })
        : null,
      waiting ? button("Publish", () => publish(item, choice, note.value, status, false, reload)) : null,
      waiting
        ? button("Dismiss", async () => {
            await post(`/api/admin/review/${item.id}/dismiss`, { note: note.value });
            reload(notice("ok", "Dismissed."));
          })
        : null,
      item.status === "dismissed"
        ? button("Reopen", async () => {
            await post(`/api/admin/review/${item.id}/reopen`);
            reload(notice("ok", "Reopened: it waits again."));
          })
        : null,
    ),
    status,
  );
}

async function itemPage(root: HTMLElement, id: number, outcome?: HTMLElement): Promise<void> {
  mount(root, h("main", { class: "page" }, h("p", { class: "muted" }, "Loading…")));
  let item: ReviewItem;
  try {
    item = await get<ReviewItem>(`/api/admin/review/${id}`);
  } catch (error) {
    return mount(root, h("main", { class: "page" }, notice("error", errorText(error))));
  }
  const estimateSlot = h("p", { class: "muted" });
  const estimate = (fix: Fix | undefined) => {
    post<Estimate>(`/api/admin/review/${id}/model-check/estimate`, { fix })
      .then((e) =>
        estimateSlot.replaceChildren(
          e.available
            ? `The AI model would read ${e.to_ask} question${e.to_ask === 1 ? "" : "s"}, about ${e.seconds} s.`
            : (e.problem ?? "No model check is possible."),
        ),
      )
      .catch((error) => estimateSlot.replaceChildren(errorText(error)));
  };
  const [block, choice] = suggestionsBlock(item, estimate);
  const waiting = item.status === "waiting";
  mount(
    root,
    h(
      "main",
      { class: "page review-item" },
      itemHead(item),
      waiting ? block : null,
      waiting ? estimateSlot : null,
      outcome ?? null,
      actions(item, choice, (next) => {
        recount();
        void itemPage(root, id, next);
      }),
      item.kind === "expert" && waiting ? expertBox(item) : null,
    ),
  );
}

export async function adminReviewView(root: HTMLElement, _context: Context, id: number): Promise<void> {
  return id ? itemPage(root, id) : queuePage(root);
}

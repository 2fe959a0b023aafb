// Verified answers for administrators (/admin/verified): every verified answer with Retire or
// Restore, the expert answers and saved views the nightly check watches (views with Retire or
// Restore too), when that check last ran, and "Check now".
import { api, errorText, get, post } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { busy } from "./form";

interface Verified {
  id: number;
  question: string;
  status: string;
  expert: boolean;
  verified_by_name: string;
  verified_at: string;
  usage_count: number;
  attention: string;
}

interface SavedView {
  id: number;
  name: string;
  status: string;
  attention: string;
}

interface ExpertList {
  expert_answers: Verified[];
  views: SavedView[];
  last_check: string;
}

interface CheckReport {
  checked: number;
  attention: number;
  unrecorded?: number;
  items: { what: string; name: string; ok: boolean; problem?: string }[];
}

// A button that runs `work`, then redraws the page; a failure is shown in `status`.
function action(label: string, status: HTMLElement, work: () => Promise<unknown>, redraw: () => void): HTMLElement {
  const button = h("button", { type: "button", class: "small" }, label);
  button.addEventListener(
    "click",
    () =>
      void busy(button, "Working…", work)
        .then(redraw)
        .catch((error) => mount(status, notice("error", errorText(error)))),
  );
  return button;
}

function attentionNote(text: string): HTMLElement | null {
  return text ? h("span", { class: "badge badge-warn" }, `Needs attention: ${text}`) : null;
}

function verifiedRows(list: Verified[], status: HTMLElement, redraw: () => void): HTMLElement {
  if (!list.length) return h("p", { class: "muted" }, "No verified answers yet.");
  return h(
    "ul",
    { class: "verified-list" },
    list.map((answer) =>
      h(
        "li",
        { class: `verified-row status-${answer.status}` },
        h("strong", null, answer.question),
        answer.expert ? h("span", { class: "badge" }, "expert") : null,
        h(
          "span",
          { class: "muted" },
          ` ${answer.status} · by ${answer.verified_by_name || "an administrator"} · used ${answer.usage_count} times `,
        ),
        attentionNote(answer.attention),
        answer.status === "active"
          ? action("Retire", status, () => api("DELETE", `/api/admin/verified/${answer.id}`), redraw)
          : action("Restore", status, () => post(`/api/admin/verified/${answer.id}/restore`), redraw),
      ),
    ),
  );
}

function viewRows(list: SavedView[], status: HTMLElement, redraw: () => void): HTMLElement {
  if (!list.length) return h("p", { class: "muted" }, "No saved views.");
  return h(
    "ul",
    { class: "verified-list" },
    list.map((view) =>
      h(
        "li",
        { class: `verified-row status-${view.status}` },
        h("strong", null, view.name),
        h("span", { class: "muted" }, ` ${view.status} `),
        attentionNote(view.attention),
        view.status === "published"
          ? action("Retire", status, () => api("DELETE", `/api/admin/views/${view.id}`), redraw)
          : action("Restore", status, () => post(`/api/admin/views/${view.id}/restore`), redraw),
      ),
    ),
  );
}

function checkButton(status: HTMLElement, redraw: () => void): HTMLElement {
  const button = h("button", { type: "button" }, "Check now");
  button.addEventListener(
    "click",
    () =>
      void busy(button, "Checking…", () => post<CheckReport>("/api/admin/expert/check"))
        .then((report) => {
          redraw();
          const failed = report.items.filter((item) => !item.ok);
          const unrecorded = report.unrecorded ?? 0;
          mount(
            status,
            unrecorded
              ? notice(
                  "error",
                  `${unrecorded} outcome${unrecorded === 1 ? " was" : "s were"} not recorded; see the log.`,
                )
              : null,
            notice(
              failed.length ? "error" : "ok",
              `${report.checked} checked, ${report.attention} need${report.attention === 1 ? "s" : ""} attention.`,
              failed.length
                ? h(
                    "ul",
                    null,
                    failed.map((item) => h("li", null, `${item.name}: ${item.problem ?? ""}`)),
                  )
                : null,
            ),
          );
        })
        .catch((error) => mount(status, notice("error", errorText(error)))),
  );
  return button;
}

export async function adminVerifiedView(root: HTMLElement, _context: Context): Promise<void> {
  const status = h("div", { class: "status-slot", "aria-live": "polite" });
  const body = h("div", { class: "stack" }, h("p", { class: "muted" }, "Loading…"));
  const redraw = async () => {
    try {
      const [verified, expert] = await Promise.all([
        get<{ verified: Verified[] }>("/api/admin/verified?status=all"),
        get<ExpertList>("/api/admin/expert?all=1"),
      ]);
      mount(
        body,
        h("h2", null, "Verified answers"),
        verifiedRows(verified.verified, status, () => void redraw()),
        h("h2", null, "Watched by the nightly check"),
        h("p", { class: "muted" }, expert.last_check ? `Last checked on ${expert.last_check}.` : "Not checked yet."),
        checkButton(status, () => void redraw()),
        h("h3", null, "Expert answers"),
        verifiedRows(expert.expert_answers, status, () => void redraw()),
        h("h3", null, "Saved views"),
        viewRows(expert.views, status, () => void redraw()),
      );
    } catch (error) {
      mount(body, notice("error", errorText(error)));
    }
  };
  mount(root, h("main", { class: "page" }, h("h1", null, "Verified answers"), status, body));
  await redraw();
}

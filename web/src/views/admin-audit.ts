// The audit trail for administrators: every administrative action, sign-in event and viewing of
// other people's activity, newest first, in pages of 100, narrowed by action, person, words and
// age; the same filter downloads the whole trail as CSV.
import { errorText, get } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { field } from "./form";

interface AuditEntry {
  id: number;
  at: string;
  actor: string;
  action: string;
  target: string;
  detail: unknown;
  ip: string;
}

interface AuditPage {
  entries: AuditEntry[];
  total: number;
}

const kPageSize = 100;

// The age choices of the filter: "" keeps the whole trail.
const kDays: [string, string][] = [
  ["", "Any time"],
  ["1", "Last day"],
  ["7", "Last 7 days"],
  ["30", "Last 30 days"],
  ["365", "Last year"],
];

interface Filter {
  action: string;
  actor: string;
  q: string;
  days: string;
}

// The query string of `filter`, leaving out what is empty; `extra` adds paging.
function query(filter: Filter, extra: Record<string, string> = {}): string {
  const params = new URLSearchParams();
  for (const [key, value] of Object.entries({ ...filter, ...extra })) if (value) params.set(key, value);
  const text = params.toString();
  return text ? `?${text}` : "";
}

function detailText(detail: unknown): string {
  if (detail === null || detail === undefined) return "";
  if (typeof detail === "object" && Object.keys(detail as object).length === 0) return "";
  return JSON.stringify(detail);
}

function entryTable(entries: AuditEntry[]): HTMLElement {
  const rows = entries.map((entry) =>
    h(
      "tr",
      { "data-audit-id": entry.id },
      h("td", { class: "when" }, new Date(entry.at).toLocaleString()),
      h("td", null, entry.actor),
      h("td", { class: "action" }, h("code", null, entry.action)),
      h("td", null, entry.target),
      h("td", { class: "detail" }, detailText(entry.detail)),
      h("td", null, entry.ip),
    ),
  );
  return h(
    "div",
    { class: "table-wrap" },
    h(
      "table",
      { class: "admin-table audit" },
      h(
        "thead",
        null,
        h(
          "tr",
          null,
          ["When", "Who", "Action", "Target", "Detail", "Address"].map((label) => h("th", { scope: "col" }, label)),
        ),
      ),
      h("tbody", null, rows),
    ),
  );
}

function filterForm(show: (filter: Filter) => void): HTMLFormElement {
  const action = h("input", { autocomplete: "off", placeholder: "user." });
  const actor = h("input", { autocomplete: "off" });
  const words = h("input", { type: "search", autocomplete: "off" });
  const days = h(
    "select",
    null,
    kDays.map(([value, label]) => h("option", { value }, label)),
  );
  const form = h(
    "form",
    { class: "audit-filter", role: "search", "aria-label": "Audit trail filter" },
    field("Action begins with", action),
    field("Person", actor),
    field("Words", words),
    field("When", days),
    h("div", { class: "actions" }, h("button", { type: "submit", class: "primary" }, "Show")),
  );
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    show({ action: action.value.trim(), actor: actor.value.trim(), q: words.value.trim(), days: days.value });
  });
  return form;
}

// "Newer" and "Older" around the place of this page in the whole.
function pager(offset: number, total: number, go: (offset: number) => void): HTMLElement {
  const newer = h("button", { type: "button", disabled: offset === 0 }, "Newer");
  const older = h("button", { type: "button", disabled: offset + kPageSize >= total }, "Older");
  newer.addEventListener("click", () => go(Math.max(0, offset - kPageSize)));
  older.addEventListener("click", () => go(offset + kPageSize));
  const last = Math.min(total, offset + kPageSize);
  return h(
    "div",
    { class: "actions pager" },
    newer,
    h("span", { class: "muted" }, total ? `${offset + 1}–${last} of ${total}` : "0 of 0"),
    older,
  );
}

export async function adminAuditView(root: Element, _context: Context): Promise<void> {
  const download = h("a", { class: "button", download: "", href: "/api/admin/audit/export" }, "Download CSV");
  const body = h("div", { "aria-live": "polite" }, h("p", { class: "muted" }, "Loading…"));
  let filter: Filter = { action: "", actor: "", q: "", days: "" };
  const show = async (offset: number) => {
    download.setAttribute("href", `/api/admin/audit/export${query(filter)}`);
    try {
      const page = await get<AuditPage>(
        `/api/admin/audit${query(filter, { limit: String(kPageSize), offset: String(offset) })}`,
      );
      const go = (next: number) => void show(next);
      mount(
        body,
        page.entries.length ? entryTable(page.entries) : notice("info", "No entries match."),
        pager(offset, page.total, go),
      );
    } catch (error) {
      mount(body, notice("error", errorText(error)));
    }
  };
  mount(
    root,
    h(
      "main",
      { class: "page" },
      h("div", { class: "page-head" }, h("h1", null, "Audit"), download),
      h("p", { class: "muted" }, "Administrative actions, sign-ins and views of other people's activity."),
      filterForm((next) => {
        filter = next;
        void show(0);
      }),
      body,
    ),
  );
  await show(0);
}

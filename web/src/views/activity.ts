// The activity record: everyone sees the questions they asked and the downloads they made; those
// who may see the activity (administrators and auditors) also see everyone's questions, the
// privacy flags, the overview, the record's checks and its archives; administrators set how long
// the record is kept. Reading other people's activity is audited by the server, and their texts
// come back masked.
import { errorText, get, post } from "../api";
import type { Context } from "../context";
import { h, mount, notice, type Child } from "../dom";
import { archivesView, checkView, overviewView, settingsView } from "./activity-record";
import { fill, kPageSize, pager, query, table, when } from "./activity-shared";
import { busy, field } from "./form";

interface ActivityItem {
  id: number;
  at: string;
  username: string;
  source: string;
  question: string;
  answered_by: string;
  status: string;
  row_count: number;
  ai_calls: number;
  sent_to_cloud: boolean;
  error_code?: string;
}

interface ItemList {
  items: ActivityItem[];
  total: number;
  people?: string[];
}

interface DownloadItem {
  id: number;
  at: string;
  username: string;
  question?: string;
  detail: Record<string, unknown> | null;
}

interface Flag {
  id: number;
  at: string;
  username: string;
  masked: string;
  kinds: string[];
  cloud: boolean;
  provider: string;
  status: string;
  coached_by?: string;
}

interface FlagList {
  items: Flag[];
  total: number;
  open_by_person: Record<string, number> | null;
}

// A question list (the viewer's own, or everyone's with a person column), paged.
function questionTable(list: ItemList, withPerson: boolean, go: (offset: number) => void, offset: number): Child {
  if (!list.items.length) return notice("info", "No questions match.");
  const rows = list.items.map((item) =>
    h(
      "tr",
      { "data-entry-id": item.id },
      h("td", { class: "when" }, when(item.at)),
      withPerson ? h("td", null, item.username) : null,
      h("td", null, item.source),
      h("td", { class: "question" }, item.question),
      h("td", null, item.answered_by),
      h("td", null, item.error_code ? `${item.status} (${item.error_code})` : item.status),
      h("td", null, item.ai_calls ? `${item.ai_calls}${item.sent_to_cloud ? " (cloud)" : ""}` : "None"),
    ),
  );
  const headings = ["When", ...(withPerson ? ["Person"] : []), "Source", "Question", "Answered by", "Status"];
  return [table([...headings, "AI requests"], rows, "activity-questions"), pager(offset, list.total, go)];
}

// The filter row over a question list; `people` adds the choice of person.
function questionFilter(people: string[] | null, show: (params: Record<string, string>) => void): HTMLElement {
  const words = h("input", { type: "search", autocomplete: "off" });
  const since = h("input", { type: "date" });
  const until = h("input", { type: "date" });
  const person = people
    ? h(
        "select",
        null,
        h("option", { value: "" }, "Everyone"),
        people.map((name) => h("option", { value: name }, name)),
      )
    : null;
  const form = h(
    "form",
    { class: "audit-filter", role: "search", "aria-label": "Question filter" },
    person ? field("Person", person) : null,
    field("Words", words),
    field("Since", since),
    field("Until", until),
    h("div", { class: "actions" }, h("button", { type: "submit", class: "primary" }, "Show")),
  );
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    show({ text: words.value.trim(), since: since.value, until: until.value, user: person?.value ?? "" });
  });
  return form;
}

function questionsView(slot: HTMLElement, path: string, everyone: boolean): Promise<void> {
  const body = h("div", { "aria-live": "polite" });
  let params: Record<string, string> = {};
  let filterShown = false;
  const show = (offset: number): Promise<void> =>
    fill(
      body,
      () => get<ItemList>(`${path}${query({ ...params, limit: String(kPageSize), offset: String(offset) })}`),
      (list) => {
        // The people to choose from come with the first page of everyone's questions.
        if (!filterShown) {
          filterShown = true;
          body.before(questionFilter(everyone ? (list.people ?? []) : null, onFilter));
        }
        return questionTable(list, everyone, (next) => void show(next), offset);
      },
    );
  const onFilter = (next: Record<string, string>) => {
    params = next;
    void show(0);
  };
  mount(slot, body);
  return show(0);
}

function downloadsView(slot: HTMLElement, context: Context): Promise<void> {
  const body = h("div", { "aria-live": "polite" });
  let all = false;
  const show = (offset: number): Promise<void> =>
    fill(
      body,
      () =>
        get<{ items: DownloadItem[]; total: number }>(
          `/api/activity/downloads${query({ all: all ? "1" : "", limit: String(kPageSize), offset: String(offset) })}`,
        ),
      (list) => {
        if (!list.items.length) return notice("info", "No downloads yet.");
        const rows = list.items.map((item) =>
          h(
            "tr",
            null,
            h("td", { class: "when" }, when(item.at)),
            all ? h("td", null, item.username) : null,
            h("td", null, item.question ?? ""),
            h("td", null, String(item.detail?.format ?? "")),
          ),
        );
        const headings = ["When", ...(all ? ["Person"] : []), "Question", "Format"];
        return [table(headings, rows, "activity-downloads"), pager(offset, list.total, (next) => void show(next))];
      },
    );
  let everyone: HTMLElement | null = null;
  if (context.me.can.see_activity) {
    const box = h("input", { type: "checkbox" });
    box.addEventListener("change", () => {
      all = box.checked;
      void show(0);
    });
    everyone = h("label", { class: "check" }, box, "Everyone's downloads");
  }
  mount(slot, everyone, body);
  return show(0);
}

function flagRow(flag: Flag, context: Context, redraw: () => void): HTMLElement {
  const status = h("div", { class: "status-slot", "aria-live": "polite" });
  const coached = flag.status === "coached";
  const toggle = h("button", { type: "button" }, coached ? "Reopen" : "Mark as coached");
  toggle.addEventListener("click", async () => {
    try {
      await busy(toggle, "Saving…", () => post(`/api/activity/flags/${flag.id}/coached`, { coached: !coached }));
      redraw();
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  let reveal: HTMLButtonElement | null = null;
  if (context.me.can.admin) {
    const button = h("button", { type: "button", class: "ghost" }, "Reveal");
    button.addEventListener("click", async () => {
      try {
        const { question } = await busy(button, "Revealing…", () =>
          get<{ question: string }>(`/api/activity/flags/${flag.id}/reveal`),
        );
        mount(status, h("p", { class: "revealed" }, "As asked: ", h("q", null, question)));
      } catch (error) {
        mount(status, notice("error", errorText(error)));
      }
    });
    reveal = button;
  }
  return h(
    "tr",
    { "data-flag-id": flag.id },
    h("td", { class: "when" }, when(flag.at)),
    h("td", null, flag.username),
    h("td", { class: "question" }, flag.masked, status),
    h("td", null, [...new Set(flag.kinds)].join(", ")),
    h("td", null, flag.provider, flag.cloud ? " (cloud)" : ""),
    h("td", null, coached ? `Coached${flag.coached_by ? ` by ${flag.coached_by}` : ""}` : "Open"),
    h("td", { class: "actions" }, toggle, reveal),
  );
}

function flagsView(slot: HTMLElement, context: Context): Promise<void> {
  const body = h("div", { "aria-live": "polite" });
  const state = h(
    "select",
    null,
    h("option", { value: "open" }, "Open"),
    h("option", { value: "coached" }, "Coached"),
    h("option", { value: "" }, "All"),
  );
  const show = (offset: number): Promise<void> =>
    fill(
      body,
      () =>
        get<FlagList>(
          `/api/activity/flags${query({ status: state.value, limit: String(kPageSize), offset: String(offset) })}`,
        ),
      (list) => {
        const open = Object.entries(list.open_by_person ?? {}).map(([name, n]) => `${name}: ${n}`);
        return [
          open.length ? h("p", { class: "muted" }, "Open flags by person: ", open.join(", ")) : null,
          list.items.length
            ? table(
                ["When", "Person", "Question (masked)", "Found", "Sent to", "State", ""],
                list.items.map((flag) => flagRow(flag, context, () => void show(offset))),
                "activity-flags",
              )
            : notice("info", "No privacy flags here."),
          pager(offset, list.total, (next) => void show(next)),
        ];
      },
    );
  state.addEventListener("change", () => void show(0));
  mount(
    slot,
    h(
      "p",
      { class: "muted" },
      "A flag is raised when a request to an AI model carried something that looks like a personal value.",
    ),
    h("div", { class: "inline-field" }, field("Flags", state)),
    body,
  );
  return show(0);
}

interface ActivityTab {
  id: string;
  label: string;
  shown: (context: Context) => boolean;
  view: (slot: HTMLElement, context: Context) => Promise<void>;
}

const everyone = () => true;
const seesActivity = (context: Context) => context.me.can.see_activity;

const kTabs: ActivityTab[] = [
  {
    id: "mine",
    label: "My questions",
    shown: everyone,
    view: (slot) => questionsView(slot, "/api/activity/mine", false),
  },
  { id: "downloads", label: "My downloads", shown: everyone, view: downloadsView },
  {
    id: "questions",
    label: "Questions",
    shown: seesActivity,
    view: (slot) => questionsView(slot, "/api/activity/questions", true),
  },
  { id: "flags", label: "Privacy flags", shown: seesActivity, view: flagsView },
  { id: "overview", label: "Overview", shown: seesActivity, view: overviewView },
  { id: "check", label: "Record check", shown: seesActivity, view: checkView },
  { id: "archives", label: "Archives", shown: seesActivity, view: archivesView },
  { id: "settings", label: "Settings", shown: (context) => context.me.can.admin, view: settingsView },
];

export function activityView(root: Element, context: Context): Promise<void> {
  const tabs = kTabs.filter((tab) => tab.shown(context));
  const panel = h("div", { class: "activity-panel", role: "tabpanel" });
  const buttons = tabs.map((tab) =>
    h("button", { type: "button", role: "tab", id: `activity-tab-${tab.id}`, "aria-selected": "false" }, tab.label),
  );
  const open = (index: number): Promise<void> => {
    buttons.forEach((button, i) => button.setAttribute("aria-selected", String(i === index)));
    panel.setAttribute("aria-labelledby", buttons[index].id);
    history.replaceState(null, "", `/activity?tab=${tabs[index].id}`);
    return tabs[index].view(panel, context);
  };
  buttons.forEach((button, index) => button.addEventListener("click", () => void open(index)));
  mount(
    root,
    h(
      "main",
      { class: "page" },
      h("h1", null, "Activity"),
      h("div", { class: "activity-tabs", role: "tablist", "aria-label": "Activity" }, buttons),
      panel,
    ),
  );
  const asked = new URLSearchParams(location.search).get("tab");
  return open(
    Math.max(
      0,
      tabs.findIndex((tab) => tab.id === asked),
    ),
  );
}

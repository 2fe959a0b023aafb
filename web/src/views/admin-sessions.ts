// Sign-in for administrators (server edition, GET /api/admin/sessions): who is signed in now,
// ending one session, every session of one person or every session but this one, and how long a
// new sign-in lasts. A session already open keeps the lifetime it was given.
import { api, errorText, get, post } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { busy, field } from "./form";

interface Session {
  id: string;
  username: string;
  role: string;
  created_at: string;
  last_seen_at: string;
  expires_at: string;
  ip: string;
  browser: string;
  current: boolean;
}

interface SessionList {
  sessions: Session[];
  hours: number;
  default_hours: number;
  desktop: boolean;
  hours_own: boolean;
}

const kMaxHours = 720;

// Shows a new session list, with a note on what was just done above it.
type Show = (list: SessionList, note?: HTMLElement) => void;

function when(time: string): string {
  return new Date(time).toLocaleString();
}

function hours(n: number): string {
  return n === 1 ? "1 hour" : `${n} hours`;
}

// Runs a request that answers the session list and shows it; a failure is shown in `status`.
async function act(
  button: HTMLButtonElement,
  status: HTMLElement,
  show: Show,
  send: () => Promise<SessionList>,
  done: string,
) {
  try {
    const list = await busy(button, "Working…", send);
    show(list, notice("ok", done));
  } catch (error) {
    mount(status, notice("error", errorText(error)));
  }
}

function sessionTable(list: SessionList, status: HTMLElement, show: Show): HTMLElement {
  const rows = list.sessions.map((session) => {
    const end = h("button", { type: "button", class: session.current ? "ghost" : "danger" }, "End");
    end.addEventListener("click", () =>
      act(
        end,
        status,
        show,
        () => post<SessionList>(`/api/admin/sessions/${encodeURIComponent(session.id)}/end`),
        `A session of ${session.username} was ended.`,
      ),
    );
    return h(
      "tr",
      { "data-session-id": session.id },
      h("td", null, session.username, session.current ? h("span", { class: "badge" }, "This session") : null),
      h("td", null, when(session.created_at)),
      h("td", null, when(session.last_seen_at)),
      h("td", null, when(session.expires_at)),
      h("td", null, session.ip),
      h("td", { class: "browser" }, session.browser),
      h("td", null, end),
    );
  });
  return h(
    "div",
    { class: "table-wrap" },
    h(
      "table",
      { class: "admin-table sessions" },
      h(
        "thead",
        null,
        h(
          "tr",
          null,
          ["Person", "Signed in", "Last request", "Ends", "Address", "Browser", ""].map((label) =>
            h("th", { scope: "col" }, label),
          ),
        ),
      ),
      h("tbody", null, rows),
    ),
  );
}

// Ending every session of one person, and every session but this one.
function endMany(list: SessionList, status: HTMLElement, show: Show): HTMLElement {
  const names = [...new Set(list.sessions.map((s) => s.username))].sort();
  const person = h(
    "select",
    null,
    names.map((name) => h("option", { value: name }, name)),
  );
  const endUser = h("button", { type: "button", class: "danger" }, "End their sessions");
  endUser.addEventListener("click", () =>
    act(
      endUser,
      status,
      show,
      () => post<SessionList>("/api/admin/sessions/end-user", { username: person.value }),
      `The sessions of ${person.value} were ended.`,
    ),
  );
  const endOthers = h("button", { type: "button", class: "danger" }, "End every other session");
  endOthers.addEventListener("click", () =>
    act(
      endOthers,
      status,
      show,
      () => post<SessionList>("/api/admin/sessions/end-others"),
      "Every session but this one was ended.",
    ),
  );
  return h(
    "div",
    { class: "actions end-many" },
    h("div", { class: "inline-field" }, field("Person", person), endUser),
    endOthers,
  );
}

function lifetimeForm(list: SessionList, show: Show): HTMLElement {
  const input = h("input", { type: "number", min: 1, max: kMaxHours, step: 1, value: list.hours });
  const status = h("div", { class: "status-slot" });
  const save = h("button", { type: "submit", class: "primary" }, "Save");
  const reset = list.hours_own
    ? h("button", { type: "button" }, `Use the settings file's ${hours(list.default_hours)}`)
    : null;
  reset?.addEventListener("click", () =>
    act(
      reset,
      status,
      show,
      () => api<SessionList>("DELETE", "/api/admin/sessions/hours"),
      "A sign-in lasts as long as the settings file says.",
    ),
  );
  const form = h(
    "form",
    { class: "stack panel lifetime", novalidate: true },
    h("h2", null, "How long a sign-in lasts"),
    field("Hours", input, `From 1 to ${kMaxHours} (30 days). Sessions already open keep the time they were given.`),
    h(
      "p",
      { class: "muted" },
      list.hours_own ? `Set here; the settings file says ${hours(list.default_hours)}.` : "As the settings file says.",
    ),
    status,
    h("div", { class: "actions" }, save, reset),
  );
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    const value = Number(input.value);
    void act(
      save,
      status,
      show,
      () => api<SessionList>("PUT", "/api/admin/sessions/hours", { hours: value }),
      `A new sign-in lasts ${hours(value)}.`,
    );
  });
  return form;
}

export async function adminSessionsView(root: Element, _context: Context): Promise<void> {
  const body = h("div", null, h("p", { class: "muted" }, "Loading…"));
  mount(root, h("main", { class: "page" }, h("h1", null, "Sign-in"), body));
  const show: Show = (list, note) => {
    const status = h("div", { class: "status-slot", "aria-live": "polite" });
    mount(
      body,
      note ?? null,
      h(
        "section",
        { class: "panel" },
        h("h2", null, `Signed in now (${list.sessions.length})`),
        status,
        list.sessions.length ? sessionTable(list, status, show) : notice("info", "Nobody is signed in."),
        list.sessions.length ? endMany(list, status, show) : null,
      ),
      lifetimeForm(list, show),
    );
  };
  try {
    show(await get<SessionList>("/api/admin/sessions"));
  } catch (error) {
    mount(body, notice("error", errorText(error)));
  }
}

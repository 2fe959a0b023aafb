// Keeping an answer: save it, pin it to a board (an existing one or a new one), add it to one
// of the person's briefs (or a new one), or share it with anyone who may see the data or with
// one person. A link is shown once, when it is made.
import { ApiError, errorText, get, post } from "../api";
import { h, mount, notice } from "../dom";

interface BoardEntry {
  id: number;
  name: string;
  can_edit: boolean;
}

interface BriefEntry {
  id: number;
  title: string;
}

interface Person {
  id: number;
  username: string;
  display_name: string;
}

function saveButton(answerId: number, status: HTMLElement): HTMLElement {
  // Named for what it keeps: a reopened conversation also has a "Save" (its new title).
  const button = h("button", { type: "button", class: "ghost", "aria-label": "Save this answer" }, "Save");
  button.addEventListener("click", async () => {
    button.disabled = true;
    try {
      const saved = await post<{ id: number; title: string }>("/api/saved", { answer_id: answerId, title: "" });
      mount(
        status,
        notice("ok", `Saved as “${saved.title}”. `, h("a", { href: "/saved", "data-link": true }, "Saved answers")),
      );
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    } finally {
      button.disabled = false;
    }
  });
  return button;
}

async function boardForm(answerId: number, status: HTMLElement): Promise<void> {
  const list = await get<{ boards: BoardEntry[]; can_create: boolean }>("/api/boards");
  if (!list.can_create) {
    mount(status, notice("info", "Boards are arranged by power users and administrators."));
    return;
  }
  const choice = h(
    "select",
    { "aria-label": "Board" },
    list.boards.filter((b) => b.can_edit).map((b) => h("option", { value: String(b.id) }, b.name)),
    h("option", { value: "new" }, "New board…"),
  );
  const name = h("input", { type: "text", "aria-label": "New board name", placeholder: "Board name", maxlength: 200 });
  const showName = () => (name.hidden = choice.value !== "new");
  choice.addEventListener("change", showName);
  showName();
  const add = h("button", { type: "submit" }, "Add");
  const form = h("form", { class: "inline-form keep-board" }, choice, name, add);
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    add.disabled = true;
    try {
      let boardId = Number(choice.value);
      if (choice.value === "new") {
        boardId = (await post<{ id: number }>("/api/boards", { name: name.value, visibility: { min_role: "" } })).id;
      }
      await post(`/api/boards/${boardId}/tiles`, { answer_id: answerId, kind: "chart" });
      mount(
        status,
        notice("ok", "Added. ", h("a", { href: `/boards/${boardId}`, "data-link": true }, "Open the board")),
      );
    } catch (error) {
      add.disabled = false;
      form.after(notice("error", errorText(error)));
    }
  });
  mount(status, form);
}

async function briefForm(answerId: number, status: HTMLElement): Promise<void> {
  const list = await get<{ briefs: BriefEntry[] }>("/api/briefs");
  const choice = h(
    "select",
    { "aria-label": "Brief" },
    list.briefs.map((b) => h("option", { value: String(b.id) }, b.title)),
    h("option", { value: "new" }, "New brief…"),
  );
  const title = h("input", { type: "text", "aria-label": "New brief title", placeholder: "Brief title", maxlength: 200 });
  const showTitle = () => (title.hidden = choice.value !== "new");
  choice.addEventListener("change", showTitle);
  showTitle();
  const add = h("button", { type: "submit" }, "Add");
  const form = h("form", { class: "inline-form keep-brief" }, choice, title, add);
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    add.disabled = true;
    try {
      let briefId = Number(choice.value);
      if (choice.value === "new") {
        // A new brief takes the answer as its first finding.
        briefId = (await post<{ brief: { id: number } }>("/api/briefs", { title: title.value, answer_id: answerId }))
          .brief.id;
      } else {
        await post(`/api/briefs/${briefId}/findings`, { answer_id: answerId });
      }
      mount(
        status,
        notice("ok", "Added. ", h("a", { href: `/briefs/${briefId}`, "data-link": true }, "Open the brief")),
      );
    } catch (error) {
      add.disabled = false;
      form.after(notice("error", errorText(error)));
    }
  });
  mount(status, form);
}

async function shareForm(answerId: number, status: HTMLElement, button: HTMLElement): Promise<void> {
  let people: Person[];
  try {
    people = (await get<{ people: Person[] }>("/api/shares/people")).people;
  } catch (error) {
    // Sharing is for a team: the desktop edition has no one to share with.
    if (error instanceof ApiError && error.code === "KS3-1014") {
      button.remove();
      mount(status, notice("info", "Sharing is in the server edition."));
      return;
    }
    throw error;
  }
  const to = h(
    "select",
    { "aria-label": "Share with" },
    h("option", { value: "0" }, "Anyone who may see the data"),
    people.map((p) => h("option", { value: String(p.id) }, p.display_name)),
  );
  const days = h("input", { type: "number", min: 0, max: 365, value: "0", "aria-label": "Days until it expires" });
  const note = h("input", { type: "text", "aria-label": "Note", placeholder: "Note (optional)", maxlength: 500 });
  const make = h("button", { type: "submit" }, "Make link");
  const form = h(
    "form",
    { class: "inline-form keep-share" },
    to,
    days,
    h("span", { class: "muted" }, "days (0: never)"),
    note,
    make,
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    make.disabled = true;
    try {
      const made = await post<{ url: string }>("/api/shares", {
        kind: "answer",
        item_id: answerId,
        to_user_id: Number(to.value),
        note: note.value,
        expires_in_days: Number(days.value || 0),
      });
      const link = h("input", {
        type: "text",
        readonly: true,
        class: "share-link",
        value: location.origin + made.url,
        "aria-label": "Link",
      });
      mount(status, notice("ok", "The link is shown only now: ", link));
      link.select();
    } catch (error) {
      make.disabled = false;
      form.after(notice("error", errorText(error)));
    }
  });
  mount(status, form);
}

// The Save, Add to board, Add to brief and Share buttons of an answer that ran.
export function keepBar(answerId: number): HTMLElement {
  const status = h("div", { class: "status-slot" });
  const toBoard = h("button", { type: "button", class: "ghost" }, "Add to board");
  toBoard.addEventListener("click", () =>
    boardForm(answerId, status).catch((e) => mount(status, notice("error", errorText(e)))),
  );
  const toBrief = h("button", { type: "button", class: "ghost" }, "Add to brief");
  toBrief.addEventListener("click", () =>
    briefForm(answerId, status).catch((e) => mount(status, notice("error", errorText(e)))),
  );
  const share = h("button", { type: "button", class: "ghost" }, "Share");
  share.addEventListener("click", () =>
    shareForm(answerId, status, share).catch((e) => mount(status, notice("error", errorText(e)))),
  );
  return h("div", { class: "keep-bar" }, saveButton(answerId, status), toBoard, toBrief, share, status);
}

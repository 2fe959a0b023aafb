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

// The words of a form that keeps the answer in one of several places or in a new one.
interface PlaceWords {
  place: string; // the list's label, such as "Board"
  newName: string; // the new place's name field
  placeholder: string;
  newOption: string;
  className: string;
  open: string; // the link to the place the answer went to
}

// Chooses one of `places` or a new one named in the form; `keep` keeps the answer there (the
// id "new" with the name for a new place) and gives the page of the place it went to.
function placeForm(
  words: PlaceWords,
  places: { id: number; name: string }[],
  keep: (choice: string, name: string) => Promise<string>,
  status: HTMLElement,
): void {
  const choice = h(
    "select",
    { "aria-label": words.place },
    places.map((p) => h("option", { value: String(p.id) }, p.name)),
    h("option", { value: "new" }, words.newOption),
  );
  const name = h("input", {
    type: "text",
    "aria-label": words.newName,
    placeholder: words.placeholder,
    maxlength: 200,
  });
  const showName = () => (name.hidden = choice.value !== "new");
  choice.addEventListener("change", showName);
  showName();
  const add = h("button", { type: "submit" }, "Add");
  const form = h("form", { class: `inline-form ${words.className}` }, choice, name, add);
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    add.disabled = true;
    try {
      const href = await keep(choice.value, name.value);
      mount(status, notice("ok", "Added. ", h("a", { href, "data-link": true }, words.open)));
    } catch (error) {
      add.disabled = false;
      form.after(notice("error", errorText(error)));
    }
  });
  mount(status, form);
}

async function boardForm(answerId: number, status: HTMLElement): Promise<void> {
  const list = await get<{ boards: BoardEntry[]; can_create: boolean }>("/api/boards");
  if (!list.can_create) {
    mount(status, notice("info", "Boards are arranged by power users and administrators."));
    return;
  }
  const words = {
    place: "Board",
    newName: "New board name",
    placeholder: "Board name",
    newOption: "New board…",
    className: "keep-board",
    open: "Open the board",
  };
  const boards = list.boards.filter((b) => b.can_edit);
  placeForm(
    words,
    boards,
    async (choice, name) => {
      let boardId = Number(choice);
      if (choice === "new") {
        boardId = (await post<{ id: number }>("/api/boards", { name, visibility: { min_role: "" } })).id;
      }
      await post(`/api/boards/${boardId}/tiles`, { answer_id: answerId, kind: "chart" });
      return `/boards/${boardId}`;
    },
    status,
  );
}

async function briefForm(answerId: number, status: HTMLElement): Promise<void> {
  const list = await get<{ briefs: BriefEntry[] }>("/api/briefs");
  const words = {
    place: "Brief",
    newName: "New brief title",
    placeholder: "Brief title",
    newOption: "New brief…",
    className: "keep-brief",
    open: "Open the brief",
  };
  placeForm(
    words,
    list.briefs.map((b) => ({ id: b.id, name: b.title })),
    async (choice, title) => {
      if (choice === "new") {
        // A new brief takes the answer as its first finding.
        const made = await post<{ brief: { id: number } }>("/api/briefs", { title, answer_id: answerId });
        return `/briefs/${made.brief.id}`;
      }
      await post(`/api/briefs/${choice}/findings`, { answer_id: answerId });
      return `/briefs/${choice}`;
    },
    status,
  );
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

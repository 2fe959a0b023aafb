// The import wizard (/data/import): files are uploaded into an import, each item (a file or a
// sheet) is read and checked, the person settles what needs a decision, and the decided items
// are added as data sources. An import can be left and opened again from its address.
import { api, errorText, get, post, upload } from "../api";
import { h, mount, notice } from "../dom";
import { formatValue } from "../format";
import { navigate } from "../nav";
import { busy, field } from "./form";
import { count } from "./sources";
import { dataTable, plainCell } from "./table";
import { addChoices, type ItemChoices } from "./wizard-choices";
import { openImports } from "./wizard-open";
import { closerLook } from "./wizard-screen";
import { cells, kAccept, progressBar, type PreviewColumn } from "./upload";

interface AddResult {
  source_id: number;
  source_name: string;
  mode: string;
  rows_loaded: number;
  rows_rejected: number;
  set_aside: number;
  totals_removed: number;
}

interface WizardItem extends ItemChoices {
  id: number;
  file_id: number;
  sheet: string;
  name: string;
  rows: number;
  error?: string;
  added?: AddResult;
}

interface WizardFile {
  id: number;
  name: string;
  sheets: { name: string; rows: number }[];
}

interface Session {
  id: string;
  status: string;
  files: WizardFile[];
  items: WizardItem[];
  replace_source_name?: string;
}

interface Param {
  name: string;
  label: string;
  placeholder?: string;
  help?: string;
  default?: string;
}

interface Option {
  action: string;
  label: string;
  effect?: string;
  recommended: boolean;
  params?: Param[];
}

interface Issue {
  id: string;
  group: string;
  title: string;
  headline: string;
  detail: string;
  examples?: string[];
  options: Option[] | null;
  reason?: string;
  decision: { action: string; by: string } | null;
  tag: string;
  hint?: string;
}

interface ItemView {
  item: WizardItem;
  preview: { rows: number; columns: PreviewColumn[]; first_rows: unknown[]; warnings?: string[] };
  counts: { needs_open: number };
  issues: Issue[];
  row_count: { read: number; set_aside: number; ready: number; totals_removed: number };
  changes: { issue_id: string; undone: boolean }[];
  checks: { ok: boolean; text: string }[];
  ready: boolean;
}

// Who settled an issue, in words.
const kTags: Record<string, string> = {
  you: "Decided by you",
  auto: "Handled automatically",
  needs: "Needs your decision",
  noted: "Noted",
  skip: "Left as it is",
};

type Decide = (body: Record<string, unknown>) => Promise<void>;

// Undo takes a choice back; redo puts back the choice an undo took back.
function stepButton(issue: Issue, decide: Decide, step: "undo" | "redo"): HTMLElement {
  const [label, working] = step === "undo" ? ["Undo this choice", "Undoing…"] : ["Redo the undone choice", "Redoing…"];
  const button = h("button", { type: "button", class: "ghost" }, label);
  button.addEventListener("click", () => busy(button, working, () => decide({ issue: issue.id, [step]: true })));
  return button;
}

// `order`: the ids of the issues that need a decision, in the order the server counts them.
function issueView(issue: Issue, itemPath: string, decide: Decide, redoable: boolean, order: string[]): HTMLElement {
  const options = (issue.options ?? []).map((option) => {
    const inputs = (option.params ?? []).map((param) => {
      const input = h("input", { name: param.name, value: param.default ?? "", placeholder: param.placeholder ?? "" });
      return { param, input, element: field(param.label, input, param.help ?? "") };
    });
    const chosen = issue.decision?.action === option.action;
    const button = h(
      "button",
      { type: "button", class: option.recommended ? "primary" : "", "aria-pressed": String(chosen) },
      option.label,
      option.recommended ? " (recommended)" : "",
    );
    button.addEventListener("click", () =>
      busy(button, "Saving…", () =>
        decide({
          issue: issue.id,
          action: option.action,
          params: Object.fromEntries(inputs.map(({ param, input }) => [param.name, input.value.trim()])),
        }),
      ),
    );
    return h(
      "div",
      { class: "option" },
      inputs.map((i) => i.element),
      button,
      option.effect ? h("span", { class: "muted" }, option.effect) : null,
    );
  });
  return h(
    "li",
    { class: `issue tag-${issue.tag}`, "data-issue": issue.id },
    h(
      "div",
      { class: "issue-head" },
      h("strong", null, issue.title || issue.headline),
      h("span", { class: "chip" }, kTags[issue.tag] ?? issue.tag),
    ),
    issue.detail ? h("p", null, issue.detail) : null,
    issue.examples?.length ? h("p", { class: "muted" }, "For example: ", issue.examples.slice(0, 5).join(", ")) : null,
    issue.hint ? h("p", { class: "hint" }, issue.hint) : null,
    options.length ? h("div", { class: "options" }, options) : null,
    issue.tag === "you" ? stepButton(issue, decide, "undo") : null,
    redoable && issue.tag !== "you" ? stepButton(issue, decide, "redo") : null,
    closerLook(itemPath, issue.id, new Map((issue.options ?? []).map((o) => [o.action, o.label])), order),
  );
}

// Drops an item from the import; the import is drawn again without it.
function leaveOut(base: string, reload: () => void, status: HTMLElement): HTMLElement {
  const button = h("button", { type: "button", class: "ghost" }, "Leave this one out");
  button.addEventListener("click", async () => {
    try {
      await busy(button, "Removing…", () => api("DELETE", base));
      reload();
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  return button;
}

// One item: what was read, the issues and their decisions, and the checks before adding.
async function itemPanel(
  slot: HTMLElement,
  session: string,
  item: WizardItem,
  onChange: () => void,
  reload: () => void,
): Promise<void> {
  const base = `/api/files/sessions/${encodeURIComponent(session)}/items/${item.id}`;
  if (item.error) {
    const status = h("div");
    mount(slot, h("h2", null, item.name), notice("error", item.error), leaveOut(base, reload, status), status);
    return;
  }
  if (item.added) {
    mount(
      slot,
      h("h2", null, item.name),
      notice("ok", `Added as ${item.added.source_name}.`, " ", setAsideLink(item.added)),
    );
    return;
  }
  mount(slot, h("p", { class: "muted" }, `Checking ${item.name}…`));
  let view: ItemView;
  try {
    view = (await get<{ item: ItemView }>(base)).item;
  } catch (error) {
    mount(slot, h("h2", null, item.name), notice("error", errorText(error)));
    return;
  }
  const status = h("div", { "aria-live": "polite" });
  const redrawWith = (next: ItemView) => {
    view = next;
    draw();
    onChange();
  };
  const decide: Decide = async (body) => {
    try {
      redrawWith((await post<{ item: ItemView }>(`${base}/decisions`, body)).item);
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  };
  const name = h("input", { value: view.item.name, maxlength: 200 });
  name.addEventListener("change", async () => {
    try {
      await api("PUT", base, { name: name.value.trim() });
      mount(status, notice("ok", "The name is kept."));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  // Made once, so an open disclosure stays open while decisions redraw the rest.
  const choices = addChoices(base, view.item);
  const draw = () => {
    const { preview, row_count: rows } = view;
    const order = view.issues.filter((issue) => issue.group === "needs").map((issue) => issue.id);
    const redoable = new Set((view.changes ?? []).filter((c) => c.undone).map((c) => c.issue_id));
    const allRecommended = h("button", { type: "button" }, "Use every recommended choice");
    allRecommended.addEventListener("click", () =>
      busy(allRecommended, "Saving…", () => decide({ all_recommended: true })),
    );
    mount(
      slot,
      h("h2", null, view.item.name),
      field("Name", name, "How people will see this data."),
      choices,
      h(
        "p",
        { class: "item-counts" },
        [
          count(rows.read, "row read", "rows read"),
          count(rows.ready, "row ready", "rows ready"),
          rows.set_aside ? count(rows.set_aside, "row set aside", "rows set aside") : "",
          rows.totals_removed ? count(rows.totals_removed, "total row removed", "total rows removed") : "",
        ]
          .filter(Boolean)
          .join(" · "),
      ),
      (preview.warnings ?? []).map((w) => notice("info", w)),
      dataTable(
        "First rows",
        preview.columns.map((c) => ({ label: [c.name, h("small", null, c.kind)], title: c.note ?? c.original })),
        preview.first_rows.slice(0, 10).map((row) => cells(row, preview.columns).map(plainCell)),
      ),
      view.issues.length
        ? h(
            "section",
            { class: "stack" },
            h(
              "h3",
              null,
              view.counts.needs_open ? `${formatValue(view.counts.needs_open)} to decide` : "What was found",
            ),
            view.counts.needs_open ? allRecommended : null,
            h(
              "ul",
              { class: "issues" },
              view.issues.map((issue) => issueView(issue, base, decide, redoable.has(issue.id), order)),
            ),
          )
        : notice("ok", "Nothing in this file needs a decision."),
      h(
        "ul",
        { class: "checks" },
        view.checks.map((c) => h("li", { class: c.ok ? "check-ok" : "check-fail" }, c.ok ? "✓ " : "✗ ", c.text)),
      ),
      status,
      leaveOut(base, reload, status),
    );
  };
  draw();
}

// The rows an add set aside, as a file to download, for a result that set any aside.
function setAsideLink(result: AddResult): HTMLElement | null {
  if (!result.set_aside) return null;
  return h(
    "a",
    { href: `/api/files/sources/${result.source_id}/set-aside`, download: "", class: "set-aside" },
    "Download the rows set aside",
  );
}

function resultNotice(result: AddResult): HTMLElement {
  return notice("ok", resultLine(result), " ", setAsideLink(result));
}

function resultLine(result: AddResult): string {
  const verb: Record<string, string> = { append: " appended", replace: " now in place of the old file" };
  const parts = [count(result.rows_loaded, "row", "rows") + (verb[result.mode] ?? " added")];
  if (result.set_aside) parts.push(`${count(result.set_aside, "row", "rows")} set aside`);
  if (result.rows_rejected) parts.push(`${count(result.rows_rejected, "row", "rows")} refused`);
  return `${result.source_name}: ${parts.join(", ")}.`;
}

// The sheets of the import's workbooks that are not items yet, each with a button that adds it.
function otherSheets(session: Session, reload: () => void, status: HTMLElement): HTMLElement | null {
  const taken = new Set(session.items.map((item) => `${item.file_id}\u0000${item.sheet}`));
  const buttons = (session.files ?? []).flatMap((file) =>
    file.sheets
      .filter((sheet) => !taken.has(`${file.id}\u0000${sheet.name}`))
      .map((sheet) => {
        const button = h("button", { type: "button" }, `Add the sheet ${sheet.name} of ${file.name}`);
        button.addEventListener("click", async () => {
          try {
            await busy(button, "Adding the sheet…", () =>
              post(`/api/files/sessions/${encodeURIComponent(session.id)}/items`, {
                file_id: file.id,
                sheet: sheet.name,
              }),
            );
            reload();
          } catch (error) {
            mount(status, notice("error", errorText(error)));
          }
        });
        return button;
      }),
  );
  if (!buttons.length) return null;
  return h(
    "section",
    { class: "stack other-sheets" },
    h("h3", null, "Other sheets"),
    h("div", { class: "actions" }, buttons),
  );
}

async function sessionView(root: Element, id: string): Promise<void> {
  const body = h("div", { class: "stack" }, h("p", { class: "muted" }, "Loading the import…"));
  mount(root, h("main", { class: "page" }, h("h1", null, "Import data"), body));
  let session: Session;
  try {
    session = (await get<{ session: Session }>(`/api/files/sessions/${encodeURIComponent(id)}`)).session;
  } catch (error) {
    mount(
      body,
      notice("error", errorText(error)),
      h("a", { href: "/data/import", "data-link": true }, "Start a new import"),
    );
    return;
  }
  const status = h("div", { "aria-live": "polite" });
  const add = h("button", { type: "button", class: "primary" }, "Add to your data");
  const cancel = h("button", { type: "button", class: "ghost" }, "Cancel this import");
  add.addEventListener("click", async () => {
    try {
      const reply = await busy(add, "Adding…", () =>
        post<{ session: Session; added: AddResult[] }>(`/api/files/sessions/${encodeURIComponent(id)}/add`, {
          items: [],
        }),
      );
      mount(
        body,
        h("h2", null, "Ready"),
        reply.added.map(resultNotice),
        h(
          "div",
          { class: "actions" },
          h("a", { href: "/", "data-link": true, class: "button primary" }, "Ask a question"),
          h("a", { href: "/data", "data-link": true, class: "button" }, "See your data"),
        ),
      );
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  cancel.addEventListener("click", async () => {
    try {
      await busy(cancel, "Cancelling…", () => api("DELETE", `/api/files/sessions/${encodeURIComponent(id)}`));
      navigate("/data");
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  const open = session.items.filter((item) => !item.added && !item.error);
  add.hidden = open.length === 0;
  mount(
    body,
    session.replace_source_name
      ? notice("info", `This import replaces the file of ${session.replace_source_name}.`)
      : null,
    session.items.map((item) => {
      const slot = h("section", { class: "import-item stack", "data-item": item.id });
      void itemPanel(
        slot,
        id,
        item,
        () => mount(status),
        () => void sessionView(root, id),
      );
      return slot;
    }),
    otherSheets(session, () => void sessionView(root, id), status),
    status,
    h("div", { class: "actions" }, add, cancel),
  );
}

function uploadStep(root: Element): void {
  const input = h("input", {
    type: "file",
    accept: kAccept,
    multiple: true,
    id: "import-input",
    class: "visually-hidden",
  });
  const status = h("div", { class: "status-slot" });
  const drop = h(
    "label",
    { class: "drop", for: "import-input", tabindex: 0 },
    h("strong", null, "Choose files"),
    " or drop them here",
    h("p", { class: "muted" }, "CSV, text, Excel (XLSX or XLS) or Parquet; each file is checked before it is added."),
  );
  const send = async (files: File[]) => {
    if (!files.length) return;
    const form = new FormData();
    for (const file of files) form.append("file", file, file.name);
    const bar = progressBar("Uploading");
    mount(status, bar.element);
    try {
      const { session } = await upload<{ session: Session }>("/api/files/sessions", form, bar.set);
      navigate(`/data/import/${encodeURIComponent(session.id)}`);
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  };
  input.addEventListener("change", () => void send([...(input.files ?? [])]));
  drop.addEventListener("keydown", (event) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      input.click();
    }
  });
  drop.addEventListener("dragover", (event) => event.preventDefault());
  drop.addEventListener("drop", (event) => {
    event.preventDefault();
    void send([...(event.dataTransfer?.files ?? [])]);
  });
  const unfinished = h("div");
  mount(root, h("main", { class: "page narrow" }, h("h1", null, "Import data"), input, drop, status, unfinished));
  void openImports(unfinished);
}

export function wizardView(root: Element, sessionId: string): void {
  if (sessionId) void sessionView(root, sessionId);
  else uploadStep(root);
}

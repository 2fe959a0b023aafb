// Data sources for administrators (GET /api/admin/sources): every source, switched off ones
// included, with its state and who can see it. Each can be tested, switched on or off, shown
// to another least role, and deleted after seeing what depends on it; a file's source can get
// a new file through the import wizard, and its last replace or append can be undone.
import { api, errorText, get, post, upload } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { navigate } from "../nav";
import { formatValue } from "../format";
import { reportView, type TestReport } from "./connect";
import { busy } from "./form";
import { count, kStatusLabels } from "./sources";
import { kAccept, progressBar } from "./upload";

interface AdminSource {
  id: number;
  name: string;
  plugin: string;
  plugin_name: string;
  enabled: boolean;
  visibility: { min_role: string; groups: number[] };
  visible_to: string;
  schedule: string;
  status: string;
  status_detail: string;
  checked_at: string | null;
  contents: { server: string; tables: number; columns: number; rows: number } | null;
}

// What a source's deletion takes with it, in the order people think of it.
const kUsage: [string, string][] = [
  ["questions", "Questions asked"],
  ["saved_answers", "Saved answers"],
  ["board_tiles", "Board tiles"],
  ["brief_cards", "Brief cards"],
  ["verified", "Verified answers"],
  ["corrections", "Corrections waiting for review"],
  ["columns", "Described columns"],
  ["rules", "Dictionary rules"],
  ["measures", "Measures"],
  ["saved_views", "Saved views"],
];

const kRoles: [string, string][] = [
  ["user", "Everyone"],
  ["power_user", "Power users and admins"],
  ["admin", "Admins only"],
];

// The things that would go with the source, or none.
export function usageLines(usage: Record<string, number>): string[] {
  return kUsage.filter(([key]) => (usage[key] ?? 0) > 0).map(([key, label]) => `${label}: ${formatValue(usage[key])}`);
}

function contents(source: AdminSource): string {
  if (!source.contents) return "Not read yet";
  const { tables, columns, rows } = source.contents;
  return [count(tables, "table", "tables"), count(columns, "column", "columns"), count(rows, "row", "rows")].join(
    " · ",
  );
}

// Draws the list again, with a note on what was just done above it.
type Redraw = (note?: HTMLElement) => void;

// A new file for a source loaded from a file (checked in the import wizard), and the undo of
// its last replace or append.
function fileSourceActions(source: AdminSource, status: HTMLElement, redraw: Redraw): HTMLElement[] {
  const input = h("input", {
    type: "file",
    accept: kAccept,
    class: "visually-hidden",
    id: `replace-${source.id}`,
    "aria-label": `New file for ${source.name}`,
  });
  input.addEventListener("change", async () => {
    const file = input.files?.[0];
    if (!file) return;
    const form = new FormData();
    form.append("file", file, file.name);
    const bar = progressBar("Uploading");
    mount(status, bar.element);
    try {
      const { session } = await upload<{ session: { id: string } }>(
        `/api/files/sources/${source.id}/replace`,
        form,
        bar.set,
      );
      navigate(`/data/import/${encodeURIComponent(session.id)}`);
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  const replace = h("label", { class: "button", for: input.id, tabindex: 0 }, "New file…");
  replace.addEventListener("keydown", (event) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      input.click();
    }
  });
  const undo = h("button", { type: "button" }, "Undo last load");
  undo.addEventListener("click", async () => {
    try {
      const { undone } = await busy(undo, "Undoing…", () =>
        post<{ undone: string }>(`/api/files/sources/${source.id}/undo`),
      );
      redraw(
        notice(
          "ok",
          `${source.name}: ${undone === "append" ? "the last append was undone" : "the previous file is back"}.`,
        ),
      );
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  return [input, replace, undo];
}

function sourceRow(source: AdminSource, context: Context, redraw: Redraw): HTMLElement {
  const status = h("div", { class: "source-status", "aria-live": "polite" });
  const save = async (button: HTMLButtonElement, body: Record<string, unknown>, done: string) => {
    try {
      await busy(button, "Saving…", () => api("PUT", `/api/admin/sources/${source.id}`, body));
      redraw(notice("ok", done));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  };

  const test = h("button", { type: "button" }, "Test");
  test.addEventListener("click", async () => {
    try {
      const { report } = await busy(test, "Testing…", () =>
        post<{ report: TestReport }>(`/api/admin/sources/${source.id}/test`),
      );
      mount(status, reportView(report));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });

  const toggle = h("button", { type: "button" }, source.enabled ? "Switch off" : "Switch on");
  toggle.addEventListener("click", () =>
    save(toggle, { enabled: !source.enabled }, `${source.name} is ${source.enabled ? "switched off" : "switched on"}.`),
  );

  // The desktop edition has one person: there is nobody to share with.
  let visibility: HTMLElement | null = null;
  if (context.me.edition !== "desktop") {
    const role = h(
      "select",
      { "aria-label": `Who can see ${source.name}` },
      kRoles.map(([value, label]) =>
        h("option", { value, selected: value === (source.visibility.min_role || "admin") }, label),
      ),
    );
    const apply = h("button", { type: "button" }, "Apply");
    apply.addEventListener("click", () =>
      save(
        apply,
        { visibility: { min_role: role.value, groups: source.visibility.groups ?? [] } },
        `Who can see ${source.name} was changed.`,
      ),
    );
    visibility = h("div", { class: "inline-field" }, role, apply);
  }

  const remove = h("button", { type: "button", class: "danger" }, "Delete…");
  remove.addEventListener("click", async () => {
    let usage: Record<string, number>;
    try {
      usage = (
        await busy(remove, "Checking…", () =>
          get<{ usage: Record<string, number> }>(`/api/admin/sources/${source.id}/usage`),
        )
      ).usage;
    } catch (error) {
      mount(status, notice("error", errorText(error)));
      return;
    }
    const lines = usageLines(usage);
    const confirm = h("button", { type: "button", class: "danger" }, `Delete ${source.name}`);
    const cancel = h("button", { type: "button", class: "ghost" }, "Keep it");
    cancel.addEventListener("click", () => mount(status));
    confirm.addEventListener("click", async () => {
      try {
        await busy(confirm, "Deleting…", () => api("DELETE", `/api/admin/sources/${source.id}`));
        redraw(notice("ok", `${source.name} was deleted.`));
      } catch (error) {
        mount(status, notice("error", errorText(error)));
      }
    });
    mount(
      status,
      h(
        "div",
        { class: "confirm", role: "alertdialog", "aria-label": `Delete ${source.name}` },
        h(
          "p",
          null,
          lines.length ? `Deleting ${source.name} also removes:` : `Nothing else depends on ${source.name}.`,
        ),
        lines.length
          ? h(
              "ul",
              null,
              lines.map((line) => h("li", null, line)),
            )
          : null,
        h("div", { class: "actions" }, confirm, cancel),
      ),
    );
    confirm.focus();
  });

  const fileActions = source.plugin === "files" ? fileSourceActions(source, status, redraw) : null;

  return h(
    "li",
    { class: "admin-source", "data-source-id": source.id },
    h(
      "div",
      { class: "admin-source-head" },
      h("strong", null, source.name),
      h("span", { class: "muted" }, source.plugin_name || source.plugin),
      h("span", { class: `status status-${source.status}` }, kStatusLabels[source.status] ?? source.status),
    ),
    h(
      "dl",
      { class: "facts" },
      h("dt", null, "Holds"),
      h("dd", null, contents(source)),
      h("dt", null, "Seen by"),
      h("dd", null, source.visible_to),
      source.status === "failing" && source.status_detail
        ? [h("dt", null, "Last problem"), h("dd", null, source.status_detail)]
        : null,
    ),
    h("div", { class: "actions" }, test, toggle, visibility, fileActions, remove),
    status,
  );
}

export async function adminSourcesView(root: Element, context: Context): Promise<void> {
  const body = h("div", null, h("p", { class: "muted" }, "Loading…"));
  mount(
    root,
    h(
      "main",
      { class: "page" },
      h(
        "div",
        { class: "page-head" },
        h("h1", null, "Data sources"),
        h(
          "div",
          { class: "actions" },
          h("a", { href: "/data/connect", "data-link": true, class: "button" }, "Connect a database"),
          h("a", { href: "/data/add", "data-link": true, class: "button primary" }, "Add a file"),
        ),
      ),
      body,
    ),
  );
  const redraw = async (note?: HTMLElement) => {
    try {
      const { sources } = await get<{ sources: AdminSource[] }>("/api/admin/sources");
      mount(
        body,
        note ?? null,
        sources.length
          ? h(
              "ul",
              { class: "admin-sources" },
              sources.map((s) => sourceRow(s, context, (next) => void redraw(next))),
            )
          : notice("info", "No data sources yet."),
      );
    } catch (error) {
      mount(body, notice("error", errorText(error)));
    }
  };
  await redraw();
}

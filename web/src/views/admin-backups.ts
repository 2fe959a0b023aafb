// Backups for administrators (GET /api/admin/backups): the schedule's state and the last failure,
// the newest ten backups ("Show all" for every one), a backup taken at once, and the restore
// copies a restore left behind. The desktop also sets the schedule here and downloads, deletes
// and restores backups; on a server the Manager does those, which the page says instead.
import { api, errorText, get, post } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { busy, field } from "./form";
import { showRestoring, takeRestoreNote } from "./restoring";

interface Counts {
  users: number;
  sources: number;
  datasets: number;
  dataset_rows: number;
}

interface Backup {
  name: string;
  path: string;
  created_at: string;
  reason: string;
  version: string;
  bytes: number;
  counts: Counts;
  damaged?: boolean;
}

interface RestoreCopy {
  name: string;
  path: string;
  created_at: string;
  bytes: number;
}

interface BackupList {
  every_hours: number;
  keep: number;
  dir: string;
  running: boolean;
  last: Backup | null;
  next_at?: string;
  last_error?: string;
  last_error_at?: string;
  backups: Backup[];
  restore_copies: RestoreCopy[];
  in_manager: boolean;
  can_restore: boolean;
}

const kMaxHours = 720;
const kMaxKeep = 100;
const kNoTime = "0001-01-01T00:00:00Z";

// Shows a new list, with a note on what was just done above it.
type Show = (list: BackupList, note?: HTMLElement) => void;

interface Page {
  desktop: boolean;
  all: boolean;
  show: Show;
  reload: (note?: HTMLElement) => Promise<void>;
}

function when(time: string | undefined): string {
  return !time || time === kNoTime ? "unknown" : new Date(time).toLocaleString();
}

function size(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  const units = ["KB", "MB", "GB", "TB"];
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit++;
  }
  return `${value.toFixed(1)} ${units[unit]}`;
}

function count(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

function holds(counts: Counts): string {
  return [
    count(counts.users, "person", "people"),
    count(counts.sources, "source", "sources"),
    count(counts.datasets, "file", "files"),
  ].join(", ");
}

// Runs a request and shows the fresh list; a failure is shown in `status`.
async function act(button: HTMLButtonElement, status: HTMLElement, work: () => Promise<void>) {
  try {
    await busy(button, "Working…", work);
  } catch (error) {
    mount(status, notice("error", errorText(error)));
  }
}

function scheduleState(list: BackupList): HTMLElement {
  const every =
    list.every_hours > 0
      ? `Automatic backups every ${list.every_hours} hour${list.every_hours === 1 ? "" : "s"}, keeping the newest ${list.keep}.`
      : `Automatic backups are off; the newest ${list.keep} are kept.`;
  return h(
    "div",
    { class: "stack backup-state" },
    h("p", null, every),
    list.next_at ? h("p", { class: "muted" }, `Next automatic backup: ${when(list.next_at)}`) : null,
    list.running ? h("p", { class: "muted" }, "A backup is being taken now.") : null,
    list.last_error
      ? notice("error", `The last backup failed (${when(list.last_error_at)}): ${list.last_error}`)
      : null,
    h("p", { class: "muted" }, `Folder: ${list.dir}`),
  );
}

function restoreForm(backup: Backup, status: HTMLElement): HTMLElement {
  const typed = h("input", { type: "text", autocomplete: "off", "aria-label": `Type ${backup.name} to restore it` });
  const go = h("button", { type: "button", class: "danger", disabled: true }, "Restore");
  typed.addEventListener("input", () => {
    go.disabled = typed.value !== backup.name;
  });
  go.addEventListener("click", () =>
    act(go, status, async () => {
      const started = await post<{ resume?: string }>(`/api/admin/backups/${encodeURIComponent(backup.name)}/restore`, {
        confirm: backup.name,
      });
      if (started.resume) {
        showRestoring(document.querySelector<HTMLElement>("main") ?? status, backup.name, started.resume);
        return;
      }
      mount(
        status,
        notice("info", "The restore has started: the app stops, puts this backup in place and starts again."),
      );
    }),
  );
  return h(
    "details",
    { class: "restore" },
    h("summary", null, "Restore…"),
    h("p", { class: "muted" }, "Type the backup's name to restore it. The current data is kept as a restore copy."),
    typed,
    go,
  );
}

function backupRow(backup: Backup, newest: boolean, page: Page, status: HTMLElement): HTMLElement {
  const actions: HTMLElement[] = [];
  if (page.desktop) {
    actions.push(
      h(
        "a",
        {
          class: "button",
          download: "",
          href: `/api/admin/backups/${encodeURIComponent(backup.name)}/download`,
          title: "The zip holds the key that opens every stored password: keep it as safe as the data folder.",
        },
        "Download",
      ),
    );
    if (!newest) {
      const remove = h("button", { type: "button", class: "danger" }, "Delete");
      remove.addEventListener("click", () =>
        act(remove, status, async () => {
          await api("DELETE", `/api/admin/backups/${encodeURIComponent(backup.name)}`);
          await page.reload(notice("ok", `${backup.name} was deleted.`));
        }),
      );
      actions.push(remove);
    }
    if (!backup.damaged) actions.push(restoreForm(backup, status));
  }
  return h(
    "tr",
    { "data-backup": backup.name },
    h("td", null, backup.name, backup.damaged ? h("span", { class: "badge" }, "Incomplete") : null),
    h("td", null, when(backup.created_at)),
    h("td", { class: "reason" }, backup.reason || "?"),
    h("td", null, size(backup.bytes)),
    h("td", null, holds(backup.counts)),
    page.desktop ? h("td", { class: "actions" }, actions) : null,
  );
}

function backupTable(list: BackupList, page: Page, status: HTMLElement): HTMLElement {
  if (!list.backups.length) return notice("info", "No backup has been taken yet.");
  const headings = ["Backup", "Taken", "Why", "Size", "Holds"];
  if (page.desktop) headings.push("");
  return h(
    "div",
    { class: "table-wrap" },
    h(
      "table",
      { class: "admin-table backups" },
      h(
        "thead",
        null,
        h(
          "tr",
          null,
          headings.map((label) => h("th", { scope: "col" }, label)),
        ),
      ),
      h(
        "tbody",
        null,
        list.backups.map((backup, index) => backupRow(backup, index === 0, page, status)),
      ),
    ),
  );
}

// Where download, deletion and restore happen on a server.
function serverNote(list: BackupList): HTMLElement {
  return list.in_manager
    ? notice(
        "info",
        "On a server the Manager keeps the backups: download, delete and restore them on the Manager's Backups page, and set the schedule in the Manager's Settings.",
      )
    : notice(
        "info",
        'On a server, download, delete and restore backups in the Manager. Without the Manager, stop the app and restore by hand as the "restore" instruction in the backup\'s manifest.json says.',
      );
}

function restoreCopies(list: BackupList, page: Page): HTMLElement | null {
  if (!list.restore_copies.length) return null;
  const status = h("div", { class: "status-slot", "aria-live": "polite" });
  const rows = list.restore_copies.map((copy) => {
    const remove = h("button", { type: "button", class: "danger" }, "Delete");
    remove.addEventListener("click", () =>
      act(remove, status, async () => {
        await api("DELETE", `/api/admin/restore-copies/${encodeURIComponent(copy.name)}`);
        await page.reload(notice("ok", `${copy.name} was deleted.`));
      }),
    );
    return h(
      "tr",
      { "data-restore-copy": copy.name },
      h("td", null, copy.name),
      h("td", null, when(copy.created_at)),
      h("td", null, size(copy.bytes)),
      h("td", null, remove),
    );
  });
  return h(
    "section",
    { class: "panel restore-copies" },
    h("h2", null, "Restore copies"),
    h("p", { class: "muted" }, "What a restore moved aside. Old ones are deleted after each backup."),
    status,
    h(
      "table",
      { class: "admin-table" },
      h(
        "thead",
        null,
        h(
          "tr",
          null,
          ["Copy", "Made", "Size", ""].map((label) => h("th", { scope: "col" }, label)),
        ),
      ),
      h("tbody", null, rows),
    ),
  );
}

function scheduleForm(list: BackupList, page: Page): HTMLElement {
  const hours = h("input", { type: "number", min: 0, max: kMaxHours, step: 1, value: list.every_hours });
  const keep = h("input", { type: "number", min: 1, max: kMaxKeep, step: 1, value: list.keep });
  const status = h("div", { class: "status-slot" });
  const save = h("button", { type: "submit", class: "primary" }, "Save");
  const form = h(
    "form",
    { class: "stack panel backup-schedule", novalidate: true },
    h("h2", null, "Schedule"),
    field("Every (hours)", hours, `0 switches automatic backups off; at most ${kMaxHours}.`),
    field("Keep", keep, `How many backups to keep, 1 to ${kMaxKeep}.`),
    status,
    h("div", { class: "actions" }, save),
  );
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    void act(save, status, async () => {
      const saved = await api<BackupList>("PUT", `/api/admin/backups/schedule${page.all ? "?all=1" : ""}`, {
        hours: Number(hours.value),
        keep: Number(keep.value),
      });
      page.show(saved, notice("ok", "The schedule was saved."));
    });
  });
  return form;
}

export async function adminBackupsView(root: Element, context: Context): Promise<void> {
  const body = h("div", null, h("p", { class: "muted" }, "Loading…"));
  mount(root, h("main", { class: "page" }, h("h1", null, "Backups"), body));
  const page: Page = {
    desktop: context.me.edition !== "server",
    all: false,
    show: () => undefined,
    reload: async () => undefined,
  };
  page.reload = async (note) => {
    page.show(await get<BackupList>(`/api/admin/backups${page.all ? "?all=1" : ""}`), note);
  };
  page.show = (list, note) => {
    const status = h("div", { class: "status-slot", "aria-live": "polite" });
    const now = h("button", { type: "button", class: "primary" }, "Back up now");
    now.addEventListener("click", () =>
      act(now, status, async () => {
        const made = await post<{ backup: Backup }>("/api/admin/backups");
        await page.reload(notice("ok", `${made.backup.name} was written.`));
      }),
    );
    const showAll =
      !page.all && list.backups.length >= 10 ? h("button", { type: "button", class: "ghost" }, "Show all") : null;
    showAll?.addEventListener("click", () =>
      act(showAll, status, async () => {
        page.all = true;
        await page.reload();
      }),
    );
    const restored = takeRestoreNote();
    mount(
      body,
      restored
        ? notice(
            restored.failure ? "error" : "ok",
            restored.failure || `${restored.backup} was restored. What was there before is kept as ${restored.before}.`,
          )
        : null,
      note ?? null,
      h(
        "section",
        { class: "panel" },
        scheduleState(list),
        h("div", { class: "actions" }, now),
        status,
        page.desktop
          ? notice(
              "info",
              "A downloaded zip holds the key that opens every stored password: keep it as safe as the data folder.",
            )
          : serverNote(list),
        backupTable(list, page, status),
        showAll,
      ),
      page.desktop ? scheduleForm(list, page) : null,
      restoreCopies(list, page),
    );
  };
  try {
    await page.reload();
  } catch (error) {
    mount(body, notice("error", errorText(error)));
  }
}

// The activity record as a whole, for those who may see it: the overview's figures, the checks
// of the hash chain and of a zip sent back, the signed zips to download, and (administrators) how
// long the record is kept.
import { api, errorText, get, upload } from "../api";
import type { Context } from "../context";
import { h, mount, notice, type Child } from "../dom";
import { fill, query, table, when } from "./activity-shared";
import { busy, field } from "./form";

interface Counted {
  name: string;
  count: number;
}

// A question asked more than once, with its source.
interface Asked {
  question: string;
  source: string;
  count: number;
}

interface Overview {
  days: number;
  questions: number;
  answered_by: Record<string, number>;
  questions_with_ai: number;
  ai: { calls: number; cloud: number; local: number; failed: number; request_bytes: number };
  hosts: { host: string; provider: string; cloud: boolean; calls: number; request_bytes: number }[];
  values_checked: number;
  values_found: number;
  flags_open: number;
  model: { provider: string; label: string; cloud: boolean };
  usage: {
    often: Asked[];
    unanswered: Asked[];
    people: Counted[];
    sources: Counted[];
  };
  data_sources: { name: string; plugin: string; host: string }[];
  worked_out: string;
}

interface ZipItem {
  name: string;
  bytes: number;
  at: string;
}

interface Settings {
  keep_days: number;
  ai_text_days: number;
  zip_before_remove: boolean;
  schedule: string;
  keep_zip_months: number;
  folder: string;
  key_fingerprint: string;
}

function bytes(n: number): string {
  if (n < 1024) return `${n} bytes`;
  if (n < 1024 * 1024) return `${(n / 1024).toFixed(1)} KB`;
  return `${(n / 1024 / 1024).toFixed(1)} MB`;
}

function facts(pairs: [string, Child][]): HTMLElement {
  return h(
    "dl",
    { class: "facts" },
    pairs.map(([term, value]) => [h("dt", null, term), h("dd", null, value)]),
  );
}

function countList(title: string, items: { name: string; count: number }[]): HTMLElement {
  return h(
    "section",
    { class: "panel" },
    h("h3", null, title),
    items.length
      ? h(
          "ul",
          null,
          items.map((item) => h("li", null, `${item.name}: ${item.count}`)),
        )
      : h("p", { class: "muted" }, "None."),
  );
}

function asked(group: Asked): Counted {
  return { name: group.source ? `${group.question} (${group.source})` : group.question, count: group.count };
}

function overviewFigures(o: Overview): Child {
  const answered = Object.entries(o.answered_by).map(([name, count]) => ({ name: name || "not recorded", count }));
  const model = o.model.provider === "none" ? "None" : `${o.model.label || o.model.provider}`;
  return [
    facts([
      ["Questions", String(o.questions)],
      ["With AI requests", String(o.questions_with_ai)],
      ["AI requests", `${o.ai.calls} (${o.ai.cloud} to the cloud, ${o.ai.local} local, ${o.ai.failed} failed)`],
      ["Sent to AI models", bytes(o.ai.request_bytes)],
      ["Results checked for personal values", `${o.values_checked} (found in ${o.values_found})`],
      ["Open privacy flags", String(o.flags_open)],
      ["AI model", `${model}${o.model.cloud ? " (cloud)" : ""}`],
      ["Worked out", when(o.worked_out)],
    ]),
    h(
      "div",
      { class: "overview-lists" },
      countList("Answered by", answered),
      countList("People", o.usage.people),
      countList("Sources", o.usage.sources),
      countList("Asked often", o.usage.often.map(asked)),
      countList("Not answered", o.usage.unanswered.map(asked)),
    ),
    h("h3", null, "AI hosts"),
    o.hosts.length
      ? table(
          ["Host", "Provider", "Where", "Requests", "Sent"],
          o.hosts.map((host) =>
            h(
              "tr",
              null,
              h("td", null, host.host),
              h("td", null, host.provider),
              h("td", null, host.cloud ? "Cloud" : "Local"),
              h("td", null, String(host.calls)),
              h("td", null, bytes(host.request_bytes)),
            ),
          ),
          "activity-hosts",
        )
      : h("p", { class: "muted" }, "No AI requests in this time."),
    h("h3", null, "Data sources reached"),
    o.data_sources.length
      ? table(
          ["Name", "Kind", "Host"],
          o.data_sources.map((s) =>
            h("tr", null, h("td", null, s.name), h("td", null, s.plugin), h("td", null, s.host)),
          ),
          "activity-sources",
        )
      : h("p", { class: "muted" }, "None."),
  ];
}

export function overviewView(slot: HTMLElement): Promise<void> {
  const days = h(
    "select",
    null,
    [7, 30, 90, 365].map((n) => h("option", { value: n, selected: n === 30 }, `Last ${n} days`)),
  );
  const body = h("div", { "aria-live": "polite" });
  const show = () => fill(body, () => get<Overview>(`/api/activity/overview?days=${days.value}`), overviewFigures);
  days.addEventListener("change", () => void show());
  mount(slot, h("div", { class: "inline-field" }, field("Time", days)), body);
  return show();
}

function checkResult(result: Record<string, unknown>): HTMLElement {
  const problems = (result.problems as string[] | undefined) ?? [];
  const pairs: [string, Child][] = [];
  for (const [key, label] of [
    ["signature", "Signature"],
    ["chain", "Chain"],
    ["entries", "Entries"],
    ["from", "From"],
    ["to", "To"],
    ["made_by", "Made by"],
  ])
    if (result[key] !== undefined && result[key] !== "") pairs.push([label, String(result[key])]);
  return notice(
    result.ok ? "ok" : "error",
    h("p", null, result.ok ? "The zip checks out." : "The zip does not check out."),
    facts(pairs),
    problems.length
      ? h(
          "ul",
          null,
          problems.map((p) => h("li", null, p)),
        )
      : null,
  );
}

function chainSection(): HTMLElement {
  const status = h("div", { class: "status-slot", "aria-live": "polite" });
  const run = (full: boolean) => async (event: Event) => {
    const button = event.currentTarget as HTMLButtonElement;
    try {
      const check = await busy(button, "Checking…", () =>
        get<Record<string, unknown>>(`/api/activity/chain${full ? "?full=1" : ""}`),
      );
      const text = check.ok
        ? `The chain is whole: ${check.checked} of ${check.entries} entries checked${check.full ? " in full" : ""}.`
        : `The chain is broken at entry ${check.broken_at}.`;
      mount(status, notice(check.ok ? "ok" : "error", text));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  };
  const quick = h("button", { type: "button", onclick: run(false) }, "Check the chain");
  const full = h("button", { type: "button", onclick: run(true) }, "Check in full");
  return h(
    "section",
    { class: "panel" },
    h("h2", null, "The record's hash chain"),
    h("p", { class: "muted" }, "Each entry carries the hash of the one before; a changed entry breaks the chain."),
    h("div", { class: "actions" }, quick, full),
    status,
  );
}

function verifySection(): HTMLElement {
  const file = h("input", { type: "file", accept: ".zip,application/zip" });
  const submit = h("button", { type: "submit", class: "primary" }, "Check the zip");
  const status = h("div", { class: "status-slot", "aria-live": "polite" });
  const form = h(
    "form",
    { class: "stack panel", novalidate: true },
    h("h2", null, "A zip sent back"),
    field("Zip file", file, "An activity zip downloaded from here; its signature, files and chain are checked."),
    h("div", { class: "actions" }, submit),
    status,
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const chosen = file.files?.[0];
    if (!chosen) return mount(status, notice("error", "Choose a zip file first."));
    try {
      const result = await busy(submit, "Checking…", () =>
        upload<Record<string, unknown>>("/api/activity/verify", chosen, () => undefined),
      );
      mount(status, checkResult(result));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  return form;
}

export async function checkView(slot: HTMLElement): Promise<void> {
  mount(slot, chainSection(), verifySection());
}

function isoDay(date: Date): string {
  return date.toISOString().slice(0, 10);
}

function zipList(zips: ZipItem[]): Child {
  if (!zips.length) return h("p", { class: "muted" }, "No monthly zips yet.");
  return table(
    ["Zip", "Size", "Made"],
    zips.map((zip) =>
      h(
        "tr",
        null,
        h(
          "td",
          null,
          h("a", { href: `/api/activity/backups/${encodeURIComponent(zip.name)}`, download: "" }, zip.name),
        ),
        h("td", null, bytes(zip.bytes)),
        h("td", null, when(zip.at)),
      ),
    ),
    "activity-zips",
  );
}

export async function archivesView(slot: HTMLElement): Promise<void> {
  const today = new Date();
  const from = h("input", { type: "date", value: isoDay(new Date(today.getTime() - 29 * 86400000)) });
  const to = h("input", { type: "date", value: isoDay(today) });
  const download = h("a", { class: "button primary", download: "" }, "Download the zip");
  const aim = () => download.setAttribute("href", `/api/activity/export${query({ from: from.value, to: to.value })}`);
  from.addEventListener("change", aim);
  to.addEventListener("change", aim);
  aim();
  const list = h("div", null);
  mount(
    slot,
    h(
      "section",
      { class: "panel stack" },
      h("h2", null, "Export"),
      h("p", { class: "muted" }, "A signed zip of the record between two dates, both included."),
      h("div", { class: "audit-filter" }, field("From", from), field("To", to), download),
    ),
    h("section", { class: "panel" }, h("h2", null, "Monthly zips"), list),
  );
  await fill(
    list,
    () => get<{ backups: ZipItem[]; folder: string }>("/api/activity/backups"),
    (reply) => [zipList(reply.backups), h("p", { class: "muted" }, "Kept in ", h("code", null, reply.folder))],
  );
}

function settingsForm(settings: Settings, show: (s: Settings, note: HTMLElement) => void): HTMLElement {
  const number = (value: number, min: number, max: number) => h("input", { type: "number", min, max, step: 1, value });
  const keepDays = number(settings.keep_days, 30, 3650);
  const aiDays = number(settings.ai_text_days, 7, 3650);
  const keepZips = number(settings.keep_zip_months, 0, 120);
  const schedule = h(
    "select",
    null,
    h("option", { value: "monthly", selected: settings.schedule === "monthly" }, "Monthly"),
    h("option", { value: "off", selected: settings.schedule === "off" }, "Off"),
  );
  const zipFirst = h("input", { type: "checkbox", checked: settings.zip_before_remove });
  const status = h("div", { class: "status-slot" });
  const save = h("button", { type: "submit", class: "primary" }, "Save");
  const form = h(
    "form",
    { class: "stack panel", novalidate: true },
    h("h2", null, "How long the record is kept"),
    field("Days to keep questions", keepDays, "From 30 days to 10 years (3650)."),
    field("Days to keep the text sent to the AI model", aiDays, "At least 7, and no longer than the questions."),
    h("label", { class: "check" }, zipFirst, "Zip entries before they are removed"),
    field("Monthly zips", schedule),
    field("Months to keep the zips", keepZips, "0 keeps them for ever."),
    facts([
      ["Folder", h("code", null, settings.folder)],
      ["Signing key", settings.key_fingerprint ? h("code", null, settings.key_fingerprint) : "Not readable"],
    ]),
    status,
    h("div", { class: "actions" }, save),
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const body = {
      keep_days: Number(keepDays.value),
      ai_text_days: Number(aiDays.value),
      zip_before_remove: zipFirst.checked,
      schedule: schedule.value,
      keep_zip_months: Number(keepZips.value),
    };
    try {
      const reply = await busy(save, "Saving…", () =>
        api<{ settings: Settings }>("PUT", "/api/admin/activity/settings", body),
      );
      show(reply.settings, notice("ok", "The activity settings were saved."));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  return form;
}

export async function settingsView(slot: HTMLElement, _context: Context): Promise<void> {
  const show = (settings: Settings, note?: HTMLElement) => mount(slot, note ?? null, settingsForm(settings, show));
  mount(slot, h("p", { class: "muted" }, "Loading…"));
  try {
    show((await get<{ settings: Settings }>("/api/admin/activity/settings")).settings);
  } catch (error) {
    mount(slot, notice("error", errorText(error)));
  }
}

// The program's health for administrators: the program at a glance (GET /api/admin/health), the
// problems that need attention with their fixes (GET /api/admin/health/problems, POST
// /api/admin/health/free-space), each source's state and refresh schedule (GET
// /api/admin/health/sources, PUT /api/admin/sources/{id}/schedule) and the environment report to
// attach to a support request.
import { api, errorText, get, post } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { formatValue } from "../format";

interface Health {
  version: string;
  edition: string;
  uptime_seconds: number;
  data_dir: string;
  log_dir: string;
  settings_file: string;
  listen: string;
  schema_version: number;
  os: string;
  arch: string;
  max_upload_mb: number;
  result_ttl_minutes: number;
  model: { state: string; text: string };
  matching: { text: string };
  support: { email: string; phone: string; url: string };
}

interface Problem {
  kind: string;
  severity: "bad" | "warn";
  params?: Record<string, unknown>;
  fix?: { href?: string; action?: string };
}

interface SourceHealth {
  id: number;
  name: string;
  plugin: string;
  plugin_name?: string;
  status: string;
  detail: string;
  schedule: string;
  enabled: boolean;
  checked_at?: string;
  last_test?: { at: string | null; ok: boolean; ms: number; failed: string };
}

interface Details {
  sources: SourceHealth[];
  default_schedule: string;
  schedule_note: string;
}

function bytes(n: number): string {
  if (n >= 1 << 30) return `${(n / (1 << 30)).toFixed(1)} GB`;
  if (n >= 1 << 20) return `${(n / (1 << 20)).toFixed(1)} MB`;
  return `${formatValue(n)} bytes`;
}

// What a problem means, in the page's words.
export function problemText(problem: Problem): string {
  const p = problem.params ?? {};
  switch (problem.kind) {
    case "source_failing":
      return `The source ${String(p.name)} is failing${p.detail ? `: ${String(p.detail)}` : "."}`;
    case "disk_low":
      return `The disk of the data folder is nearly full: ${bytes(Number(p.free))} free of ${bytes(Number(p.total))}.`;
    case "backup_failed":
      return `The last backup failed: ${String(p.error)}`;
    case "backup_old":
      return `No backup in more than ${Number(p.hours) * 2} hours.`;
    default:
      if (problem.kind.startsWith("model_")) return `The AI model cannot be used: ${String(p.text ?? "")}`;
      return problem.kind;
  }
}

function glance(health: Health): HTMLElement {
  const rows: [string, string][] = [
    ["Version", `${health.version} (${health.edition})`],
    ["Running for", `${Math.floor(health.uptime_seconds / 3600)} h ${Math.floor((health.uptime_seconds % 3600) / 60)} min`],
    ["Data folder", health.data_dir],
    ["Log folder", health.log_dir],
    ["Settings file", health.settings_file],
    ["Listens on", health.listen],
    ["Database schema", String(health.schema_version)],
    ["Built for", `${health.os} ${health.arch}`],
    ["Upload limit", `${health.max_upload_mb} MB`],
    ["Answers kept", `${health.result_ttl_minutes} minutes`],
    ["AI model", health.model.text || health.model.state],
    ["Verified answers", health.matching.text],
  ];
  const support = [health.support.email, health.support.phone, health.support.url].filter(Boolean).join(" · ");
  if (support) rows.push(["Support", support]);
  return h("dl", { class: "facts" }, rows.flatMap(([term, value]) => [h("dt", null, term), h("dd", null, value)]));
}

function problemList(problems: Problem[], redraw: (note?: HTMLElement) => void): HTMLElement {
  if (!problems.length) return notice("ok", "Nothing needs attention.");
  return h(
    "ul",
    { class: "problems" },
    problems.map((problem) => {
      const item = h("li", { class: `problem ${problem.severity}`, "data-kind": problem.kind }, problemText(problem));
      if (problem.fix?.href) item.append(" ", h("a", { href: problem.fix.href, "data-link": true }, "Open"));
      if (problem.fix?.action === "free_space") {
        const button = h("button", { type: "button" }, "Remove old backups");
        button.addEventListener("click", async () => {
          button.disabled = true;
          try {
            const done = await post<{ removed: string[] | null; bytes: number }>("/api/admin/health/free-space");
            const count = done.removed?.length ?? 0;
            redraw(notice("ok", `${count} old backup${count === 1 ? "" : "s"} removed, ${bytes(done.bytes)} freed.`));
          } catch (error) {
            redraw(notice("error", errorText(error)));
          }
        });
        item.append(" ", button);
      }
      return item;
    }),
  );
}

// A source's schedule: a text to edit for a live source, the fixed word for a file.
function scheduleCell(source: SourceHealth, redraw: (note?: HTMLElement) => void): HTMLElement {
  if (source.schedule === "when_replaced") return h("td", { class: "schedule" }, "When the file is replaced");
  const input = h("input", {
    value: source.schedule,
    autocomplete: "off",
    "aria-label": `Schedule of ${source.name}`,
    placeholder: "daily 06:00",
  });
  const status = h("div", { class: "status-slot", role: "status" });
  const form = h("form", { class: "schedule-form" }, input, h("button", { type: "submit" }, "Save"), status);
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    try {
      await api("PUT", `/api/admin/sources/${source.id}/schedule`, { schedule: input.value });
      redraw(notice("ok", `The schedule of ${source.name} was saved.`));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  return h("td", { class: "schedule" }, form);
}

function sourceTable(details: Details, redraw: (note?: HTMLElement) => void): HTMLElement {
  if (!details.sources.length) return notice("info", "No data sources yet.");
  const rows = details.sources.map((source) =>
    h(
      "tr",
      { "data-source-id": source.id },
      h("td", null, source.name),
      h("td", null, source.plugin_name ?? source.plugin),
      h("td", null, source.status, source.detail ? h("div", { class: "muted" }, source.detail) : null),
      h(
        "td",
        null,
        source.last_test ? `${source.last_test.ok ? "passed" : source.last_test.failed || "failed"} (${source.last_test.ms} ms)` : "",
      ),
      scheduleCell(source, redraw),
    ),
  );
  return h(
    "div",
    { class: "table-wrap" },
    h(
      "table",
      { class: "admin-table health-sources" },
      h("thead", null, h("tr", null, ["Source", "Kind", "State", "Last test", "Schedule"].map((l) => h("th", { scope: "col" }, l)))),
      h("tbody", null, rows),
    ),
  );
}

export async function adminHealthView(root: Element, _context: Context): Promise<void> {
  const top = h("div", { class: "status-slot", role: "status" });
  const body = h("div", { "aria-live": "polite" }, h("p", { class: "muted" }, "Loading…"));
  const draw = async (note?: HTMLElement) => {
    mount(top, note ?? null);
    try {
      const [health, problems, details] = await Promise.all([
        get<Health>("/api/admin/health"),
        get<{ problems: Problem[] }>("/api/admin/health/problems"),
        get<Details>("/api/admin/health/sources"),
      ]);
      const redraw = (next?: HTMLElement) => void draw(next);
      mount(
        body,
        h("h2", null, "Needs attention"),
        problemList(problems.problems, redraw),
        h("h2", null, "The program"),
        glance(health),
        h("h2", null, "Data sources"),
        h("p", { class: "muted" }, details.schedule_note),
        sourceTable(details, redraw),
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
      h(
        "div",
        { class: "page-head" },
        h("h1", null, "Health"),
        h(
          "div",
          { class: "actions" },
          h("a", { class: "button", download: "", href: "/api/admin/environment-report" }, "Environment report"),
          h("a", { class: "button ghost", download: "", href: "/api/admin/environment-report?format=json" }, "As JSON"),
        ),
      ),
      top,
      body,
    ),
  );
  await draw();
}

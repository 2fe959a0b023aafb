// The program's log for administrators (GET /api/admin/logs): the newest lines of a least level,
// secrets masked by the server, and the support bundle (the whole log, recent audit rows and the
// environment report in one archive) downloaded under the name the server gives it.
import { errorText, fetchFile, get } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { downloadName, saveFile } from "./board-download";
import { field } from "./form";

interface LogLine {
  time: string;
  level: string;
  message: string;
  detail?: string;
  code?: string;
  request_id?: string;
}

interface LogPage {
  lines: LogLine[];
  log_dir: string;
}

const kLevels: [string, string][] = [
  ["WARN", "Warnings and errors"],
  ["ERROR", "Errors only"],
  ["INFO", "Information and above"],
  ["DEBUG", "Everything"],
];

function lineTable(lines: LogLine[]): HTMLElement {
  const rows = lines.map((line) =>
    h(
      "tr",
      { class: `level-${line.level.toLowerCase()}` },
      h("td", { class: "when" }, line.time.startsWith("0001-") ? "" : new Date(line.time).toLocaleString()),
      h("td", { class: "level" }, line.level),
      h("td", { class: "message" }, line.message, line.detail ? h("div", { class: "muted detail" }, line.detail) : null),
      h("td", null, line.code ?? ""),
      h("td", null, line.request_id ? h("code", null, line.request_id) : ""),
    ),
  );
  return h(
    "div",
    { class: "table-wrap" },
    h(
      "table",
      { class: "admin-table log-lines" },
      h("thead", null, h("tr", null, ["When", "Level", "Message", "Code", "Request"].map((l) => h("th", { scope: "col" }, l)))),
      h("tbody", null, rows),
    ),
  );
}

function bundleForm(): HTMLElement {
  const caseId = h("input", { autocomplete: "off", maxlength: 64, placeholder: "INC-42" });
  const button = h("button", { type: "submit", class: "primary" }, "Download support bundle");
  const status = h("div", { class: "status-slot", role: "status" });
  const form = h(
    "form",
    { class: "bundle-form", "aria-label": "Support bundle" },
    field("Case reference (optional)", caseId, "Names the file; only letters, digits, - and _ are kept."),
    h("div", { class: "actions" }, button),
    status,
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    button.disabled = true;
    mount(status, h("p", { class: "muted" }, "Gathering the log…"));
    try {
      const query = caseId.value.trim() ? `?case=${encodeURIComponent(caseId.value.trim())}` : "";
      const response = await fetchFile(`/api/admin/support-bundle${query}`);
      const name = downloadName(response.headers.get("Content-Disposition"), "support-bundle.tar.gz");
      saveFile(name, await response.blob());
      mount(status, notice("ok", `${name} was downloaded.`));
    } catch (error) {
      mount(status, notice("error", `The bundle could not be made: ${errorText(error)}`));
    } finally {
      button.disabled = false;
    }
  });
  return form;
}

export async function adminLogsView(root: Element, _context: Context): Promise<void> {
  const level = h("select", null, kLevels.map(([value, label]) => h("option", { value }, label)));
  const body = h("div", { "aria-live": "polite" }, h("p", { class: "muted" }, "Loading…"));
  const folder = h("p", { class: "muted" });
  const show = async () => {
    try {
      const page = await get<LogPage>(`/api/admin/logs?level=${level.value}&limit=200`);
      folder.textContent = `Log folder: ${page.log_dir}`;
      mount(body, page.lines.length ? lineTable(page.lines) : notice("info", "No lines of that level."));
    } catch (error) {
      mount(body, notice("error", errorText(error)));
    }
  };
  level.addEventListener("change", () => void show());
  mount(
    root,
    h(
      "main",
      { class: "page" },
      h("div", { class: "page-head" }, h("h1", null, "Logs")),
      h("p", { class: "muted" }, "The newest lines first. Passwords, keys and tokens are masked."),
      field("Show", level),
      folder,
      body,
      h("h2", null, "Support bundle"),
      h(
        "p",
        { class: "muted" },
        "One file to send to whoever supports this installation: the whole log and the last 30 days of the audit trail, secrets masked, and the environment report.",
      ),
      bundleForm(),
    ),
  );
  await show();
}

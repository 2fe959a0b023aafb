// Connecting a database (administrators): the form is laid out from the kind's description
// (GET /api/plugins), so each engine gets its own fields, sign-in choices, help and the
// read-only login script to hand to the database administrator.
import { ApiError, errorText, get, post } from "../api";
import { h, mount, notice } from "../dom";
import { navigate } from "../nav";
import { busy, field } from "./form";

interface Option {
  value: string;
  label: string;
}

interface FieldSpec {
  name: string;
  label: string;
  type: string;
  required?: boolean;
  default?: string;
  help?: string;
  options?: Option[];
  secret?: boolean;
  advanced?: boolean;
  show_if?: Record<string, string[]>;
}

interface SignInOption {
  id: string;
  label: string;
  help: string;
}

interface LoginScript {
  id: string;
  title: string;
  when?: string;
  template: string;
}

export interface Plugin {
  id: string;
  name: string;
  kind: string;
  badge?: string;
  summary?: string;
  fields: FieldSpec[];
  sign_in?: SignInOption[];
  dba_needs?: string;
  login_scripts?: LoginScript[];
  dba_steps?: string[];
}

export interface TestReport {
  ok: boolean;
  checks: { id: string; label: string; status: string; detail: string; advice?: string }[];
  server?: string;
  tables: number;
  columns: number;
}

type Control = HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement;

// The login script for the chosen sign-in, its placeholders filled from the form.
export function filledScript(
  scripts: LoginScript[],
  signIn: string,
  values: Record<string, string>,
): LoginScript | null {
  if (!scripts.length) return null;
  const wanted = signIn.startsWith("entra")
    ? "entra"
    : ["windows", "windows-password", "kerberos"].includes(signIn)
      ? "windows"
      : "sql";
  const script = scripts.find((s) => s.id === wanted) ?? scripts[0];
  const schemas = (values.schemas ?? "").split(/[\s,;]+/).filter(Boolean);
  const user = values.user?.trim() || "ks_reader";
  const db = values.database?.trim() || "mydb";
  const lines = script.template.split("\n");
  const out: string[] = [];
  // Every run of consecutive lines holding ${schema} is repeated once per schema.
  for (let i = 0; i < lines.length;) {
    if (!lines[i].includes("${schema}")) {
      out.push(lines[i++]);
      continue;
    }
    const run: string[] = [];
    while (i < lines.length && lines[i].includes("${schema}")) run.push(lines[i++]);
    for (const schema of schemas.length ? schemas : ["sales"])
      out.push(...run.map((l) => l.replaceAll("${schema}", schema)));
  }
  const text = out.join("\n").replaceAll("${user}", user).replaceAll("${db}", db);
  return { ...script, template: text };
}

// Addresses where clouds serve a machine's own identity and secrets; never a database.
const kMetadataHosts = ["169.254.169.254", "fd00:ec2::254", "100.100.100.200", "metadata.google.internal"];

// A plain warning when the server address is a cloud metadata or link-local address, which a
// database rarely has and a mistaken or planted address often does; "" otherwise. The address
// is saved all the same.
export function addressWarning(host: string): string {
  const address = host
    .trim()
    .toLowerCase()
    .replace(/^\[(.*)\]$/, "$1")
    .replace(/\.$/, "");
  if (kMetadataHosts.includes(address)) {
    return "This is a cloud metadata address, not a database server: it hands out this machine's own credentials. Check the address.";
  }
  const linkLocalV4 = /^169\.254\.\d{1,3}\.\d{1,3}$/.test(address);
  const linkLocalV6 = /^fe[89ab][0-9a-f]:/.test(address);
  if (linkLocalV4 || linkLocalV6) {
    return "This is a link-local address (169.254.0.0/16 or fe80::/10): it reaches only this machine's own network link, where cloud metadata services live. Check it is really the database server.";
  }
  return "";
}

function control(spec: FieldSpec): Control {
  const common = { name: spec.name, required: spec.required ?? false };
  switch (spec.type) {
    case "select":
      return h(
        "select",
        common,
        (spec.options ?? []).map((o) =>
          h("option", { value: o.value, selected: o.value === (spec.default ?? "") }, o.label),
        ),
      );
    case "textarea":
      return h("textarea", { ...common, rows: 3, value: spec.default ?? "" });
    case "bool": {
      const box = h("input", { ...common, type: "checkbox" });
      box.checked = spec.default === "true";
      return box;
    }
    case "password":
      return h("input", { ...common, type: "password", autocomplete: "new-password" });
    case "file":
      return h("input", { ...common, type: "file" });
    case "number":
      return h("input", { ...common, type: "number", value: spec.default ?? "" });
    default:
      return h("input", { ...common, value: spec.default ?? "" });
  }
}

function valueOf(input: Control): string {
  if (input instanceof HTMLInputElement && input.type === "checkbox") return input.checked ? "true" : "false";
  return input.value;
}

async function fileText(input: HTMLInputElement): Promise<string> {
  const file = input.files?.[0];
  if (!file) return "";
  const bytes = new Uint8Array(await file.arrayBuffer());
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary);
}

// What a connection test found, check by check.
export function reportView(report: TestReport): HTMLElement {
  return h(
    "div",
    { class: "stack" },
    notice(
      report.ok ? "ok" : "error",
      report.ok
        ? `Connected${report.server ? ` to ${report.server}` : ""}: ${report.tables} tables, ${report.columns} columns.`
        : "The connection test failed.",
    ),
    h(
      "ul",
      { class: "checks" },
      report.checks.map((c) =>
        h(
          "li",
          { class: `check-${c.status}` },
          h("strong", null, c.label),
          ` ${c.detail}`,
          c.advice ? h("p", { class: "muted" }, c.advice) : null,
        ),
      ),
    ),
  );
}

function kindForm(root: HTMLElement, plugin: Plugin): void {
  const name = h("input", { name: "source-name", required: true, maxlength: 200 });
  const inputs = new Map<string, { spec: FieldSpec; input: Control; row: HTMLElement; touched: boolean }>();
  const basic = h("div", { class: "stack" });
  const advanced = h("div", { class: "stack" });
  const scriptSlot = h("div", { class: "script-slot" });
  const status = h("div", { class: "status-slot" });
  for (const spec of plugin.fields) {
    const input = control(spec);
    const row = field(spec.label + (spec.required ? " *" : ""), input, spec.help ?? "");
    const entry = { spec, input, row, touched: false };
    input.addEventListener("input", () => {
      entry.touched = true;
      refresh();
    });
    input.addEventListener("change", () => {
      entry.touched = true;
      refresh();
    });
    inputs.set(spec.name, entry);
    (spec.advanced ? advanced : basic).append(row);
  }
  const values = () => Object.fromEntries([...inputs].map(([key, e]) => [key, valueOf(e.input)]));
  const shown = (spec: FieldSpec, current: Record<string, string>) =>
    Object.entries(spec.show_if ?? {}).every(([other, allowed]) => allowed.includes(current[other] ?? ""));

  const refresh = () => {
    // A complaint about blank fields is stale once the form changes.
    if (status.querySelector(".notice-error")) status.replaceChildren();
    const current = values();
    for (const { spec, row } of inputs.values()) row.hidden = !shown(spec, current);
    const host = inputs.get("host");
    if (host) {
      const warning = addressWarning(current.host ?? "");
      const slot = host.row.querySelector(".address-warning");
      if (!warning) slot?.remove();
      else
        (slot ?? host.row.appendChild(h("p", { class: "hint address-warning", role: "status" }))).textContent = warning;
    }
    // Under the sign-in choice, the help of the chosen way of signing in.
    const auth = inputs.get("auth");
    if (auth && plugin.sign_in?.length) {
      const option = plugin.sign_in.find((o) => o.id === current.auth);
      const hint = auth.row.querySelector(".hint") ?? auth.row.appendChild(h("p", { class: "hint" }));
      hint.textContent = option?.help ?? auth.spec.help ?? "";
    }
    const script = filledScript(plugin.login_scripts ?? [], current.auth ?? "", current);
    if (!script) return scriptSlot.replaceChildren();
    const copy = h("button", { type: "button" }, "Copy");
    copy.addEventListener("click", () => void navigator.clipboard?.writeText(script.template));
    const download = h(
      "a",
      {
        class: "button",
        download: `read-only-login-${plugin.id}.sql`,
        href: URL.createObjectURL(new Blob([script.template], { type: "application/sql" })),
      },
      "Download",
    );
    mount(
      scriptSlot,
      h("h3", null, script.title),
      plugin.dba_needs ? h("p", { class: "muted" }, plugin.dba_needs) : null,
      h("pre", { class: "login-script" }, h("code", null, script.template)),
      h("div", { class: "actions" }, copy, download),
      plugin.dba_steps?.length
        ? h(
            "ol",
            null,
            plugin.dba_steps.map((s) => h("li", null, s)),
          )
        : null,
    );
  };

  // What is sent: secrets (secret, password and file fields) only when typed; other shown
  // fields as settings, an empty one only when it was touched; hidden fields not at all.
  const collect = async () => {
    const current = values();
    const settings: Record<string, string> = {};
    const secrets: Record<string, string> = {};
    const missing: string[] = [];
    for (const { spec, input, touched } of inputs.values()) {
      if (!shown(spec, current)) continue;
      const value = spec.type === "file" ? await fileText(input as HTMLInputElement) : valueOf(input);
      if (spec.required && !value.trim()) missing.push(spec.label);
      if (spec.secret || spec.type === "password" || spec.type === "file") {
        if (value) secrets[spec.name] = value;
      } else if (value !== "" || touched) {
        settings[spec.name] = value;
      }
    }
    return { settings, secrets, missing };
  };

  // A refusal that names a field is shown under that field too, its typed value kept.
  const markField = (error: unknown) => {
    for (const old of root.querySelectorAll(".field-error")) old.remove();
    const name = error instanceof ApiError ? String(error.extra.field ?? "") : "";
    const entry = name ? inputs.get(name) : undefined;
    if (!entry || !(error instanceof ApiError)) return;
    const reason = error.detail.startsWith(`${name}: `) ? error.detail.slice(name.length + 2) : error.detail;
    entry.row.append(h("p", { class: "field-error", role: "alert" }, reason || errorText(error)));
  };

  const test = h("button", { type: "button" }, "Test connection");
  const save = h("button", { type: "submit", class: "primary" }, "Save and test");
  test.addEventListener("click", async () => {
    const { settings, secrets, missing } = await collect();
    if (missing.length) return mount(status, notice("error", `Fill in: ${missing.join(", ")}.`));
    try {
      const { report } = await busy(test, "Testing…", () =>
        post<{ report: TestReport }>("/api/admin/sources/test", { plugin: plugin.id, settings, secrets }),
      );
      mount(status, reportView(report));
      markField(null);
    } catch (error) {
      mount(status, notice("error", errorText(error)));
      markField(error);
    }
  });
  const form = h(
    "form",
    { class: "stack", novalidate: true },
    h("h2", null, plugin.name),
    plugin.summary ? h("p", { class: "muted" }, plugin.summary) : null,
    field("Name *", name, "How people will see this data source."),
    basic,
    advanced.childElementCount
      ? h("details", { class: "advanced" }, h("summary", null, "Advanced settings"), advanced)
      : null,
    status,
    h("div", { class: "actions" }, test, save),
    scriptSlot,
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const { settings, secrets, missing } = await collect();
    if (!name.value.trim()) missing.unshift("Name");
    if (missing.length) return mount(status, notice("error", `Fill in: ${missing.join(", ")}.`));
    try {
      const reply = await busy(save, "Saving…", () =>
        post<{ source: { id: number; name: string }; report?: TestReport }>("/api/admin/sources", {
          plugin: plugin.id,
          name: name.value.trim(),
          settings,
          secrets,
          test: true,
        }),
      );
      mount(status, notice("ok", `${reply.source.name} was saved.`), reply.report ? reportView(reply.report) : null);
      markField(null);
    } catch (error) {
      mount(status, notice("error", errorText(error)));
      markField(error);
    }
  });
  mount(root, form);
  refresh();
  name.focus();
}

export async function connectView(root: Element): Promise<void> {
  const body = h("div", { class: "stack" }, h("p", { class: "muted" }, "Loading…"));
  mount(root, h("main", { class: "page narrow" }, h("h1", null, "Connect a database"), body));
  try {
    const { plugins } = await get<{ plugins: Plugin[] }>("/api/plugins");
    const live = plugins.filter((p) => p.kind === "live");
    if (!live.length) {
      mount(
        body,
        notice("info", "No database kinds can be connected in this build. Files can be added."),
        h("a", { href: "/data/add", "data-link": true, class: "button" }, "Add a file"),
      );
      return;
    }
    const formSlot = h("div", null);
    const kinds = h(
      "div",
      { class: "kinds", role: "group", "aria-label": "Kind of database" },
      live.map((plugin) => {
        const button = h(
          "button",
          { type: "button", class: "kind", "aria-pressed": "false" },
          h("strong", null, plugin.name),
          plugin.summary ? h("small", null, plugin.summary) : null,
        );
        button.addEventListener("click", () => {
          kinds.querySelectorAll("button").forEach((b) => b.setAttribute("aria-pressed", String(b === button)));
          kindForm(formSlot, plugin);
        });
        return button;
      }),
    );
    mount(body, kinds, formSlot);
  } catch (error) {
    mount(
      body,
      notice("error", errorText(error)),
      h("button", { type: "button", onclick: () => navigate("/data") }, "Back"),
    );
  }
}

// The overview: the application's state with its controls and last output, this server, the
// Manager itself and the certificate banner; asked every 3 seconds while the tab is visible.
import { h, mount, notice, type Child } from "../../dom";
import { errorText, get, post } from "../api";
import { button, bytes, card, confirmDialog, duration, facts, t, webAddress, when } from "../page";
import { poll } from "../poll";
import type { Screen } from "../screen";

interface Exit {
  at: string;
  code: number;
  message: string;
  expected: boolean;
}

interface AppView {
  state: string;
  pid?: number;
  failures?: number;
  fast_failures?: number;
  last_exit?: Exit;
  message?: string;
  uptime_seconds: number;
  address: string;
  listen: string;
  output?: string[];
  user?: string;
}

export interface Overview {
  app: AppView;
  version: string;
  manager: { version: string; uptime_seconds: number; listen: string; tls: boolean };
  resources: {
    cpu_percent: number | null;
    memory_bytes: number;
    data_dir: string;
    data_bytes: number;
    disk_free_bytes: number;
  };
  inside: {
    sources?: { name: string; state?: string; last_test?: string }[];
    people?: number;
    admins?: number;
    user?: string;
  } | null;
  settings_file: string;
  certificate: { subject: string; not_after: string; days_left: number; expired: boolean; expiring: boolean } | null;
}

const kStates: Record<string, [string, string, string]> = {
  running: ["Running", "ok", "{product} is running and answering."],
  starting: ["Starting\u2026", "busy", "{product} is starting; it answers in a moment."],
  stopping: ["Stopping\u2026", "busy", "{product} is finishing its work and stopping."],
  stopped: ["Stopped", "off", "{product} is not running. Start it to let people in."],
  restarting: [
    "Stopped by itself \u2014 starting again",
    "warn",
    "{product} ended unexpectedly; the Manager starts it again.",
  ],
  crash_loop: [
    "Stopped by itself too often \u2014 left stopped",
    "bad",
    "{product} kept ending right after starting. Read its last output, mend the cause, then start it.",
  ],
};

// Which controls a state allows; everything waits while the application is stopping.
export function controls(state: string): { start: boolean; restart: boolean; stop: boolean } {
  return {
    start: ["stopped", "restarting", "crash_loop"].includes(state),
    restart: ["running", "starting", "restarting"].includes(state),
    stop: ["running", "starting", "restarting"].includes(state),
  };
}

function lastStop(exit: Exit | undefined): string {
  if (!exit) return "";
  return exit.expected ? `asked, ${when(exit.at)}` : `by itself with exit code ${exit.code}, ${when(exit.at)}`;
}

// What a redraw keeps: the screen's message line and whether the reader opened or closed the
// last output (null: as the state suggests).
interface Kept {
  message: HTMLElement;
  outputOpen: boolean | null;
}

function appCard(o: Overview, refresh: () => void, kept: Kept): HTMLElement {
  const message = kept.message;
  const app = o.app;
  const [label, tone, help] = kStates[app.state] ?? [app.state, "off", ""];
  const allowed = controls(app.state);
  const act = async (action: string, question: string, danger = false) => {
    if (!(await confirmDialog(t(question), action[0].toUpperCase() + action.slice(1), { danger }))) return;
    try {
      await post(`app/${action}`);
      mount(message);
    } catch (error) {
      mount(message, notice("error", errorText(error)));
    }
    refresh();
  };
  const running = app.state === "running";
  const output =
    app.output && app.output.length > 0
      ? h(
          "details",
          {
            class: "output",
            open: kept.outputOpen ?? app.state === "crash_loop",
            ontoggle: (event: Event) => (kept.outputOpen = (event.target as HTMLDetailsElement).open),
          },
          h("summary", null, "Last output"),
          h("pre", null, app.output.join("\n")),
        )
      : null;
  return card(
    t("{product}"),
    h("p", null, h("span", { class: `state state-${tone}`, "data-state": app.state }, label), " ", t(help)),
    h(
      "div",
      { class: "actions" },
      button("Start", () => void act("start", "Start {product}?"), { disabled: !allowed.start, name: "start" }),
      button("Restart", () => void act("restart", "Restart {product}? People signed in wait a moment."), {
        disabled: !allowed.restart,
        name: "restart",
      }),
      button("Stop", () => void act("stop", "Stop {product}? Nobody can use it until it is started again.", true), {
        disabled: !allowed.stop,
        class: "danger",
        name: "stop",
      }),
    ),
    message,
    !running && app.message ? notice("info", app.message) : null,
    facts([
      ["Version", o.version],
      ["Time up", duration(app.uptime_seconds)],
      [
        "Address",
        running && webAddress(app.address)
          ? h("a", { href: webAddress(app.address), target: "_blank", rel: "noopener" }, app.address)
          : app.address,
      ],
      ["Process id", app.pid ? String(app.pid) : ""],
      ["Runs as", o.inside?.user ?? ""],
      ["Stopped by itself", app.failures ? `${app.failures} times` : ""],
      ["Last stop", lastStop(app.last_exit)],
    ]),
    output,
    resetAdmin(),
  );
}

function resetAdmin(): HTMLElement {
  const out = h("div");
  const link = h("a", { href: "#", class: "reset-admin" }, "Locked out? Reset the app administrator\u2019s password");
  link.addEventListener("click", async (event) => {
    event.preventDefault();
    if (
      !(await confirmDialog(
        t("Give the {product} administrator a new one-time password? The old one stops working."),
        "Reset",
      ))
    )
      return;
    try {
      const reply = await post<{ username: string; password: string }>("app/reset-admin", { confirm: true });
      mount(out, notice("ok", `New one-time password for ${reply.username}: `, h("code", null, reply.password)));
    } catch (error) {
      mount(out, notice("error", errorText(error)));
    }
  });
  return h("div", { class: "reset" }, link, out);
}

function certificateBanner(o: Overview): Child {
  const c = o.certificate;
  if (!c || !(c.expired || c.expiring)) return null;
  const text = c.expired
    ? `The certificate ended on ${when(c.not_after)}.`
    : `The certificate ends in ${c.days_left} days.`;
  return notice("error", text, " ", h("a", { href: "/certificates" }, "Certificates"));
}

function draw(root: HTMLElement, o: Overview, refresh: () => void, kept: Kept): void {
  const r = o.resources;
  const m = o.manager;
  mount(
    root,
    certificateBanner(o),
    appCard(o, refresh, kept),
    card(
      "This server",
      facts([
        ["Processor use", r.cpu_percent === null ? "" : `${r.cpu_percent.toFixed(1)} %`],
        ["Memory", bytes(r.memory_bytes)],
        ["Data folder", r.data_dir],
        ["Its size", bytes(r.data_bytes)],
        ["Free disk", bytes(r.disk_free_bytes)],
      ]),
    ),
    card(
      "The Manager",
      facts([
        ["Version", m.version],
        ["Time up", duration(m.uptime_seconds)],
        ["Listens on", m.listen],
        ["HTTPS", h("span", null, m.tls ? "yes" : "no", " ", h("a", { href: "/certificates" }, "Certificates"))],
        ["Settings file", o.settings_file],
        ["People switched on", o.inside?.people === undefined ? "" : String(o.inside.people)],
        ["Administrators", o.inside?.admins === undefined ? "" : String(o.inside.admins)],
      ]),
    ),
    o.app.state === "running" && o.inside?.sources
      ? card(
          "Data sources",
          h(
            "ul",
            null,
            o.inside.sources.map((s) =>
              h("li", null, `${s.name}: ${s.state ?? ""}${s.last_test ? `, last test ${when(s.last_test)}` : ""}`),
            ),
          ),
        )
      : null,
  );
}

export const overviewScreen: Screen = {
  path: "/",
  title: "Overview",
  show(root) {
    const kept: Kept = { message: h("div", { class: "message" }), outputOpen: null };
    const refresh = async () => {
      try {
        draw(root, await get<Overview>("overview"), () => void refresh(), kept);
      } catch (error) {
        mount(root, notice("error", errorText(error)));
      }
    };
    return poll(refresh, () => 3000);
  },
};

// The host: this computer, its clock, its network adapters and name servers, syslog forwarding
// and warnings; asked every 15 seconds while the tab is visible.
import { h, mount, notice } from "../../dom";
import { errorText, get, post } from "../api";
import { button, bytes, card, duration, facts, table, when } from "../page";
import { poll } from "../poll";
import type { Screen } from "../screen";

interface Iface {
  name: string;
  mac?: string;
  up: boolean;
  addrs: string[];
}

interface Host {
  hostname: string;
  os: string;
  release: string;
  arch: string;
  cpus: number;
  uptime_seconds?: number;
  load?: number[];
  memory_total?: number;
  memory_available?: number;
  disk: { path: string; free: number; total: number };
  interfaces: Iface[];
  dns: { servers: string[]; search?: string[] };
  time: {
    now: string;
    zone: string;
    ntp: {
      service?: string;
      synchronized?: boolean;
      server?: string;
      offset_ms?: number;
      last_sync?: string;
      detail?: string;
    };
  };
  syslog: { addr?: string; transport?: string; manager?: { sent?: number; failed?: number; dropped?: number } };
  warnings: string[];
}

function clockDifference(now: string): string {
  const server = new Date(now).getTime();
  if (Number.isNaN(server)) return "";
  return `${Math.round((server - Date.now()) / 1000)} s against this browser`;
}

export const hostScreen: Screen = {
  path: "/host",
  title: "Host",
  show(root) {
    let withAddress = false;
    let last: Host | null = null;
    const message = h("div");
    const draw = (v: Host) => {
      const adapters = v.interfaces.filter((i) => !withAddress || i.addrs.length > 0);
      const toggle = h("input", { type: "checkbox", checked: withAddress });
      toggle.addEventListener("change", () => ((withAddress = toggle.checked), draw(v)));
      const ntp = v.time.ntp;
      const sys = v.syslog;
      mount(
        root,
        v.warnings.map((w) => notice("error", w)),
        card(
          "This computer",
          facts([
            ["Name", v.hostname],
            ["System", `${v.os} ${v.release} (${v.arch})`],
            ["Processors", `${v.cpus}${v.load ? `, load ${v.load.join(" ")}` : ""}`],
            ["Memory", v.memory_total ? `${bytes(v.memory_available)} free of ${bytes(v.memory_total)}` : ""],
            ["Data folder's disk", `${bytes(v.disk.free)} free of ${bytes(v.disk.total)} (${v.disk.path})`],
            ["Running for", duration(v.uptime_seconds)],
          ]),
        ),
        card(
          "Time",
          facts([
            ["Server time", when(v.time.now)],
            ["Zone", v.time.zone],
            ["Difference", clockDifference(v.time.now)],
            [
              "Time service",
              `${ntp.service ?? ""}${ntp.synchronized === undefined ? "" : ntp.synchronized ? ", synchronised" : ", not synchronised"}`,
            ],
            ["Time server", ntp.server ?? ""],
            ["Offset", ntp.offset_ms === undefined ? "" : `${ntp.offset_ms} ms`],
            ["Last synchronisation", when(ntp.last_sync)],
          ]),
        ),
        card(
          "Network adapters",
          h("label", null, toggle, "Only adapters with an address"),
          table(
            ["Adapter", "Addresses", "Hardware address", "State"],
            adapters.map((i) => [i.name, i.addrs.join(", "), i.mac ?? "", i.up ? "up" : "down"]),
          ),
        ),
        card(
          "Name servers",
          facts([
            ["DNS servers", v.dns.servers.join(", ")],
            ["Search domains", (v.dns.search ?? []).join(", ")],
          ]),
        ),
        card(
          "Syslog forwarding",
          facts([
            ["Sent to", sys.addr ? `${sys.addr} (${sys.transport ?? ""})` : "not set"],
            ["Sent", String(sys.manager?.sent ?? "")],
            ["Failed", String(sys.manager?.failed ?? "")],
            ["Dropped", String(sys.manager?.dropped ?? "")],
          ]),
          button("Send a test message", () => void test()),
          message,
        ),
        card(
          "For monitoring",
          h(
            "p",
            null,
            "A monitoring system can ask ",
            h("code", null, `${location.origin}/manager/health`),
            " without signing in; it answers 200 while all is well.",
          ),
        ),
      );
    };
    const test = async () => {
      try {
        await post("syslog/test", {});
        mount(message, notice("ok", "The test message was sent."));
      } catch (error) {
        mount(message, notice("error", errorText(error)));
      }
      if (last) draw(last);
    };
    return poll(
      async () => {
        try {
          last = await get<Host>("host");
          draw(last);
        } catch (error) {
          mount(root, notice("error", errorText(error)));
        }
      },
      () => 15000,
    );
  },
};

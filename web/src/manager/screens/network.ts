// Network and firewall: the map of every connection, the check from this server, the inbound
// rules as firewall commands, and the map as text or CSV.
import { h, mount, notice, type Child } from "../../dom";
import { errorText, get, post } from "../api";
import { firewallCommands, kFirewallNames, type Firewall } from "../firewall";
import { copyText, csvFileName, networkCsv, portText } from "../network-text";
import { kDirections, type CheckResult, type Direction, type Flow, type NetworkMap } from "../../network-types";
import { button, card, t, table } from "../page";
import type { Screen } from "../screen";

const kDirectionTitles: Record<Direction, string> = {
  inbound: "Inbound \u2014 to this server",
  outbound: "Outbound \u2014 from this computer",
  local: "On this computer \u2014 no rule needed",
  setup: "Only while installing",
};

interface State {
  map: NetworkMap;
  results: Map<string, CheckResult> | null;
  checking: boolean;
  firewall: Firewall;
  itNetwork: string;
  message: Child;
}

function serviceCell(f: Flow): Child {
  return [
    f.service,
    f.plain ? h("span", { class: "tag warn" }, "not encrypted") : f.encryption ? ` (${f.encryption})` : "",
    f.optional ? h("span", { class: "tag" }, "optional") : "",
  ];
}

function checkCell(f: Flow, results: Map<string, CheckResult>): Child {
  if (!f.checkable) return h("span", { class: "muted" }, "not checked from here");
  const r = results.get(f.id);
  if (!r) return "";
  if (r.ok) return h("span", { class: "ok" }, `OK \u00b7 ${r.ms} ms`);
  return h(
    "span",
    { class: r.intercepted ? "warn" : "bad" },
    "Not reached",
    r.address ? ` (${r.address})` : "",
    h("br"),
    r.detail,
  );
}

function flowTable(flows: Flow[], results: Map<string, CheckResult> | null): HTMLElement {
  const head = ["Connection", "Host / address", "Port", "Service", "What for"];
  if (results) head.push("From here");
  return table(
    head,
    flows.map((f) => {
      const row: Child[] = [
        [f.to, h("br"), h("span", { class: "muted" }, `from ${f.from}`)],
        f.host ?? "\u2014",
        portText(f),
        serviceCell(f),
        [f.purpose, f.note ? [h("br"), f.note] : "", f.where ? [h("br"), `Set in: ${f.where}`] : ""],
      ];
      if (results) row.push(checkCell(f, results));
      return row;
    }),
  );
}

function rulesCard(state: State, redraw: () => void): HTMLElement {
  const commands = firewallCommands(state.map, state.firewall, t("{product}"), state.itNetwork);
  const source = h("input", { name: "it-network", placeholder: "<IT network>", value: state.itNetwork });
  source.addEventListener("change", () => {
    state.itNetwork = source.value;
    redraw();
  });
  return h(
    "div",
    { class: "rules" },
    h("h3", null, "The inbound rules as commands"),
    h(
      "div",
      { class: "switch", role: "tablist" },
      (Object.keys(kFirewallNames) as Firewall[]).map((tool) =>
        button(kFirewallNames[tool], () => ((state.firewall = tool), redraw()), {
          class: tool === state.firewall ? "current" : "",
          "aria-selected": String(tool === state.firewall),
        }),
      ),
    ),
    h(
      "label",
      null,
      "The IT network that may reach the Manager (address or range; empty keeps the placeholder)",
      source,
    ),
    commands.ok ? h("pre", { class: "commands" }, commands.lines.join("\n")) : notice("error", commands.error),
  );
}

function download(name: string, text: string, type: string): void {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = h("a", { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}

function draw(root: HTMLElement, state: State, check: () => void): void {
  const map = state.map;
  const redraw = () => draw(root, state, check);
  const checkable = map.flows.some((f) => f.checkable);
  const copy = async () => {
    try {
      await navigator.clipboard.writeText(copyText(map, t("{product}")));
      state.message = notice("ok", "Copied.");
    } catch {
      state.message = notice("error", "The browser did not allow copying; use Download CSV instead.");
    }
    redraw();
  };
  let summary: Child = null;
  if (state.results) {
    const results = [...state.results.values()];
    const failed = results.filter((r) => !r.ok).length;
    summary =
      failed === 0
        ? notice("ok", "All connections checked answered.")
        : notice("error", `${failed} of ${results.length} connections did not answer (see the reason in its row).`);
  }
  mount(
    root,
    card(
      t("Network access for {product}"),
      h(
        "p",
        null,
        map.edition === "desktop"
          ? "What the desktop edition on this computer connects to."
          : "What this server accepts and connects to, for the firewall and the web proxy.",
      ),
      h(
        "div",
        { class: "actions" },
        button("Copy as text", () => void copy()),
        button("Download CSV", () =>
          download(csvFileName(new Date()), networkCsv(map, state.results ?? new Map()), "text/csv;charset=utf-8"),
        ),
        button(state.checking ? "Checking\u2026" : "Check from here", check, {
          disabled: state.checking || !checkable,
          name: "check",
          class: "primary",
        }),
      ),
      map.partial
        ? notice(
            "info",
            t(
              "{product} is not running, so its data sources and AI model are not listed yet: this is what the settings say. Start it on the Overview and open this page again.",
            ),
          )
        : null,
      summary,
      state.message,
    ),
    kDirections.map((direction) => {
      const flows = map.flows.filter((f) => f.direction === direction);
      if (flows.length === 0) return null;
      return card(
        kDirectionTitles[direction],
        flowTable(flows, state.results),
        direction === "inbound" ? rulesCard(state, redraw) : null,
      );
    }),
    card(
      "Web proxy and URL filter",
      map.allow.length > 0
        ? [
            h("p", null, "Let these host names through for HTTPS:"),
            h(
              "ul",
              null,
              map.allow.map((host) => h("li", null, host)),
            ),
          ]
        : h("p", null, "Nothing needs to be allowed."),
      h("p", null, map.proxy ? `Web proxy in use: ${map.proxy}` : "No web proxy is in use."),
    ),
    card(
      "Not needed",
      h(
        "ul",
        null,
        map.not_needed.map((sentence) => h("li", null, sentence)),
      ),
    ),
  );
}

export const networkScreen: Screen = {
  path: "/network",
  title: "Network and firewall",
  show(root) {
    let left = false;
    let state: State | null = null;
    const check = async () => {
      if (!state) return;
      state.checking = true;
      draw(root, state, () => void check());
      try {
        const reply = await post<{ map: NetworkMap; results: CheckResult[] }>("network/check");
        state.map = reply.map;
        state.results = new Map(reply.results.map((r) => [r.id, r]));
        state.message = null;
      } catch (error) {
        state.message = notice("error", errorText(error));
      }
      state.checking = false;
      if (!left) draw(root, state, () => void check());
    };
    get<NetworkMap>("network")
      .then((answer) => {
        const map = {
          ...answer,
          flows: answer.flows ?? [],
          allow: answer.allow ?? [],
          not_needed: answer.not_needed ?? [],
        };
        state = { map, results: null, checking: false, firewall: "ufw", itNetwork: "", message: null };
        if (!left) draw(root, state, () => void check());
      })
      .catch((error) => left || mount(root, notice("error", errorText(error))));
    return () => {
      left = true;
    };
  },
};

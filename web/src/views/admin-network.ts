// The network page for administrators (GET /api/admin/network): every connection this
// installation makes or accepts, with what it does not need and the host names a web proxy must
// let through, and a check of the flows that can be tried from this computer (POST
// /api/admin/network/check, 30 an hour).
import { errorText, get, post } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import type { CheckResult, Flow, NetworkMap } from "../network-types";

function address(flow: Flow): string {
  if (!flow.host) return flow.port ? `port ${flow.port}` : "";
  return flow.port ? `${flow.host}:${flow.port}` : flow.host;
}

function resultText(result: CheckResult | undefined): string {
  if (!result) return "";
  const verdict = result.intercepted ? "intercepted" : result.ok ? "reached" : "not reached";
  return `${verdict} (${result.ms} ms): ${result.detail}`;
}

function flowTable(map: NetworkMap, results: Map<string, CheckResult>): HTMLElement {
  const rows = map.flows.map((flow) => {
    const result = results.get(flow.id);
    return h(
      "tr",
      { "data-flow": flow.id, class: flow.plain ? "plain" : null },
      h("td", null, flow.direction),
      h("td", null, flow.from),
      h("td", null, flow.to),
      h("td", null, address(flow), " ", h("span", { class: "muted" }, flow.proto)),
      h("td", null, flow.service, flow.encryption ? h("div", { class: "muted" }, flow.encryption) : null),
      h("td", null, flow.purpose, flow.note ? h("div", { class: "muted" }, flow.note) : null),
      h("td", { class: result ? (result.ok && !result.intercepted ? "ok" : "bad") : null }, resultText(result)),
    );
  });
  return h(
    "div",
    { class: "table-wrap" },
    h(
      "table",
      { class: "admin-table network-flows" },
      h(
        "thead",
        null,
        h("tr", null, ["Direction", "From", "To", "Address", "Service", "Why", "Check"].map((l) => h("th", { scope: "col" }, l))),
      ),
      h("tbody", null, rows),
    ),
  );
}

export async function adminNetworkView(root: Element, _context: Context): Promise<void> {
  const body = h("div", { "aria-live": "polite" }, h("p", { class: "muted" }, "Loading…"));
  const status = h("div", { class: "status-slot", role: "status" });
  const checkButton = h("button", { type: "button" }, "Check from this computer");
  let results = new Map<string, CheckResult>();
  let map: NetworkMap | null = null;
  const draw = () => {
    if (!map) return;
    const checkable = map.flows.some((flow) => flow.checkable);
    checkButton.disabled = !checkable;
    mount(
      body,
      flowTable(map, results),
      map.this_computer?.length ? h("p", null, `This computer: ${map.this_computer.join(", ")}`) : null,
      map.proxy ? h("p", null, `Web proxy: ${map.proxy}`) : null,
      map.allow.length ? h("p", null, `A web proxy must let through: ${map.allow.join(", ")}`) : null,
      h("h2", null, "Not needed"),
      h("ul", null, map.not_needed.map((line) => h("li", null, line))),
    );
  };
  checkButton.addEventListener("click", async () => {
    checkButton.disabled = true;
    mount(status, h("p", { class: "muted" }, "Checking (up to 20 seconds)…"));
    try {
      const reply = await post<{ map: NetworkMap; results: CheckResult[] }>("/api/admin/network/check");
      results = new Map(reply.results.map((r) => [r.id, r]));
      const failed = reply.results.filter((r) => !r.ok).length;
      mount(status, notice(failed ? "error" : "ok", `${reply.results.length} checked, ${failed} not reached.`));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
    draw();
  });
  mount(
    root,
    h(
      "main",
      { class: "page" },
      h("div", { class: "page-head" }, h("h1", null, "Network"), checkButton),
      h("p", { class: "muted" }, "Every connection this installation needs, for the firewall and proxy rules."),
      status,
      body,
    ),
  );
  try {
    map = await get<NetworkMap>("/api/admin/network");
    draw();
  } catch (error) {
    mount(body, notice("error", errorText(error)));
  }
}

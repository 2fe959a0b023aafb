// The network view's texts that leave the page: "Copy as text", the CSV download and the
// inbound firewall rules as commands. Pure functions, so that they are tested without a browser.
import { kDirections, type CheckResult, type Direction, type Flow, type NetworkMap } from "../network-types";

const kDash = "\u2014";

// The direction's name in the CSV; its capitals head the copied text.
export const kDirectionNames: Record<Direction, string> = {
  inbound: "Inbound (to this server)",
  outbound: "Outbound (from this computer)",
  local: "On this computer (no rule)",
  setup: "Only while installing",
};

// "8080/tcp"; an em dash stands for a missing port, and alone when there is no protocol either.
export function portText(flow: Flow): string {
  if (!flow.port && !flow.proto) return kDash;
  return `${flow.port ? flow.port : kDash}/${flow.proto}`;
}

function flowsOf(map: NetworkMap, direction: Direction): Flow[] {
  return map.flows.filter((f) => f.direction === direction);
}

export function copyText(map: NetworkMap, product: string): string {
  const lines: string[] = [`${product}: network access needed (${map.edition} edition)`, ""];
  for (const direction of kDirections) {
    const flows = flowsOf(map, direction);
    if (flows.length === 0) continue;
    lines.push(kDirectionNames[direction].toUpperCase());
    for (const f of flows) {
      const host = f.host ? `${f.host} ` : "";
      const encryption = f.encryption ? `, ${f.encryption}` : "";
      const optional = f.optional ? " (optional)" : "";
      lines.push(`- ${f.from} -> ${f.to}: ${host}${portText(f)} ${f.service}${encryption}${optional}`);
      lines.push(`  ${f.purpose}${f.note ? `. ${f.note}` : ""}`);
    }
    lines.push("");
  }
  if (map.allow.length > 0) {
    lines.push("WEB PROXY / URL FILTER: ALLOW (HTTPS)", ...map.allow.map((host) => `- ${host}`), "");
  }
  if (map.proxy) lines.push(`Web proxy in use: ${map.proxy}`, "");
  lines.push("NOT NEEDED", ...map.not_needed.map((sentence) => `- ${sentence}`));
  return lines.map((line) => `${line}\n`).join("");
}

// One CSV cell: always quoted, inner quotes doubled, and a ' before a first character that a
// spreadsheet would read as a formula (numbers such as "-3" included).
export function csvCell(value: string): string {
  const guarded = /^[=+\-@\t\r]/.test(value) ? `'${value}` : value;
  return `"${guarded.replaceAll('"', '""')}"`;
}

const kCsvHeader = [
  "Direction",
  "From",
  "To",
  "Host / address",
  "Port",
  "Protocol",
  "Service",
  "Encryption",
  "Purpose",
  "Set in",
  "Note",
  "Optional",
  "Check from here",
];

function checkCell(result: CheckResult | undefined): string {
  if (!result) return "";
  return result.ok ? `OK (${result.ms} ms)` : `FAILED: ${result.detail}`;
}

export function networkCsv(map: NetworkMap, results: Map<string, CheckResult>): string {
  const rows = [kCsvHeader];
  for (const f of map.flows) {
    {
      rows.push([
        kDirectionNames[f.direction] ?? f.direction,
        f.from,
        f.to,
        f.host ?? "",
        f.port ? String(f.port) : "",
        f.proto,
        f.service,
        f.encryption ?? "",
        f.purpose,
        f.where ?? "",
        f.note ?? "",
        f.optional ? "yes" : "",
        checkCell(results.get(f.id)),
      ]);
    }
  }
  return rows.map((row) => `${row.map(csvCell).join(",")}\r\n`).join("");
}

// "network-access-2026-12-19.csv", the date in UTC.
export function csvFileName(now: Date): string {
  return `network-access-${now.toISOString().slice(0, 10)}.csv`;
}

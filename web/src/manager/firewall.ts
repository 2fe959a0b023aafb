// The inbound rules of a network map as commands for three firewalls. Every value that reaches a
// command is checked first: a port must be a whole number from 1 to 65535 and the IT network a
// host name, an address or an address range; anything else is refused with a message, never
// pasted into a shell line.
import type { Flow, NetworkMap } from "../network-types";

export type Firewall = "ufw" | "firewalld" | "windows";

export const kFirewallNames: Record<Firewall, string> = {
  ufw: "Ubuntu ufw",
  firewalld: "RHEL firewalld",
  windows: "Windows",
};

// What the reader puts in place of the Manager's allowed source.
export const kItNetwork = "<IT network>";

export type Commands = { ok: true; lines: string[] } | { ok: false; error: string };

const kHostName =
  /^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$/;
const kIPv4 = /^(?:(?:25[0-5]|2[0-4]\d|1?\d?\d)\.){3}(?:25[0-5]|2[0-4]\d|1?\d?\d)(?:\/(?:3[0-2]|[12]?\d))?$/;
const kIPv6 = /^(?=[^:]*:[^:]*:)[0-9A-Fa-f:.]+(?:\/(?:12[0-8]|1[01]\d|\d?\d))?$/;

// Whether `value` may stand as a source in a firewall rule: a host name, an IPv4 or IPv6
// address, or either with a prefix length.
export function isNetworkValue(value: string): boolean {
  return kHostName.test(value) || kIPv4.test(value) || kIPv6.test(value);
}

function isPort(port: unknown): port is number {
  return typeof port === "number" && Number.isInteger(port) && port >= 1 && port <= 65535;
}

// The inbound flows that need a rule: a port, TCP, and not the public health address.
export function ruleFlows(map: NetworkMap): Flow[] {
  return map.flows.filter(
    (f) =>
      f.direction === "inbound" && f.port !== undefined && f.port !== 0 && f.proto.includes("tcp") && f.id !== "health",
  );
}

export function ruleLabel(flow: Flow, product: string): string {
  const who = flow.id === "manager" ? "Manager" : flow.id === "proxy" ? "reverse proxy" : "app";
  return `${product} ${who}`;
}

// A shell comment ends at the line's end: a label can never start a second command.
function comment(label: string): string {
  return `   # ${label.replace(/[\r\n]+/g, " ")}`;
}

// A PowerShell text in double quotes: the backtick escapes what would end or expand it.
function powerShellString(text: string): string {
  return `"${text.replace(/[\r\n]+/g, " ").replace(/[`"$\u201C\u201D\u201E]/g, (c) => `\`${c}`)}"`;
}

function command(tool: Firewall, flow: Flow, label: string, source: string): string {
  const port = flow.port as number;
  const manager = flow.id === "manager";
  switch (tool) {
    case "ufw":
      return manager
        ? `sudo ufw allow from ${source} to any port ${port} proto tcp${comment(label)}`
        : `sudo ufw allow ${port}/tcp${comment(label)}`;
    case "firewalld":
      return manager
        ? `sudo firewall-cmd --permanent --add-rich-rule='rule family="ipv4" source address="${source}" port port="${port}" protocol="tcp" accept'${comment(label)}`
        : `sudo firewall-cmd --permanent --add-port=${port}/tcp${comment(label)}`;
    case "windows":
      return (
        `New-NetFirewallRule -DisplayName ${powerShellString(label)} -Direction Inbound -Protocol TCP -LocalPort ${port}` +
        (manager ? ` -RemoteAddress ${source}` : "") +
        " -Action Allow"
      );
  }
}

// The commands for `tool`; `itNetwork` empty keeps the placeholder for the reader to replace.
export function firewallCommands(map: NetworkMap, tool: Firewall, product: string, itNetwork = ""): Commands {
  const source = itNetwork.trim() === "" ? kItNetwork : itNetwork;
  if (source !== kItNetwork && !isNetworkValue(source)) {
    return {
      ok: false,
      error: `"${source}" is not a host name, an address or an address range; write one without blanks, such as 10.0.0.0/8.`,
    };
  }
  const flows = ruleFlows(map);
  const bad = flows.find((f) => !isPort(f.port));
  if (bad) return { ok: false, error: `The port of "${bad.to}" is not a port number: ${String(bad.port)}.` };
  const lines = flows.map((f) => command(tool, f, ruleLabel(f, product), source));
  if (tool === "firewalld" && lines.length > 0) lines.push("sudo firewall-cmd --reload");
  return { ok: true, lines };
}

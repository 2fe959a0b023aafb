import { describe, expect, test } from "vitest";
import { firewallCommands, isNetworkValue, type Firewall } from "./firewall";
import { copyText, csvCell, csvFileName, networkCsv } from "./network-text";
import type { CheckResult, NetworkMap } from "../network-types";

// A small server map: the app, the Manager, the health address (never a rule), a UDP-only
// inbound flow (never a rule), an outbound flow without port and a local one.
function fixture(): NetworkMap {
  return {
    edition: "server",
    flows: [
      {
        id: "app",
        direction: "inbound",
        from: "People's browsers",
        to: "Acme app",
        host: "every address of this server",
        port: 8080,
        proto: "tcp",
        service: "HTTPS",
        encryption: "TLS 1.2+",
        purpose: "The web app",
        where: "KS_LISTEN",
      },
      {
        id: "manager",
        direction: "inbound",
        from: "IT staff",
        to: "Acme Manager",
        port: 8081,
        proto: "tcp",
        service: "HTTP",
        plain: true,
        purpose: "The Manager's console",
        note: "Allow only the IT network",
      },
      {
        id: "health",
        direction: "inbound",
        from: "Monitoring",
        to: "Acme Manager",
        port: 8081,
        proto: "tcp",
        service: "HTTP",
        purpose: "Health address",
      },
      {
        id: "syslog-in",
        direction: "inbound",
        from: "Nobody",
        to: "Acme",
        port: 514,
        proto: "udp",
        service: "Syslog",
        purpose: "none",
      },
      {
        id: "model",
        direction: "outbound",
        from: "Acme app",
        to: "AI model",
        proto: "tcp",
        service: "HTTPS",
        purpose: "-3 answers a minute",
        optional: true,
        checkable: true,
      },
      {
        id: "manager-app",
        direction: "local",
        from: "Acme Manager",
        to: "Acme app",
        host: "127.0.0.1",
        port: 8080,
        proto: "tcp",
        service: "HTTP",
        purpose: "Control",
      },
    ],
    not_needed: ["No update check.", "No connection back from outside."],
    allow: ["api.example.com"],
    proxy: "http://proxy:3128",
  };
}

describe("copy as text", () => {
  test("lists each direction in capitals, then the allow list, the proxy and what is not needed", () => {
    expect(copyText(fixture(), "Acme")).toBe(
      [
        "Acme: network access needed (server edition)",
        "",
        "INBOUND (TO THIS SERVER)",
        "- People's browsers -> Acme app: every address of this server 8080/tcp HTTPS, TLS 1.2+",
        "  The web app",
        "- IT staff -> Acme Manager: 8081/tcp HTTP",
        "  The Manager's console. Allow only the IT network",
        "- Monitoring -> Acme Manager: 8081/tcp HTTP",
        "  Health address",
        "- Nobody -> Acme: 514/udp Syslog",
        "  none",
        "",
        "OUTBOUND (FROM THIS COMPUTER)",
        "- Acme app -> AI model: \u2014/tcp HTTPS (optional)",
        "  -3 answers a minute",
        "",
        "ON THIS COMPUTER (NO RULE)",
        "- Acme Manager -> Acme app: 127.0.0.1 8080/tcp HTTP",
        "  Control",
        "",
        "WEB PROXY / URL FILTER: ALLOW (HTTPS)",
        "- api.example.com",
        "",
        "Web proxy in use: http://proxy:3128",
        "",
        "NOT NEEDED",
        "- No update check.",
        "- No connection back from outside.",
        "",
      ].join("\n"),
    );
  });

  test("leaves out the allow list and the proxy when there are none", () => {
    const map: NetworkMap = { ...fixture(), flows: [], allow: [], proxy: undefined, not_needed: ["x"] };
    expect(copyText(map, "Acme")).toBe("Acme: network access needed (server edition)\n\nNOT NEEDED\n- x\n");
  });
});

describe("CSV", () => {
  test.each([
    ["plain", "plain"],
    ['say "hi"', 'say ""hi""'],
    ["=SUM(A1)", "'=SUM(A1)"],
    ["+1", "'+1"],
    ["-3", "'-3"],
    ["@cmd", "'@cmd"],
    ["\tx", "'\tx"],
    ["\rx", "'\rx"],
    ["a-b", "a-b"],
    ["", ""],
  ])("cell %j is quoted and guarded", (value, inner) => {
    expect(csvCell(value)).toBe(`"${inner}"`);
  });

  test("has the header row, one quoted row per flow in the map's order and CR LF endings", () => {
    const results = new Map<string, CheckResult>([
      ["model", { id: "model", ok: false, ms: 5000, detail: "no answer within 5 s" }],
      ["app", { id: "app", ok: true, ms: 12, detail: "connected" }],
    ]);
    const lines = networkCsv(fixture(), results).split("\r\n");
    expect(lines[0]).toBe(
      '"Direction","From","To","Host / address","Port","Protocol","Service","Encryption","Purpose","Set in","Note","Optional","Check from here"',
    );
    expect(lines[1]).toBe(
      '"Inbound (to this server)","People\'s browsers","Acme app","every address of this server","8080","tcp","HTTPS","TLS 1.2+","The web app","KS_LISTEN","","","OK (12 ms)"',
    );
    expect(lines[5]).toBe(
      '"Outbound (from this computer)","Acme app","AI model","","","tcp","HTTPS","","\'-3 answers a minute","","","yes","FAILED: no answer within 5 s"',
    );
    expect(lines[6]).toMatch(/^"On this computer \(no rule\)",.*,""$/);
    expect(lines).toHaveLength(8);
    expect(lines[7]).toBe("");
  });

  test("is named after the date in UTC", () => {
    expect(csvFileName(new Date("2026-03-01T23:30:00-05:00"))).toBe("network-access-2026-03-02.csv");
  });
});

describe("firewall commands", () => {
  const cases: [Firewall, string[]][] = [
    [
      "ufw",
      [
        "sudo ufw allow 8080/tcp   # Acme app",
        "sudo ufw allow from <IT network> to any port 8081 proto tcp   # Acme Manager",
      ],
    ],
    [
      "firewalld",
      [
        "sudo firewall-cmd --permanent --add-port=8080/tcp   # Acme app",
        `sudo firewall-cmd --permanent --add-rich-rule='rule family="ipv4" source address="<IT network>" port port="8081" protocol="tcp" accept'   # Acme Manager`,
        "sudo firewall-cmd --reload",
      ],
    ],
    [
      "windows",
      [
        'New-NetFirewallRule -DisplayName "Acme app" -Direction Inbound -Protocol TCP -LocalPort 8080 -Action Allow',
        'New-NetFirewallRule -DisplayName "Acme Manager" -Direction Inbound -Protocol TCP -LocalPort 8081 -RemoteAddress <IT network> -Action Allow',
      ],
    ],
  ];
  test.each(cases)("%s: one rule per inbound TCP flow with a port, health excepted", (tool, lines) => {
    expect(firewallCommands(fixture(), tool, "Acme")).toEqual({ ok: true, lines });
  });

  test("a reverse proxy flow is labelled as such", () => {
    const map: NetworkMap = {
      ...fixture(),
      flows: [
        {
          id: "proxy",
          direction: "inbound",
          from: "b",
          to: "p",
          port: 443,
          proto: "tcp+udp",
          service: "HTTPS",
          purpose: "x",
        },
      ],
    };
    expect(firewallCommands(map, "ufw", "Acme")).toEqual({
      ok: true,
      lines: ["sudo ufw allow 443/tcp   # Acme reverse proxy"],
    });
  });

  test("a typed IT network takes the placeholder's place", () => {
    const result = firewallCommands(fixture(), "ufw", "Acme", "10.1.0.0/16");
    expect(result.ok && result.lines[1]).toBe(
      "sudo ufw allow from 10.1.0.0/16 to any port 8081 proto tcp   # Acme Manager",
    );
  });

  test.each(["it net", "10.0.0.1; rm -rf /", "$(reboot)", "a'b", "host\nname", "10.0.0.0/33"])(
    "refuses the IT network %j with a message",
    (value) => {
      for (const tool of ["ufw", "firewalld", "windows"] as Firewall[]) {
        const result = firewallCommands(fixture(), tool, "Acme", value);
        expect(result.ok).toBe(false);
        if (!result.ok) expect(result.error).toContain("is not a host name, an address or an address range");
      }
    },
  );

  test.each(["it.example.com", "10.0.0.0/8", "192.168.1.7", "fd00::/8", "::1"])("accepts %j as a network", (value) => {
    expect(isNetworkValue(value)).toBe(true);
  });

  test("refuses a port that is not a port number", () => {
    const map = fixture();
    (map.flows[0] as { port: unknown }).port = "8080; reboot";
    const result = firewallCommands(map, "ufw", "Acme");
    expect(result.ok).toBe(false);
    if (!result.ok) expect(result.error).toContain("is not a port number");
    map.flows[0].port = 70000;
    expect(firewallCommands(map, "windows", "Acme").ok).toBe(false);
  });

  test("a label cannot end the PowerShell text or open a second shell line", () => {
    const result = firewallCommands(fixture(), "windows", 'A"$x`\nB');
    expect(result.ok && result.lines[0]).toBe(
      'New-NetFirewallRule -DisplayName "A`"`$x`` B app" -Direction Inbound -Protocol TCP -LocalPort 8080 -Action Allow',
    );
    const sh = firewallCommands(fixture(), "ufw", "A\nsudo reboot");
    expect(sh.ok && sh.lines[0]).toBe("sudo ufw allow 8080/tcp   # A sudo reboot app");
  });
});

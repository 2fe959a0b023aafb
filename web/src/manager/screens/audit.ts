// The audit trail: the newest 200 rows, searched on the server 250 ms after the last key, and
// the CSV download of what the search finds.
import { h, mount, notice } from "../../dom";
import { apiLink, errorText, get } from "../api";
import { card, table, when } from "../page";
import type { Screen } from "../screen";

interface Entry {
  at: string;
  actor: string;
  action: string;
  target: string;
  ip: string;
}

const kActions: Record<string, string> = {
  login: "signed in",
  "login.failed": "failed to sign in",
  "login.locked": "was locked out after failed sign-ins",
  logout: "signed out",
  "password.change": "changed the Manager password",
  "app.start": "started the app",
  "app.stop": "stopped the app",
  "app.restart": "restarted the app",
  "app.reset_admin": "reset the app administrator's password",
  "logs.download": "downloaded a log",
  "audit.download": "downloaded the audit trail",
  "settings.change": "changed settings",
  "syslog.test": "sent a syslog test message",
  "network.check": "checked the network",
  "backup.create": "made a backup",
  "backup.restore": "restored a backup",
  "backup.delete": "deleted a backup",
  "upgrade.upload": "uploaded a package",
  "upgrade.schedule": "scheduled an upgrade",
  "upgrade.done": "upgraded",
  "upgrade.back": "went back to the previous version",
  "certificate.install": "installed a certificate",
  "certificate.remove": "removed HTTPS",
  "components.advisory": "added a security advisory",
  "manager.restart": "restarted the Manager",
};

// The action in words, with the target when it is not the actor.
export function actionText(e: Entry): string {
  const words = kActions[e.action] ?? e.action;
  return e.target && e.target !== e.actor ? `${words}: ${e.target}` : words;
}

export const auditScreen: Screen = {
  path: "/audit",
  title: "Audit trail",
  show(root) {
    const search = h("input", { type: "search", name: "q", placeholder: "Search: who, what, address" });
    const link = h("a", { href: apiLink("audit/download"), class: "button" }, "Download (CSV)");
    const rows = h("div");
    let timer: number | undefined;
    let asked = 0;
    const load = async () => {
      const number = ++asked;
      const q = search.value.trim();
      link.setAttribute("href", apiLink("audit/download", { q }));
      try {
        const reply = await get<{ entries: Entry[] }>(
          `audit?${new URLSearchParams({ limit: "200", ...(q ? { q } : {}) })}`,
        );
        if (number !== asked) return;
        mount(
          rows,
          reply.entries.length === 0
            ? h("p", null, "No entries.")
            : table(
                ["When", "Who", "What", "From"],
                reply.entries.map((e) => [when(e.at), e.actor, actionText(e), e.ip]),
              ),
        );
      } catch (error) {
        if (number === asked) mount(rows, notice("error", errorText(error)));
      }
    };
    search.addEventListener("input", () => {
      window.clearTimeout(timer);
      timer = window.setTimeout(() => void load(), 250);
    });
    mount(root, card("Audit trail", h("div", { class: "actions" }, search, link), rows));
    void load();
    return () => window.clearTimeout(timer);
  },
};

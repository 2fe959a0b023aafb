// The administration pages under one tab bar. Each page is a row of kAdminTabs: its address, the
// tab's label, whether it exists only on the server edition (the desktop has one person, so no
// people or sign-ins to manage), whether it also has pages of one item below its address, and the
// view that draws it. The review tab shows how many items wait.
import type { Context } from "../context";
import { h, mount } from "../dom";
import { adminAuditView } from "./admin-audit";
import { adminBackupsView } from "./admin-backups";
import { adminComponentsView } from "./admin-components";
import { adminHealthView } from "./admin-health";
import { adminLogsView } from "./admin-logs";
import { adminModelView } from "./admin-model";
import { adminNetworkView } from "./admin-network";
import { adminPeopleView } from "./admin-people";
import { adminReviewView, waitingCount } from "./admin-review";
import { adminSessionsView } from "./admin-sessions";
import { adminSettingsView } from "./admin-settings";
import { adminSourcesView } from "./admin-sources";
import { adminVerifiedView } from "./admin-verified";

export interface AdminTab {
  path: string;
  label: string;
  serverOnly: boolean;
  // The page of one item at `path`/<id> too; the view then gets the id, or 0 on the tab itself.
  items?: boolean;
  view: (root: HTMLElement, context: Context, id: number) => void | Promise<void>;
}

export const kAdminTabs: AdminTab[] = [
  { path: "/admin/sources", label: "Data sources", serverOnly: false, view: adminSourcesView },
  { path: "/admin/review", label: "Review", serverOnly: false, items: true, view: adminReviewView },
  { path: "/admin/verified", label: "Verified answers", serverOnly: false, view: adminVerifiedView },
  { path: "/admin/people", label: "People", serverOnly: true, view: adminPeopleView },
  { path: "/admin/sign-in", label: "Sign-in", serverOnly: true, view: adminSessionsView },
  { path: "/admin/settings", label: "Settings", serverOnly: false, view: adminSettingsView },
  { path: "/admin/model", label: "AI model", serverOnly: false, view: adminModelView },
  { path: "/admin/audit", label: "Audit", serverOnly: false, view: adminAuditView },
  { path: "/admin/backups", label: "Backups", serverOnly: false, view: adminBackupsView },
  { path: "/admin/health", label: "Health", serverOnly: false, view: adminHealthView },
  { path: "/admin/logs", label: "Logs", serverOnly: false, view: adminLogsView },
  { path: "/admin/network", label: "Network", serverOnly: false, view: adminNetworkView },
  { path: "/admin/components", label: "Components", serverOnly: false, view: adminComponentsView },
];

// The tabs this edition shows.
export function adminTabsFor(context: Context): AdminTab[] {
  return kAdminTabs.filter((tab) => !tab.serverOnly || context.me.edition === "server");
}

function tabBar(context: Context, current: AdminTab): HTMLElement {
  return h(
    "nav",
    { class: "admin-tabs", "aria-label": "Administration" },
    adminTabsFor(context).map((tab) => {
      const link = h(
        "a",
        { href: tab.path, "data-link": true, "aria-current": tab === current ? "page" : null },
        tab.label,
      );
      if (tab.path === "/admin/review") waitingCount(link);
      return link;
    }),
  );
}

// The address pattern of a tab's pages.
export function adminPattern(tab: AdminTab): RegExp {
  return new RegExp(`^${tab.path}${tab.items ? "(?:/(\\d+))?" : ""}$`);
}

// Draws `tab`'s page under the tab bar; `id` names one item of a tab that has item pages.
export function adminPage(page: HTMLElement, context: Context, tab: AdminTab, id = 0): void | Promise<void> {
  const slot = h("div", { class: "admin-page" });
  mount(page, tabBar(context, tab), slot);
  return tab.view(slot, context, id);
}

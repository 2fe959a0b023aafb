// The console around the screens: the side navigation, the header with the screen's title, the
// light/dark switch and the account menu, and the page addresses of the screens.
import { h, mount } from "../dom";
import { post } from "./api";
import { brand } from "./page";
import type { Screen } from "./screen";
import { showPasswordForm, type Me } from "./signin";
import { auditScreen } from "./screens/audit";
import { backupsScreen } from "./screens/backups";
import { certificatesScreen } from "./screens/certificates";
import { componentsScreen } from "./screens/components";
import { diagnosticsScreen } from "./screens/diagnostics";
import { hostScreen } from "./screens/host";
import { logsScreen } from "./screens/logs";
import { networkScreen } from "./screens/network";
import { overviewScreen } from "./screens/overview";
import { settingsScreen } from "./screens/settings";
import { upgradeScreen } from "./screens/upgrade";

const kScreens: Screen[] = [
  overviewScreen,
  upgradeScreen,
  backupsScreen,
  settingsScreen,
  certificatesScreen,
  hostScreen,
  networkScreen,
  componentsScreen,
  logsScreen,
  diagnosticsScreen,
  auditScreen,
];

function screenFor(path: string): Screen {
  return kScreens.find((s) => s.path === path) ?? overviewScreen;
}

function toggleTheme(): void {
  const dark = document.documentElement.dataset.theme !== "dark";
  document.documentElement.dataset.theme = dark ? "dark" : "light";
}

// Shows the console; returns what ends the current screen's polling.
export function showConsole(root: HTMLElement, me: Me, restart: () => void): () => void {
  let leave: (() => void) | void;
  const content = h("main", { class: "content" });
  const title = h("h1", null);
  const nav = h("nav", { class: "side" });

  const open = (path: string, push: boolean) => {
    if (leave) leave();
    const screen = screenFor(path);
    if (push && location.pathname !== path) history.pushState(null, "", path);
    title.textContent = screen.title;
    for (const link of nav.querySelectorAll("a")) link.classList.toggle("current", link.dataset.path === screen.path);
    nav.classList.remove("open");
    content.replaceChildren();
    leave = screen.show(content);
  };

  mount(
    nav,
    kScreens.map((s) =>
      h(
        "a",
        { href: s.path, "data-path": s.path, onclick: (e: Event) => (e.preventDefault(), open(s.path, true)) },
        s.title,
      ),
    ),
  );
  const menu = h(
    "details",
    { class: "account" },
    h("summary", null, me.account.username),
    h(
      "div",
      { class: "menu" },
      h(
        "p",
        null,
        h("strong", null, me.account.username),
        h("br"),
        "Manager account",
        h("br"),
        `Version ${me.version}`,
      ),
      h("button", { type: "button", onclick: () => changePassword() }, "Change password"),
      h("button", { type: "button", onclick: () => void signOut() }, "Sign out"),
    ),
  );
  const changePassword = () => {
    if (leave) leave();
    leave = undefined;
    showPasswordForm(root, me, restart, restart);
  };
  const signOut = async () => {
    try {
      await post("logout");
    } finally {
      restart();
    }
  };
  const popState = () => open(location.pathname, false);
  window.addEventListener("popstate", popState);

  mount(
    root,
    h(
      "div",
      { class: "console" },
      h("aside", null, h("div", { class: "product" }, `${brand.product} Manager`), nav),
      h(
        "div",
        { class: "main" },
        h(
          "header",
          null,
          h(
            "button",
            { type: "button", class: "menu-button", "aria-label": "Menu", onclick: () => nav.classList.toggle("open") },
            "\u2630",
          ),
          title,
          h("button", { type: "button", class: "theme", onclick: toggleTheme }, "Light / dark"),
          menu,
        ),
        content,
      ),
    ),
  );
  open(location.pathname, false);
  return () => {
    if (leave) leave();
    window.removeEventListener("popstate", popState);
  };
}

// The page's entry: reads the brand, finds out who is signed in, and draws the screen for the
// address: sign-in, the terms, the forced password change, or the signed-in pages.
import { ApiError, errorText, get, onSessionProblem, post } from "./api";
import { loadBrand } from "./brand";
import type { Context } from "./context";
import { h, mount, notice } from "./dom";
import { navigate, onNavigate } from "./nav";
import "./styles.css";
import { loadTabKey, startHeartbeat } from "./tab";
import { toggleTheme } from "./theme";
import type { Brand, Me } from "./types";
import { accountView } from "./views/account";
import { activityView } from "./views/activity";
import { adminPage, adminPattern, adminTabsFor } from "./views/admin-tabs";
import { askView } from "./views/ask";
import { boardView, boardsView, savedView, shareView } from "./views/boards";
import { studioView } from "./views/studio";
import { briefView, briefsView } from "./views/briefs";
import { connectView } from "./views/connect";
import { dictionaryView } from "./views/dictionary";
import { forcedPasswordView } from "./views/password";
import { secondStepView, signInView } from "./views/signin";
import { sourcePageView } from "./views/source-page";
import { sourcesView } from "./views/sources";
import { termsView } from "./views/terms";
import { uploadView } from "./views/upload";
import { wizardView } from "./views/wizard";

const root = document.getElementById("app")!;
let heartbeat = false;

async function readMe(): Promise<Me | null> {
  try {
    return await get<Me>("/api/me", { quiet: true });
  } catch (error) {
    if (error instanceof ApiError && error.code === "KS3-1001") return null;
    throw error;
  }
}

// The part of the product a path belongs to: its first segment; conversations belong to asking.
function section(path: string): string {
  const first = path.split("/")[1] ?? "";
  return first === "c" ? "" : first;
}

function header(context: Context): HTMLElement {
  const { brand, me } = context;
  const link = (href: string, label: string) =>
    h(
      "a",
      {
        href,
        "data-link": true,
        "aria-current": section(location.pathname) === section(href) ? "page" : null,
      },
      label,
    );
  const signOut = h("button", { type: "button", class: "ghost" }, "Sign out");
  signOut.addEventListener("click", async () => {
    await post("/api/auth/logout").catch(() => undefined);
    navigate("/signin", { replace: true });
  });
  const theme = h(
    "button",
    { type: "button", class: "ghost", "aria-label": "Switch between light and dark theme", title: "Light or dark" },
    "◐",
  );
  theme.addEventListener("click", toggleTheme);
  // On a phone the menu folds behind one button, so that the bar stays one line high.
  const menu = h(
    "div",
    { class: "menu", id: "main-menu" },
    h(
      "nav",
      { class: "main-nav", "aria-label": "Main" },
      link("/", "Ask"),
      link("/data", "Data"),
      link("/boards", "Boards"),
      link("/briefs", "Briefs"),
      me.can.draft_dictionary ? link("/dictionary", "Dictionary") : null,
      me.can.admin ? link("/admin/sources", "Admin") : null,
      link("/activity", "Activity"),
      link("/account", "Account"),
    ),
    h(
      "div",
      { class: "topbar-end" },
      h("span", { class: "who muted" }, me.user.display_name || me.user.username),
      theme,
      signOut,
    ),
  );
  const menuButton = h(
    "button",
    { type: "button", class: "ghost menu-button", "aria-expanded": "false", "aria-controls": "main-menu" },
    "Menu",
  );
  const fold = (open: boolean) => {
    menuButton.setAttribute("aria-expanded", String(open));
    menu.classList.toggle("open", open);
  };
  menuButton.addEventListener("click", () => fold(menuButton.getAttribute("aria-expanded") !== "true"));
  menu.addEventListener("keydown", (event) => {
    if (event.key !== "Escape" || !menu.classList.contains("open")) return;
    fold(false);
    menuButton.focus();
  });
  return h(
    "header",
    { class: "topbar" },
    h(
      "a",
      { href: "/", "data-link": true, class: "brand" },
      brand.logo_url ? h("img", { src: brand.logo_url, alt: "", height: 28 }) : null,
      h("span", null, brand.short_name || brand.product),
    ),
    menuButton,
    menu,
  );
}

// What a screen needs the signed-in person to be allowed (a key of Me.can), and what someone
// without that permission is told in its place.
interface Role {
  can: keyof Me["can"];
  refusal: string;
}

const addsFiles: Role = { can: "add_files", refusal: "Adding files is for power users and administrators." };

// The signed-in pages: the first route whose pattern matches the path draws the page, given the
// pattern's captured parts (undefined where an optional part is absent).
interface Route {
  pattern: RegExp;
  role?: Role;
  view: (page: HTMLElement, context: Context, parts: (string | undefined)[]) => void | Promise<void>;
}

const routes: Route[] = [
  { pattern: /^\/(?:c\/(\d+))?$/, view: (page, context, [id]) => askView(page, context, id ? Number(id) : 0) },
  { pattern: /^\/data$/, view: (page, context) => sourcesView(page, context) },
  { pattern: /^\/data\/(\d+)$/, view: (page, context, [id]) => sourcePageView(page, context, Number(id)) },
  { pattern: /^\/data\/add$/, role: addsFiles, view: (page, context) => uploadView(page, context) },
  {
    pattern: /^\/data\/import(?:\/([^/]+))?$/,
    role: addsFiles,
    view: (page, _context, [session]) => wizardView(page, decodeURIComponent(session ?? "")),
  },
  {
    pattern: /^\/data\/connect$/,
    role: { can: "admin", refusal: "Connecting databases is for administrators." },
    view: (page) => connectView(page),
  },
  {
    pattern: /^\/dictionary(?:\/(\d+))?$/,
    role: { can: "draft_dictionary", refusal: "The data dictionary is for power users and administrators." },
    view: (page, context, [source]) => dictionaryView(page, context, Number(source ?? 0)),
  },
  { pattern: /^\/saved$/, view: (page) => savedView(page) },
  { pattern: /^\/boards$/, view: (page, context) => boardsView(page, context) },
  {
    pattern: /^\/boards\/new$/,
    role: { can: "build_boards", refusal: "The board studio is for power users and administrators." },
    view: (page) => studioView(page),
  },
  { pattern: /^\/boards\/(\d+)$/, view: (page, _context, [id]) => boardView(page, Number(id)) },
  { pattern: /^\/briefs$/, view: (page) => briefsView(page) },
  { pattern: /^\/briefs\/(\d+)$/, view: (page, _context, [id]) => briefView(page, Number(id)) },
  { pattern: /^\/s\/([A-Za-z0-9_-]+)$/, view: (page, _context, [token]) => shareView(page, token ?? "") },
  { pattern: /^\/activity$/, view: (page, context) => activityView(page, context) },
  { pattern: /^\/account$/, view: (page, context) => accountView(page, context) },
];

const kAdministers: Role = { can: "admin", refusal: "The administration pages are for administrators." };

// The administration pages of this edition, each under the tab bar.
function adminRoutes(context: Context): Route[] {
  return adminTabsFor(context).map((tab) => ({
    pattern: adminPattern(tab),
    role: kAdministers,
    view: (page, pageContext, [id]) => adminPage(page, pageContext, tab, Number(id ?? 0)),
  }));
}

async function draw(brand: Brand): Promise<void> {
  const path = location.pathname;
  if (path === "/signin") return signInView(root, brand, () => void draw(brand));
  if (path === "/signin/mfa") return secondStepView(root, brand, () => void draw(brand));

  let me: Me | null;
  try {
    me = await readMe();
  } catch (error) {
    mount(root, h("main", { class: "page narrow" }, notice("error", errorText(error))));
    return;
  }
  if (!me) {
    const next = path === "/" ? "" : `?next=${encodeURIComponent(path + location.search)}`;
    navigate(`/signin${next}`, { replace: true });
    return;
  }
  const context: Context = {
    brand,
    me,
    refresh: async () => {
      context.me = (await readMe()) ?? context.me;
    },
  };
  document.title = brand.product;
  if (me.edition === "desktop" && !heartbeat) {
    heartbeat = true;
    startHeartbeat();
  }
  // The terms come first: the password change is reachable only once they are accepted.
  if (me.legal.required) return termsView(root, context, () => void draw(brand));
  if (me.user.must_change_password) return forcedPasswordView(root, () => draw(brand));

  const page = h("div", { class: "page-slot" });
  mount(root, header(context), page);
  for (const route of [...routes, ...adminRoutes(context)]) {
    const match = route.pattern.exec(path);
    if (!match) continue;
    if (route.role && !me.can[route.role.can])
      return mount(page, h("main", { class: "page" }, notice("error", route.role.refusal)));
    return route.view(page, context, match.slice(1));
  }
  mount(
    page,
    h(
      "main",
      { class: "page" },
      h("h1", null, "Page not found"),
      h("a", { href: "/", "data-link": true }, "Go to the start page"),
    ),
  );
}

async function start(): Promise<void> {
  loadTabKey();
  const brand = await loadBrand();
  // A session that ended or a pending step found by any request sends the page back through
  // the start, which shows the right screen.
  onSessionProblem((error) => {
    if (error.code === "KS3-1001") navigate(`/signin?next=${encodeURIComponent(location.pathname)}`, { replace: true });
    else void draw(brand);
  });
  onNavigate(() => void draw(brand));
  await draw(brand);
}

void start();

// The signed-in person's own settings: theme, password and two-step sign-in (enrolment shows
// the QR code and the grouped secret, asks for a confirming code, then shows the recovery codes
// once).
import { errorText, get, post } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { currentTheme, setTheme } from "../theme";
import { busy, field } from "./form";
import { passwordForm } from "./password";

interface TwoStep {
  enabled: boolean;
  enabled_at: string | null;
  recovery_left: number;
}

interface Setup {
  secret: string;
  uri: string;
  qr: string;
  account: string;
  issuer: string;
}

function recoveryCodes(codes: string[]): HTMLElement {
  return h(
    "div",
    { class: "stack" },
    notice("ok", "Two-step sign-in is on."),
    h(
      "p",
      null,
      "Keep these recovery codes somewhere safe. Each works once if you lose your phone. They are shown only now.",
    ),
    h(
      "ul",
      { class: "codes" },
      codes.map((c) => h("li", null, h("code", null, c))),
    ),
  );
}

async function twoStepSection(slot: HTMLElement, context: Context): Promise<void> {
  const status = h("div", { class: "status-slot" });
  let state: TwoStep;
  try {
    state = await get<TwoStep>("/api/me/mfa");
  } catch (error) {
    mount(slot, notice("error", errorText(error)));
    return;
  }
  if (state.enabled) {
    mount(slot, h("p", null, `Two-step sign-in is on. Recovery codes left: ${state.recovery_left}.`));
    return;
  }
  const password = h("input", { type: "password", autocomplete: "current-password" });
  const start = h("button", { type: "submit", class: "primary" }, "Set up two-step sign-in");
  const form = h(
    "form",
    { class: "stack" },
    h("p", null, "Protect your account with a code from an authenticator app."),
    field("Your password", password),
    status,
    start,
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    try {
      const setup = await busy(start, "Preparing…", () =>
        post<Setup>("/api/me/mfa/setup", { password: password.value }),
      );
      const code = h("input", { autocomplete: "one-time-code", inputmode: "numeric", maxlength: 6 });
      const confirm = h("button", { type: "submit", class: "primary" }, "Turn on");
      const enrol = h(
        "form",
        { class: "stack" },
        h("p", null, "Scan this code with your authenticator app, or type the key by hand."),
        h("img", { src: setup.qr, alt: `QR code for ${setup.issuer}`, class: "qr", width: 200, height: 200 }),
        h("p", null, "Key: ", h("code", { class: "secret" }, setup.secret)),
        field("The 6-digit code the app shows now", code),
        status,
        confirm,
      );
      enrol.addEventListener("submit", async (e) => {
        e.preventDefault();
        try {
          const reply = await busy(confirm, "Checking…", () =>
            post<{ recovery_codes: string[] }>("/api/me/mfa/enable", { code: code.value.trim() }),
          );
          mount(slot, recoveryCodes(reply.recovery_codes));
          await context.refresh();
        } catch (error) {
          mount(status, notice("error", errorText(error)));
        }
      });
      mount(slot, enrol);
      code.focus();
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  mount(slot, form);
}

export function accountView(root: Element, context: Context): void {
  const theme = h(
    "select",
    { id: "theme" },
    h("option", { value: "light" }, "Light"),
    h("option", { value: "dark" }, "Dark"),
  );
  theme.value = currentTheme();
  theme.addEventListener("change", () => setTheme(theme.value === "dark" ? "dark" : "light"));
  const twoStep = h("div", null, h("p", { class: "muted" }, "Loading…"));
  mount(
    root,
    h(
      "main",
      { class: "page narrow" },
      h("h1", null, "Your account"),
      h("p", null, `${context.me.user.display_name || context.me.user.username} · ${context.me.user.role_label}`),
      h("section", { class: "panel" }, h("h2", null, "Appearance"), field("Theme", theme)),
      h(
        "section",
        { class: "panel" },
        h("h2", null, "Password"),
        passwordForm(() => context.refresh()),
      ),
      context.me.edition === "server"
        ? h("section", { class: "panel" }, h("h2", null, "Two-step sign-in"), twoStep)
        : null,
      h("p", { class: "muted" }, `${context.brand.product} ${context.me.version}`),
    ),
  );
  if (context.me.edition === "server") void twoStepSection(twoStep, context);
}

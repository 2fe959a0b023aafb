// The sign-in page and the second step of a two-step sign-in.
import { ApiError, errorText, post } from "../api";
import { h, mount, notice } from "../dom";
import { navigate, safeNext } from "../nav";
import type { Brand, User } from "../types";
import { busy, field } from "./form";

function frame(brand: Brand, title: string, ...body: (Node | null)[]): HTMLElement {
  return h(
    "main",
    { class: "auth" },
    h(
      "section",
      { class: "auth-card" },
      h(
        "div",
        { class: "auth-brand" },
        h("img", { src: "/brand/logo.svg", alt: "", width: 40, height: 40 }),
        h("span", null, brand.product),
      ),
      h("h1", null, title),
      ...body,
      h(
        "p",
        { class: "legal-links muted" },
        h("a", { href: "/legal/terms" }, "Terms"),
        " · ",
        h("a", { href: "/legal/privacy" }, "Privacy"),
        " · ",
        h("a", { href: "/legal/eula" }, "Licence"),
      ),
    ),
  );
}

export function signInView(root: Element, brand: Brand, done: () => void): void {
  const params = new URLSearchParams(location.search);
  const next = safeNext(params.get("next"));
  const username = h("input", { name: "username", autocomplete: "username", required: true, autofocus: true });
  const password = h("input", { name: "password", type: "password", autocomplete: "current-password", required: true });
  const status = h("div", { class: "status-slot" });
  if (params.get("link") === "expired") {
    status.append(
      notice("info", "That sign-in link has expired or was already used. Sign in with your user name and password."),
    );
  }
  const submit = h("button", { type: "submit", class: "primary" }, "Sign in");
  const form = h(
    "form",
    { class: "stack", novalidate: true },
    field("User name", username),
    field("Password", password),
    status,
    submit,
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    status.replaceChildren();
    if (!username.value.trim() || !password.value) {
      mount(status, notice("error", "Type your user name and password."));
      return;
    }
    try {
      const reply = await busy(submit, "Signing in…", () =>
        post<User | { mfa_required: true; step: string }>(
          "/api/auth/login",
          { username: username.value, password: password.value },
          { quiet: true },
        ),
      );
      if ("mfa_required" in reply) {
        navigate(`/signin/mfa?next=${encodeURIComponent(next)}#${reply.step}`, { replace: true });
        return;
      }
      history.replaceState(null, "", next);
      done();
    } catch (error) {
      mount(status, notice("error", errorText(error)));
      password.select();
    }
  });
  mount(root, frame(brand, "Sign in", form));
  username.focus();
}

export function secondStepView(root: Element, brand: Brand, done: () => void): void {
  const step = location.hash.slice(1);
  if (!step) {
    navigate("/signin", { replace: true });
    return;
  }
  const code = h("input", {
    name: "code",
    autocomplete: "one-time-code",
    inputmode: "text",
    required: true,
    autofocus: true,
    maxlength: 20,
  });
  const status = h("div", { class: "status-slot" });
  const submit = h("button", { type: "submit", class: "primary" }, "Continue");
  const form = h(
    "form",
    { class: "stack" },
    h("p", null, "Type the 6-digit code your authenticator app shows now, or one of your recovery codes."),
    field("Code", code),
    status,
    submit,
    h("p", { class: "muted" }, h("a", { href: "/signin", "data-link": true }, "Back to sign-in")),
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    try {
      const reply = await busy(submit, "Checking…", () =>
        post<{ user: User; next: string }>("/api/auth/mfa", { step, code: code.value.trim() }, { quiet: true }),
      );
      const next = new URLSearchParams(location.search).get("next");
      history.replaceState(null, "", safeNext(next && next !== "/" ? next : reply.next));
      done();
    } catch (error) {
      // An expired or spent step cannot be retried: start again from the password.
      if (error instanceof ApiError && error.code === "KS3-1018") {
        navigate("/signin", { replace: true });
        return;
      }
      mount(status, notice("error", errorText(error)));
      code.select();
    }
  });
  mount(root, frame(brand, "Two-step sign-in", form));
  code.focus();
}

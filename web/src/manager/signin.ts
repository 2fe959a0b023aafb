// The sign-in screen and the password form (forced after a first sign-in, or opened from the
// account menu). The browser checks what it can before anything is sent.
import { h, mount, notice } from "../dom";
import { ApiError, errorText, post } from "./api";
import { passwordProblem } from "./checks";
import { t } from "./page";

export interface Me {
  account: { username: string; must_change_password: boolean };
  password_rules: { min: number };
  version: string;
}

export function showSignIn(root: HTMLElement, signedIn: () => void): void {
  const username = h("input", { name: "username", autocomplete: "username" });
  const password = h("input", { name: "password", type: "password", autocomplete: "current-password" });
  const message = h("div", { class: "message" });
  const submit = h("button", { type: "submit", class: "primary" }, "Sign in");
  const form = h(
    "form",
    { class: "signin card", novalidate: true },
    h("h1", null, t("Sign in to the {product} Manager")),
    h(
      "p",
      null,
      t("Start, stop and look after {product} on this server. This is not the account you use in {product} itself."),
    ),
    h("label", null, "User name", username),
    h("label", null, "Password", password),
    message,
    submit,
    h(
      "p",
      { class: "hint" },
      "The first one-time password is in the file manager/manager-initial-password.txt in the data folder. " +
        'Run the command "manage reset-password" on the server to make a new one.',
    ),
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    if (!username.value.trim() || !password.value) {
      mount(message, notice("error", "Enter the user name and the password."));
      return;
    }
    submit.disabled = true;
    try {
      await post("login", { username: username.value.trim(), password: password.value });
      signedIn();
    } catch (error) {
      mount(message, notice("error", errorText(error)));
    } finally {
      submit.disabled = false;
    }
  });
  mount(root, h("main", { class: "signin-page" }, form));
  username.focus();
}

// The password form; `cancel` absent when the change is forced.
export function showPasswordForm(root: HTMLElement, me: Me, done: () => void, cancel?: () => void): void {
  const current = h("input", { name: "current", type: "password", autocomplete: "current-password" });
  const next = h("input", { name: "new", type: "password", autocomplete: "new-password" });
  const repeat = h("input", { name: "repeat", type: "password", autocomplete: "new-password" });
  const message = h("div", { class: "message" });
  const submit = h("button", { type: "submit", class: "primary" }, "Change password");
  const form = h(
    "form",
    { class: "password card", novalidate: true },
    h("h1", null, "Choose a new Manager password"),
    cancel
      ? null
      : h("p", null, "The password you signed in with was for one use only. Choose your own before you go on."),
    h("label", null, "Current password", current),
    h("label", null, "New password", next),
    h("label", null, "New password again", repeat),
    message,
    submit,
    cancel
      ? h("a", { href: "#", class: "cancel", onclick: (e: Event) => (e.preventDefault(), cancel()) }, "Cancel")
      : null,
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const problem = passwordProblem(current.value, next.value, repeat.value, me.password_rules.min);
    if (problem) {
      mount(message, notice("error", problem));
      return;
    }
    submit.disabled = true;
    try {
      await post("password", { current: current.value, new: next.value });
      done();
    } catch (error) {
      const wrong = error instanceof ApiError && error.code === "KS3-1002";
      mount(message, notice("error", wrong ? "The current password is wrong." : errorText(error)));
    } finally {
      submit.disabled = false;
    }
  });
  mount(root, h("main", { class: "signin-page" }, form));
  current.focus();
}

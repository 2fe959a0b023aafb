// Changing the password: forced after the first sign-in, or chosen from the account page.
import { errorText, post } from "../api";
import { h, mount, notice } from "../dom";
import { busy, field } from "./form";

const kMinLength = 10;

// Builds the form; `done` runs after the change went through.
export function passwordForm(done: () => void | Promise<void>): HTMLFormElement {
  const current = h("input", { type: "password", name: "current", autocomplete: "current-password", required: true });
  const fresh = h("input", {
    type: "password",
    name: "new",
    autocomplete: "new-password",
    required: true,
    minlength: kMinLength,
  });
  const repeat = h("input", { type: "password", name: "repeat", autocomplete: "new-password", required: true });
  const status = h("div", { class: "status-slot" });
  const submit = h("button", { type: "submit", class: "primary" }, "Change password");
  const form = h(
    "form",
    { class: "stack", novalidate: true },
    field("Current password", current),
    field("New password", fresh, `At least ${kMinLength} characters.`),
    field("New password again", repeat),
    status,
    submit,
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const problem = !current.value
      ? "Type your current password."
      : new TextEncoder().encode(fresh.value).length < kMinLength
        ? `The new password must be at least ${kMinLength} characters.`
        : fresh.value !== repeat.value
          ? "The two new passwords are not the same."
          : "";
    if (problem) {
      mount(status, notice("error", problem));
      return;
    }
    try {
      await busy(submit, "Changing…", () => post("/api/auth/password", { current: current.value, new: fresh.value }));
      form.reset();
      mount(status, notice("ok", "Your password was changed."));
      await done();
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  return form;
}

export function forcedPasswordView(root: Element, done: () => Promise<void>): void {
  const form = passwordForm(done);
  mount(
    root,
    h(
      "main",
      { class: "page narrow" },
      h("h1", null, "Choose your own password"),
      h("p", null, "You signed in with a one-time password. Choose a new one to continue."),
      form,
    ),
  );
  form.querySelector("input")?.focus();
}

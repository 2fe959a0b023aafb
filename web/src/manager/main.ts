// The Manager's console page: asks who is signed in, then shows the sign-in screen, the forced
// password change, or the console.
import "./manager.css";
import { h, mount } from "../dom";
import { ApiError, errorText, get, onSignedOut } from "./api";
import { brand } from "./page";
import { showConsole } from "./shell";
import { showPasswordForm, showSignIn, type Me } from "./signin";

const root = document.getElementById("app") as HTMLElement;
document.title = `${brand.product} Manager`;

let leave: () => void = () => {};

export async function start(): Promise<void> {
  leave();
  leave = () => {};
  let me: Me;
  try {
    me = await get<Me>("me");
  } catch (error) {
    if (error instanceof ApiError && error.status === 401) return showSignIn(root, () => void start());
    mount(
      root,
      h(
        "main",
        { class: "signin-page" },
        h(
          "section",
          { class: "card", role: "alert" },
          h("h1", null, "The Manager could not be asked"),
          h("p", null, errorText(error)),
          h("button", { type: "button", onclick: () => location.reload() }, "Reload"),
        ),
      ),
    );
    return;
  }
  if (me.account.must_change_password) return showPasswordForm(root, me, () => void start());
  leave = showConsole(root, me, () => void start());
}

onSignedOut(() => void start());
void start();

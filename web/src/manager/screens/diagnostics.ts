// Diagnostics: the report's two downloads, and whether the app runs to put in it.
import { h, mount, notice } from "../../dom";
import { apiLink, errorText, get } from "../api";
import { card, t } from "../page";
import type { Screen } from "../screen";
import type { Overview } from "./overview";

export const diagnosticsScreen: Screen = {
  path: "/diagnostics",
  title: "Diagnostics",
  show(root) {
    const state = h("div");
    mount(
      root,
      card(
        "Diagnostics report",
        h("p", null, "One file for support: versions, settings without secrets, the host, recent errors and checks."),
        state,
        h(
          "div",
          { class: "actions" },
          h("a", { class: "button", href: apiLink("diagnostics") }, "Download the report"),
          h("a", { class: "button", href: apiLink("diagnostics", { format: "json" }) }, "As JSON"),
        ),
      ),
    );
    get<Overview>("overview")
      .then((o) =>
        mount(
          state,
          o.app.state === "running"
            ? notice("ok", t("{product} is running: the report includes what it says about itself."))
            : notice("info", t("{product} is not running: the report holds only what the Manager sees.")),
        ),
      )
      .catch((error) => mount(state, notice("error", errorText(error))));
  },
};

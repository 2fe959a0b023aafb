// Settings: the editable server settings with their source, checked in the browser before they
// are saved, then the restart that applies them.
import { h, mount, notice } from "../../dom";
import { errorText, get, post, put } from "../api";
import { settingProblem, type SettingItem } from "../checks";
import { button, card, t, table } from "../page";
import type { Screen } from "../screen";
import { waitForManager } from "./restart";

interface Setting extends SettingItem {
  group: string;
  apply: string;
  value: string;
  source: string;
  read_only?: boolean;
  meaning?: string;
  pending?: string;
}

interface Page {
  settings: Setting[];
  restart: string;
  problem?: string;
  app_state?: string;
}

export const settingsScreen: Screen = {
  path: "/settings",
  title: "Settings",
  show(root) {
    const message = h("div", { class: "message" });
    const search = h("input", { type: "search", name: "search", placeholder: "Find a setting" });
    const inputs = new Map<string, HTMLInputElement>();
    let page: Page | null = null;

    const edited = (): Record<string, string> => {
      const changes: Record<string, string> = {};
      for (const s of page?.settings ?? []) {
        const input = inputs.get(s.key);
        if (input && input.value !== s.value) changes[s.key] = input.value;
      }
      return changes;
    };
    const save = async () => {
      const changes = edited();
      for (const s of page?.settings ?? []) {
        const problem = key(changes, s.key) ? settingProblem(s, changes[s.key]) : "";
        if (problem) return mount(message, notice("error", `${s.key}: ${problem}`));
      }
      try {
        page = await put<Page>("settings", { changes });
        draw();
        mount(message, notice("ok", "Saved."));
      } catch (error) {
        mount(message, notice("error", errorText(error)));
      }
    };
    const syslogTest = async () => {
      const settings: Record<string, string> = {};
      for (const [k, input] of inputs) if (k.startsWith("KS_SYSLOG_")) settings[k] = input.value;
      try {
        await post("syslog/test", { settings });
        mount(message, notice("ok", "The test message was sent."));
      } catch (error) {
        mount(message, notice("error", errorText(error)));
      }
    };
    const restart = async (route: string) => {
      try {
        await post(route);
        if (route === "manager/restart") await waitForManager(root);
        await load();
      } catch (error) {
        mount(message, notice("error", errorText(error)));
      }
    };
    const draw = () => {
      if (!page) return;
      const words = search.value.toLowerCase();
      const rows = page.settings
        .filter((s) => !words || `${s.key} ${s.group} ${s.meaning ?? ""}`.toLowerCase().includes(words))
        .map((s) => {
          let input = inputs.get(s.key);
          if (!input) {
            input = h("input", {
              name: s.key,
              value: s.value,
              disabled: Boolean(s.read_only) || s.source === "environment",
            });
            inputs.set(s.key, input);
          }
          return [
            h("span", null, s.key, h("br"), h("span", { class: "muted" }, s.meaning ?? "")),
            s.source,
            input,
            s.pending ? h("span", { class: "tag warn" }, `restart ${s.pending}`) : "",
          ];
        });
      const restartOffer =
        page.restart === "manager"
          ? button("Restart the Manager", () => void restart("manager/restart"), { class: "primary" })
          : page.restart === "app"
            ? button(
                t("Restart {product}"),
                () => void restart(page?.app_state === "stopped" ? "app/start" : "app/restart"),
                { class: "primary" },
              )
            : null;
      mount(
        root,
        card(
          "Settings",
          page.problem ? notice("error", page.problem) : null,
          h(
            "div",
            { class: "actions" },
            search,
            button("Save changes", () => void save(), { class: "primary" }),
            button("Send a test message", () => void syslogTest()),
            restartOffer,
          ),
          message,
          table(["Setting", "Source", "Value", ""], rows),
        ),
      );
    };
    const load = async () => {
      try {
        page = await get<Page>("settings");
        inputs.clear();
        draw();
      } catch (error) {
        mount(root, notice("error", errorText(error)));
      }
    };
    search.addEventListener("input", draw);
    void load();
  },
};

function key(changes: Record<string, string>, name: string): boolean {
  return Object.prototype.hasOwnProperty.call(changes, name);
}

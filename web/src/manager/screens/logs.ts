// The logs: the newest 200 lines of the app's or the Manager's log at a chosen level, filtered
// in the browser, optionally asked again every 5 seconds while the tab is visible.
import { h, mount, notice } from "../../dom";
import { apiLink, errorText, get } from "../api";
import { card, table, when } from "../page";
import { poll } from "../poll";
import type { Screen } from "../screen";

interface Line {
  time: string;
  level: string;
  message: string;
  code?: string;
  detail?: string;
}

function select(name: string, options: [string, string][]): HTMLSelectElement {
  return h(
    "select",
    { name },
    options.map(([value, label]) => h("option", { value }, label)),
  );
}

export const logsScreen: Screen = {
  path: "/logs",
  title: "Logs",
  show(root) {
    const log = select("log", [
      ["app", "The app"],
      ["manager", "The Manager"],
    ]);
    const level = select("level", [
      ["info", "Info and above"],
      ["warn", "Warnings and errors"],
      ["error", "Errors"],
    ]);
    const filter = h("input", { type: "search", name: "filter", placeholder: "Filter by words" });
    const auto = h("input", { type: "checkbox", name: "auto" });
    const download = h(
      "a",
      { class: "button", href: apiLink("logs/download", { log: "app" }) },
      "Download the whole log",
    );
    const rows = h("div");
    let lines: Line[] = [];
    const show = () => {
      const words = filter.value.toLowerCase().split(/\s+/).filter(Boolean);
      const shown = lines.filter((l) =>
        words.every((w) => `${l.message} ${l.code ?? ""} ${l.detail ?? ""}`.toLowerCase().includes(w)),
      );
      mount(
        rows,
        shown.length === 0
          ? h("p", null, "No lines.")
          : table(
              ["Time", "Level", "Message", "Code", "Detail"],
              shown.map((l) => [when(l.time), l.level, l.message, l.code ?? "", l.detail ?? ""]),
            ),
      );
    };
    const load = async () => {
      download.setAttribute("href", apiLink("logs/download", { log: log.value }));
      try {
        lines = (
          await get<{ lines: Line[] }>(
            `logs?${new URLSearchParams({ log: log.value, level: level.value, limit: "200" })}`,
          )
        ).lines;
        show();
      } catch (error) {
        mount(rows, notice("error", errorText(error)));
      }
    };
    let stopPolling = () => {};
    auto.addEventListener("change", () => {
      stopPolling();
      stopPolling = auto.checked ? poll(load, () => 5000) : () => {};
    });
    log.addEventListener("change", () => void load());
    level.addEventListener("change", () => void load());
    filter.addEventListener("input", show);
    mount(
      root,
      card(
        "Logs",
        h("div", { class: "actions" }, log, level, filter, h("label", null, auto, "Refresh every 5 seconds"), download),
        rows,
      ),
    );
    void load();
    return () => stopPolling();
  },
};

// The data the signed-in person can ask about.
import { errorText, get } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { formatValue } from "../format";
import type { SourceRow } from "../types";

export const kStatusLabels: Record<string, string> = {
  healthy: "Working",
  failing: "Not working",
  not_tested: "Not tested yet",
  off: "Switched off",
};

export function count(n: number, one: string, many: string): string {
  return `${formatValue(n)} ${n === 1 ? one : many}`;
}

export async function sourcesView(root: Element, context: Context): Promise<void> {
  const body = h("div", null, h("p", { class: "muted" }, "Loading…"));
  mount(
    root,
    h(
      "main",
      { class: "page" },
      h(
        "div",
        { class: "page-head" },
        h("h1", null, "Data"),
        h(
          "div",
          { class: "actions" },
          context.me.can.admin
            ? h("a", { href: "/data/connect", "data-link": true, class: "button" }, "Connect a database")
            : null,
          context.me.can.add_files
            ? h("a", { href: "/data/import", "data-link": true, class: "button" }, "Import with checks")
            : null,
          context.me.can.add_files
            ? h("a", { href: "/data/add", "data-link": true, class: "button primary" }, "Add a file")
            : null,
        ),
      ),
      body,
    ),
  );
  try {
    const { sources } = await get<{ sources: SourceRow[] }>("/api/sources");
    if (!sources.length) {
      mount(body, notice("info", "No data yet."));
      return;
    }
    mount(
      body,
      h(
        "ul",
        { class: "source-list" },
        sources.map((s) =>
          h(
            "li",
            { class: "source" },
            h("a", { href: `/data/${s.id}`, "data-link": true, class: "source-name" }, s.name),
            h("span", { class: `status status-${s.status}` }, kStatusLabels[s.status] ?? s.status),
            s.rows !== undefined
              ? h(
                  "span",
                  { class: "muted" },
                  [
                    count(s.tables ?? 0, "table", "tables"),
                    count(s.columns ?? 0, "column", "columns"),
                    count(s.rows, "row", "rows"),
                  ].join(" · "),
                )
              : null,
          ),
        ),
      ),
    );
  } catch (error) {
    mount(body, notice("error", errorText(error)));
  }
}

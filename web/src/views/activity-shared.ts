// Pieces the activity record's views share: times for people, tables, paging and loading.
import { errorText } from "../api";
import { h, mount, notice, type Child } from "../dom";

export const kPageSize = 100;

export function when(time: string): string {
  return new Date(time).toLocaleString();
}

export function table(headings: string[], rows: HTMLElement[], kind: string): HTMLElement {
  return h(
    "div",
    { class: "table-wrap" },
    h(
      "table",
      { class: `admin-table ${kind}` },
      h(
        "thead",
        null,
        h(
          "tr",
          null,
          headings.map((label) => h("th", { scope: "col" }, label)),
        ),
      ),
      h("tbody", null, rows),
    ),
  );
}

// "Newer" and "Older" around a page of `total` rows starting at `offset`.
export function pager(offset: number, total: number, go: (offset: number) => void): HTMLElement | null {
  if (total <= kPageSize) return null;
  const newer = h("button", { type: "button", disabled: offset === 0 }, "Newer");
  const older = h("button", { type: "button", disabled: offset + kPageSize >= total }, "Older");
  newer.addEventListener("click", () => go(Math.max(0, offset - kPageSize)));
  older.addEventListener("click", () => go(offset + kPageSize));
  const range = `${offset + 1}–${Math.min(total, offset + kPageSize)} of ${total}`;
  return h("div", { class: "actions pager" }, newer, h("span", { class: "muted" }, range), older);
}

// Shows what `load` gives in `slot` through `draw`, or the failure.
export async function fill<T>(slot: HTMLElement, load: () => Promise<T>, draw: (value: T) => Child): Promise<void> {
  mount(slot, h("p", { class: "muted" }, "Loading…"));
  try {
    mount(slot, draw(await load()));
  } catch (error) {
    mount(slot, notice("error", errorText(error)));
  }
}

export function query(params: Record<string, string>): string {
  const search = new URLSearchParams();
  for (const [key, value] of Object.entries(params)) if (value) search.set(key, value);
  const text = search.toString();
  return text ? `?${text}` : "";
}

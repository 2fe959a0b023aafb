// Adding a file as a data source, in three steps: choose the file, check what was read
// (columns, first rows, problems, the sheet of a workbook), then name it and add it.
import { errorText, upload } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { formatValue } from "../format";
import { audienceField, audienceSelect } from "./audience";
import { field } from "./form";
import { dataTable, plainCell } from "./table";

export interface PreviewColumn {
  name: string;
  original: string;
  type: string;
  kind: string;
  note?: string;
}

interface Preview {
  filename: string;
  sheets: { name: string; rows: number; columns: number }[];
  sheet: string;
  rows: number;
  columns: PreviewColumn[];
  first_rows: unknown[];
  issues: number;
  warnings?: string[];
}

interface AddReply {
  source: { id: number; name: string };
  load: { rows_loaded: number; rows_rejected: number; rows_set_aside: number; fixes: unknown[] };
}

export const kAccept = ".csv,.tsv,.txt,.xlsx,.xlsm,.xltx,.xls,.parquet,.pq";

export function progressBar(label: string): { element: HTMLElement; set: (fraction: number) => void } {
  const bar = h("progress", { max: 100, value: 0, "aria-label": label });
  const text = h("span", null, `${label}…`);
  return {
    element: h("div", { class: "progress" }, text, bar),
    set: (fraction: number) => {
      const percent = Math.round(fraction * 100);
      bar.value = percent;
      // Once every byte is sent the server still reads the file.
      text.textContent = percent >= 100 ? `${label}: reading the file…` : `${label}: ${percent}%`;
    },
  };
}

// The cells of a preview row in column order. A row sent as an object is keyed by the file's
// own header, which differs from the tidied name shown for "Sales $" or "Order Date".
export function cells(row: unknown, columns: PreviewColumn[]): unknown[] {
  if (Array.isArray(row)) return row;
  if (row && typeof row === "object") {
    const byHeader = row as Record<string, unknown>;
    return columns.map((c) => (c.original in byHeader ? byHeader[c.original] : byHeader[c.name]));
  }
  return [row];
}

function previewView(preview: Preview): HTMLElement {
  return h(
    "section",
    { class: "preview", "aria-label": "What was read" },
    h("p", null, `${preview.filename}: ${formatValue(preview.rows)} rows, ${preview.columns.length} columns.`),
    preview.issues
      ? notice("info", `${preview.issues} values need a look; they are listed after the file is added.`)
      : null,
    (preview.warnings ?? []).map((w) => notice("info", w)),
    dataTable(
      "First rows",
      preview.columns.map((c) => ({ label: [c.name, h("small", null, c.kind)], title: c.note ?? c.original })),
      preview.first_rows.slice(0, 10).map((row) => cells(row, preview.columns).map(plainCell)),
    ),
  );
}

export function uploadView(root: Element, context: Context): void {
  let file: File | null = null;
  let preview: Preview | null = null;
  const input = h("input", { type: "file", accept: kAccept, id: "file-input", class: "visually-hidden" });
  const drop = h(
    "label",
    { class: "drop", for: "file-input", tabindex: 0 },
    h("strong", null, "Choose a file"),
    " or drop it here",
    h("p", { class: "muted" }, "CSV, text, Excel (XLSX or XLS) or Parquet"),
  );
  const stepSlot = h("div", { class: "step-slot" });
  const status = h("div", { class: "status-slot" });

  const form = (extra: Record<string, string>) => {
    const data = new FormData();
    data.append("file", file!, file!.name);
    for (const [k, v] of Object.entries(extra)) if (v) data.append(k, v);
    return data;
  };

  const showDetails = () => {
    if (!preview || !file) return;
    const name = h("input", { name: "name", required: true, maxlength: 200, value: file.name.replace(/\.[^.]+$/, "") });
    const who = audienceSelect();
    const sheet =
      preview.sheets.length > 1
        ? h(
            "select",
            { name: "sheet" },
            preview.sheets.map((s) =>
              h("option", { value: s.name, selected: s.name === preview!.sheet }, `${s.name} (${s.rows} rows)`),
            ),
          )
        : null;
    sheet?.addEventListener("change", () => void readPreview(sheet.value));
    const add = h("button", { type: "submit", class: "primary" }, "Add this file");
    const details = h(
      "form",
      { class: "stack" },
      h("h2", null, "2. Check and name it"),
      previewView(preview),
      sheet ? field("Sheet", sheet) : null,
      field("Name", name, "How people will see this data."),
      context.me.edition === "server" ? audienceField(who) : null,
      add,
    );
    details.addEventListener("submit", async (event) => {
      event.preventDefault();
      if (!name.value.trim()) {
        mount(status, notice("error", "Give the data a name."));
        name.focus();
        return;
      }
      const bar = progressBar("Adding");
      mount(status, bar.element);
      add.disabled = true;
      try {
        const reply = await upload<AddReply>(
          "/api/files",
          form({ name: name.value.trim(), sheet: sheet?.value ?? "", min_role: who.value }),
          bar.set,
        );
        const load = reply.load;
        mount(
          stepSlot,
          h(
            "section",
            { class: "stack" },
            h("h2", null, "3. Ready"),
            notice(
              "ok",
              `${reply.source.name} was added: ${formatValue(load.rows_loaded)} rows loaded`,
              load.rows_rejected ? `, ${formatValue(load.rows_rejected)} rows could not be read` : "",
              load.rows_set_aside ? `, ${formatValue(load.rows_set_aside)} rows set aside` : "",
              ".",
            ),
            h(
              "div",
              { class: "actions" },
              h("a", { href: "/", "data-link": true, class: "button primary" }, "Ask a question about it"),
              h("a", { href: `/data/${reply.source.id}`, "data-link": true, class: "button" }, "Open its page"),
              h("a", { href: "/data", "data-link": true, class: "button" }, "See all data"),
            ),
          ),
        );
        status.replaceChildren();
      } catch (error) {
        mount(status, notice("error", errorText(error)));
      } finally {
        add.disabled = false;
      }
    });
    mount(stepSlot, details);
  };

  const readPreview = async (sheet = "") => {
    if (!file) return;
    const bar = progressBar("Uploading");
    mount(status, bar.element);
    stepSlot.replaceChildren();
    try {
      preview = (await upload<{ preview: Preview }>("/api/files/preview", form({ sheet }), bar.set)).preview;
      status.replaceChildren();
      showDetails();
    } catch (error) {
      preview = null;
      mount(status, notice("error", errorText(error)));
    }
  };

  const choose = (chosen: File | undefined) => {
    if (!chosen) return;
    file = chosen;
    void readPreview();
  };
  input.addEventListener("change", () => choose(input.files?.[0]));
  drop.addEventListener("keydown", (event) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      input.click();
    }
  });
  drop.addEventListener("dragover", (event) => {
    event.preventDefault();
    drop.classList.add("drag");
  });
  drop.addEventListener("dragleave", () => drop.classList.remove("drag"));
  drop.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("drag");
    choose(event.dataTransfer?.files?.[0]);
  });

  mount(
    root,
    h(
      "main",
      { class: "page" },
      h("h1", null, "Add a file"),
      h("h2", null, "1. Choose the file"),
      input,
      drop,
      status,
      stepSlot,
    ),
  );
}

// Taking an answer's figures away: copied as tab-separated text (pastes into a spreadsheet) or
// downloaded as CSV. The browser makes the file; the server is told, for its audit trail.
import { errorText, post } from "../api";
import { h, mount, notice } from "../dom";

export interface Grid {
  headings: string[];
  rows: unknown[][];
}

// A spreadsheet reads a cell that begins with =, +, -, @, a tab or a carriage return as a
// formula; like every CSV the server writes, such a text cell gets a leading single quote.
// Numbers stay numbers, negative ones included.
export function safeCell(value: unknown): string {
  if (value === null || value === undefined) return "";
  if (typeof value === "number") return String(value);
  const text = String(value);
  if (/^[=+\-@\t\r]/.test(text) && !Number.isFinite(Number(text.trim()))) return `'${text}`;
  return text;
}

export function toCsv(grid: Grid): string {
  const quote = (text: string) => (/[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text);
  return [grid.headings, ...grid.rows].map((row) => row.map((v) => quote(safeCell(v))).join(",")).join("\r\n") + "\r\n";
}

function toTsv(grid: Grid): string {
  const clean = (v: unknown) => safeCell(v).replace(/[\t\r\n]+/g, " ");
  return [grid.headings, ...grid.rows].map((row) => row.map(clean).join("\t")).join("\n");
}

export function exportBar(answerId: number, grid: Grid): HTMLElement {
  const status = h("span", { class: "status-slot", role: "status" });
  const report = (format: string) => post(`/api/answers/${answerId}/export`, { format }).catch(() => undefined);
  const copy = h("button", { type: "button", class: "ghost" }, "Copy table");
  copy.addEventListener("click", async () => {
    try {
      await navigator.clipboard.writeText(toTsv(grid));
      mount(status, "Copied.");
      void report("copy");
    } catch (error) {
      mount(status, notice("error", `The table could not be copied: ${errorText(error)}`));
    }
  });
  const csv = h("button", { type: "button", class: "ghost" }, "Download CSV");
  csv.addEventListener("click", () => {
    const link = h("a", {
      href: URL.createObjectURL(new Blob([toCsv(grid)], { type: "text/csv;charset=utf-8" })),
      download: `answer-${answerId}.csv`,
    });
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    void report("csv");
  });
  return h("div", { class: "export" }, copy, csv, status);
}

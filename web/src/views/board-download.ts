// A board's Download menu: the board as PDF, Word or PowerPoint, fetched from the server so that
// a refusal (the hourly limit, a board no longer visible) shows as a notice instead of a broken
// download. The file keeps the name the server gives it.
import { ApiError, errorText, fetchFile } from "../api";
import { h, mount, notice } from "../dom";

const kFormats = [
  { format: "pdf", label: "PDF" },
  { format: "docx", label: "Word" },
  { format: "pptx", label: "PowerPoint" },
] as const;

// The name from a Content-Disposition header: the UTF-8 form when given, else the plain one.
export function downloadName(header: string | null, fallback: string): string {
  if (!header) return fallback;
  const extended = /filename\*\s*=\s*UTF-8''([^;]+)/i.exec(header);
  if (extended) {
    try {
      return decodeURIComponent(extended[1].trim());
    } catch {
      // A malformed escape: the plain name below still serves.
    }
  }
  const plain = /filename\s*=\s*"([^"]*)"/i.exec(header);
  return plain?.[1] || fallback;
}

async function boardFile(boardId: number, format: string): Promise<{ name: string; blob: Blob }> {
  const response = await fetchFile(`/api/boards/${boardId}/file?format=${format}`);
  const name = downloadName(response.headers.get("Content-Disposition"), `board.${format}`);
  return { name, blob: await response.blob() };
}

// Hands a fetched file to the browser under `name`.
export function saveFile(name: string, blob: Blob): void {
  const link = h("a", { href: URL.createObjectURL(blob), download: name });
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

function refusalText(error: unknown): string {
  if (error instanceof ApiError && error.code === "KS3-1016") {
    return `Too many board downloads in the last hour (${error.detail || "the limit is reached"}). Try again later.`;
  }
  return `The file could not be made: ${errorText(error)}`;
}

export function downloadMenu(boardId: number): HTMLElement {
  const status = h("div", { class: "status-slot", role: "status" });
  const buttons = kFormats.map(({ format, label }) => {
    const button = h("button", { type: "button", class: "ghost", "data-format": format }, label);
    button.addEventListener("click", async () => {
      mount(status);
      for (const b of buttons) b.disabled = true;
      try {
        const file = await boardFile(boardId, format);
        saveFile(file.name, file.blob);
      } catch (error) {
        mount(status, notice("error", refusalText(error)));
      } finally {
        for (const b of buttons) b.disabled = false;
      }
    });
    return button;
  });
  return h(
    "details",
    { class: "download-menu" },
    h("summary", null, "Download"),
    h("div", { class: "actions" }, buttons),
    status,
  );
}

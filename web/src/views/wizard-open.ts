// The person's imports still open (GET /api/files/sessions), most recent first: each can be
// opened again where it was left, or cancelled.
import { api, errorText, get } from "../api";
import { h, mount, notice } from "../dom";
import { busy } from "./form";

interface OpenImport {
  id: string;
  status: string;
  updated_at: string;
  items: { name: string }[];
}

function when(stamp: string): string {
  const date = new Date(stamp);
  return Number.isNaN(date.getTime()) ? stamp : date.toLocaleString();
}

function openImportRow(session: OpenImport, redraw: () => void, status: HTMLElement): HTMLElement {
  const names = session.items.map((item) => item.name).join(", ") || "No files yet";
  const cancel = h("button", { type: "button", class: "ghost" }, "Cancel");
  cancel.addEventListener("click", async () => {
    try {
      await busy(cancel, "Cancelling…", () => api("DELETE", `/api/files/sessions/${encodeURIComponent(session.id)}`));
      redraw();
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  return h(
    "li",
    { class: "open-import", "data-session": session.id },
    h(
      "span",
      null,
      h("strong", null, names),
      h("small", { class: "muted" }, ` last changed ${when(session.updated_at)}`),
    ),
    h(
      "span",
      { class: "actions" },
      h("a", { href: `/data/import/${encodeURIComponent(session.id)}`, "data-link": true, class: "button" }, "Resume"),
      cancel,
    ),
  );
}

// Fills `slot` with the open imports; leaves it empty when there are none.
export async function openImports(slot: HTMLElement): Promise<void> {
  let sessions: OpenImport[];
  try {
    sessions = (await get<{ sessions: OpenImport[] }>("/api/files/sessions")).sessions;
  } catch (error) {
    mount(slot, notice("error", errorText(error)));
    return;
  }
  if (!sessions.length) {
    mount(slot);
    return;
  }
  const status = h("div", { "aria-live": "polite" });
  const redraw = () => void openImports(slot);
  mount(
    slot,
    h(
      "section",
      { class: "stack" },
      h("h2", null, "Imports you have not finished"),
      h(
        "ul",
        { class: "open-imports" },
        sessions.map((session) => openImportRow(session, redraw, status)),
      ),
      status,
    ),
  );
}

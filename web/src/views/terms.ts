// The legal documents to read and accept before the first use (and again when they change).
import { errorText, get, post } from "../api";
import { h, mount, notice } from "../dom";
import type { Context } from "../context";
import { busy } from "./form";

interface LegalDoc {
  id: string;
  title: string;
  version: string;
  html: string;
}

export async function termsView(root: Element, context: Context, done: () => void): Promise<void> {
  mount(root, h("main", { class: "page narrow" }, h("p", { class: "muted" }, "Loading the terms…")));
  let documents: LegalDoc[] = [];
  let versions: Record<string, string> = {};
  try {
    ({ documents, versions } = await get<{ documents: LegalDoc[]; versions: Record<string, string> }>("/api/legal"));
  } catch (error) {
    mount(root, h("main", { class: "page narrow" }, notice("error", errorText(error))));
    return;
  }
  const agree = h("input", { type: "checkbox", id: "agree" });
  const status = h("div", { class: "status-slot" });
  const accept = h("button", { type: "button", class: "primary" }, "Accept and continue");
  accept.addEventListener("click", async () => {
    if (!agree.checked) {
      mount(status, notice("error", "Tick the box to agree first."));
      agree.focus();
      return;
    }
    try {
      await busy(accept, "Saving…", () => post("/api/legal/accept", { agree: true, versions }));
      await context.refresh();
      done();
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  const docs = documents.map((doc, index) => {
    const body = h("div", { class: "legal-body" });
    // The documents are the program's own texts, rendered to HTML by the server.
    body.innerHTML = doc.html;
    return h(
      "details",
      { class: "legal-doc", open: index === 0 },
      h("summary", null, `${doc.title} `, h("span", { class: "muted" }, `version ${doc.version}`)),
      body,
    );
  });
  mount(
    root,
    h(
      "main",
      { class: "page narrow" },
      h("h1", null, "Before you start"),
      h(
        "p",
        null,
        `Please read the licence agreement, the terms of service and the privacy notice of ${context.brand.product}.`,
      ),
      ...docs,
      h("label", { class: "check", for: "agree" }, agree, " I have read and agree to these documents"),
      status,
      h("div", { class: "actions" }, accept),
    ),
  );
}

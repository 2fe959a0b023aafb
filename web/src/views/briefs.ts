// Executive briefs: the person's briefs (/briefs), made from a template over chosen sources or
// from a board, and one brief (/briefs/{id}) with its cover, summary and pages of findings.
// A finding shows its figures, its words (which a person may rewrite), and marks when its
// source is out of reach or when the figures now say something else than the rewritten words.
import { ApiError, api, errorText, fetchFile, get, post } from "../api";
import { h, mount, notice } from "../dom";
import { navigate } from "../nav";
import type { Chart, SourceRow, Table } from "../types";
import { downloadName } from "./board-download";
import { chartView, drawableChart } from "./chart";
import { figuresTable } from "./table";

interface Template {
  id: string;
  title: string;
  about: string;
}

interface BriefRow {
  id: number;
  title: string;
  template: string;
  findings: number;
  updated_at: string;
}

interface Finding {
  id: number;
  page: number;
  title: string;
  text: string;
  text_edited: boolean;
  hidden: boolean;
  error?: string;
  source: string;
  stale: boolean;
  gone?: boolean;
  tile: { status: string; headline: string; value_text?: string; chart?: Chart; table?: Table };
}

interface View {
  brief: BriefRow & { subtitle: string; prepared_for: string };
  pages: { page: number; title: string; findings: Finding[] }[];
  cover: { Label: string; Value: string; Delta: string; Tone: string }[];
  summary: string;
  how_made: string[];
  fingerprint: string;
}

function act(status: HTMLElement, work: () => Promise<unknown>): void {
  mount(status);
  work().catch((error) => mount(status, notice("error", errorText(error))));
}

function open(id: number): void {
  navigate(`/briefs/${id}`);
}

function newBriefForm(templates: Template[], sources: SourceRow[], status: HTMLElement): HTMLElement {
  const template = h(
    "select",
    { "aria-label": "Template" },
    templates.map((t) => h("option", { value: t.id, title: t.about }, t.title)),
  );
  const picks = sources.map((s) =>
    h("label", { class: "check" }, h("input", { type: "checkbox", value: String(s.id) }), s.name),
  );
  const title = h("input", { type: "text", "aria-label": "Title", placeholder: "Title (optional)", maxlength: 200 });
  const form = h(
    "form",
    { class: "stack", "aria-label": "New brief" },
    h("h2", null, "New brief"),
    template,
    h("fieldset", null, h("legend", null, "About"), picks),
    title,
    h("button", { type: "submit" }, "Make the brief"),
  );
  form.addEventListener("submit", (event) => {
    event.preventDefault();
    act(status, async () => {
      const source_ids = picks
        .map((label) => label.querySelector("input")!)
        .filter((input) => input.checked)
        .map((input) => Number(input.value));
      const view = await post<View>("/api/briefs", { template: template.value, source_ids, title: title.value });
      open(view.brief.id);
    });
  });
  return form;
}

export async function briefsView(root: Element): Promise<void> {
  const status = h("div", { class: "status-slot", role: "status" });
  const body = h("div", null, h("p", { class: "muted" }, "Loading…"));
  mount(root, h("main", { class: "page" }, h("div", { class: "page-head" }, h("h1", null, "Briefs")), status, body));
  try {
    const [{ briefs, templates }, { sources }, { boards }] = await Promise.all([
      get<{ briefs: BriefRow[]; templates: Template[] }>("/api/briefs"),
      get<{ sources: SourceRow[] }>("/api/sources"),
      get<{ boards: { board: { id: number; name: string } }[] }>("/api/boards").catch(() => ({ boards: [] })),
    ]);
    const list = briefs.length
      ? h(
          "ul",
          { class: "brief-list" },
          briefs.map((b) =>
            h("li", null, h("a", { href: `/briefs/${b.id}`, "data-link": true }, b.title), ` · ${b.findings} findings`),
          ),
        )
      : h("p", { class: "muted" }, "No briefs yet.");
    const fromBoard = boards.map(({ board }) => {
      const button = h("button", { type: "button", class: "ghost" }, `From “${board.name}”`);
      button.addEventListener("click", () =>
        act(status, async () => open((await post<View>(`/api/boards/${board.id}/brief`)).brief.id)),
      );
      return button;
    });
    mount(
      body,
      list,
      newBriefForm(templates, sources, status),
      fromBoard.length ? h("div", { class: "actions" }, fromBoard) : null,
    );
  } catch (error) {
    mount(body, notice("error", errorText(error)));
  }
}

function findingView(briefId: number, f: Finding, redraw: (v: View) => void, status: HTMLElement): HTMLElement {
  const path = `/api/briefs/${briefId}/findings/${f.id}`;
  const figures =
    f.tile.chart && drawableChart(f.tile.chart)
      ? chartView(f.tile.chart)
      : f.tile.table
        ? figuresTable(f.tile.table)
        : f.tile.value_text
          ? h("p", { class: "figure" }, f.tile.value_text)
          : null;
  const text = h("textarea", { "aria-label": "Words", rows: 3, maxlength: 4000 });
  text.value = f.text;
  const keep = h("button", { type: "button" }, "Keep the words");
  keep.addEventListener("click", () =>
    act(status, async () => redraw(await api<View>("PUT", path, { text: text.value }))),
  );
  const hide = h("button", { type: "button", class: "ghost" }, f.hidden ? "Show" : "Hide");
  hide.addEventListener("click", () =>
    act(status, async () => redraw(await api<View>("PUT", path, { hidden: !f.hidden }))),
  );
  const remove = h("button", { type: "button", class: "ghost danger" }, "Delete");
  remove.addEventListener("click", () => act(status, async () => redraw(await api<View>("DELETE", path))));
  return h(
    "article",
    { class: "finding", "data-id": f.id },
    h("h3", null, f.title),
    f.gone ? notice("error", "The data is no longer yours to see.") : null,
    f.error && !f.gone ? notice("error", `Could not be worked out: ${f.error}`) : null,
    f.stale ? notice("info", "The figures now say something else than these rewritten words.") : null,
    figures,
    text,
    h("div", { class: "actions" }, keep, hide, remove),
    f.source ? h("p", { class: "muted" }, f.source) : null,
  );
}

async function download(briefId: number, format: string, status: HTMLElement): Promise<void> {
  try {
    const response = await fetchFile(`/api/briefs/${briefId}/download?format=${format}`);
    const link = h("a", {
      href: URL.createObjectURL(await response.blob()),
      download: downloadName(response.headers.get("Content-Disposition"), `brief.${format}`),
    });
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  } catch (error) {
    const limited = error instanceof ApiError && error.code === "KS3-1016";
    mount(status, notice("error", limited ? "Too many brief downloads in the last hour." : errorText(error)));
  }
}

function drawBrief(root: Element, view: View): void {
  const id = view.brief.id;
  const status = h("div", { class: "status-slot", role: "status" });
  const redraw = (next: View) => drawBrief(root, next);
  const refresh = h("button", { type: "button" }, "Refresh");
  refresh.addEventListener("click", () =>
    act(status, async () => redraw(await post<View>(`/api/briefs/${id}/refresh`))),
  );
  const files = ["pdf", "docx", "pptx"].map((format) => {
    const button = h("button", { type: "button", class: "ghost", "data-format": format }, format.toUpperCase());
    button.addEventListener("click", () => download(id, format, status));
    return button;
  });
  const pages = view.pages.map((page) => {
    const name = h("input", {
      type: "text",
      value: page.title,
      "aria-label": `Name of page ${page.page}`,
      maxlength: 120,
    });
    name.addEventListener("change", () =>
      act(status, async () => {
        const names = view.pages.map((p) => (p.page === page.page ? name.value : p.title));
        redraw(await api<View>("PUT", `/api/briefs/${id}`, { settings: { pages: names } }));
      }),
    );
    const drop = h("button", { type: "button", class: "ghost danger", disabled: view.pages.length < 2 }, "Delete page");
    drop.addEventListener("click", () =>
      act(status, async () => redraw(await api<View>("DELETE", `/api/briefs/${id}/pages/${page.page}`))),
    );
    return h(
      "section",
      { class: "brief-page", "aria-label": `Page ${page.page}` },
      h("div", { class: "page-head" }, name, drop),
      page.findings.map((f) => findingView(id, f, redraw, status)),
    );
  });
  mount(
    root,
    h(
      "main",
      { class: "page" },
      h("div", { class: "page-head" }, h("h1", null, view.brief.title), refresh, h("div", { class: "actions" }, files)),
      status,
      view.cover.length
        ? h(
            "div",
            { class: "cover" },
            view.cover.map((c) =>
              h("div", { class: `figure ${c.Tone}` }, h("strong", null, c.Value), ` ${c.Label} ${c.Delta}`),
            ),
          )
        : null,
      view.summary ? h("p", { class: "summary" }, view.summary) : null,
      pages,
      h(
        "ul",
        { class: "muted how-made" },
        view.how_made.map((line) => h("li", null, line)),
      ),
    ),
  );
}

export async function briefView(root: Element, id: number): Promise<void> {
  mount(root, h("main", { class: "page" }, h("p", { class: "muted" }, "Loading…")));
  try {
    drawBrief(root, await get<View>(`/api/briefs/${id}`));
  } catch (error) {
    mount(root, h("main", { class: "page" }, notice("error", errorText(error))));
  }
}

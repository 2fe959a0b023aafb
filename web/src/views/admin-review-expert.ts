// The expert's query on an expert review item: the item source's tables beside an SQL box, Run
// (the expert's rows beside the system's, and whether they hold the same figures), the fixes
// proposed from the query with Try, and Send (the answer goes back to the person who asked).
import { errorText, get, post } from "../api";
import { h, mount, notice } from "../dom";
import type { ResultColumn } from "../types";
import type { Fix, ReviewItem } from "./admin-review";
import { busy, field } from "./form";
import { resultTable } from "./table";

interface SchemaTable {
  ref: string;
  label: string;
  columns: { name: string; type: string }[];
}

interface Schema {
  tables: SchemaTable[];
  views: SchemaTable[];
}

interface ResultView {
  sql: string;
  columns: ResultColumn[];
  rows: unknown[][];
  row_count: number;
  error?: { code: string; detail: string };
}

interface Proposal {
  kind: string;
  label?: string;
  detail?: string;
  fix: Fix;
  same?: boolean;
  error?: string;
}

interface ExpertRun {
  dba: ResultView;
  ours: ResultView | null;
  same: boolean;
  proposals: Proposal[];
}

function schemaList(schema: Schema): HTMLElement {
  return h(
    "details",
    { class: "expert-schema", open: true },
    h("summary", null, "Tables"),
    h(
      "ul",
      null,
      [...schema.tables, ...schema.views].map((table) =>
        h(
          "li",
          null,
          h("code", null, table.ref),
          " ",
          h("span", { class: "muted" }, table.columns.map((c) => c.name).join(", ")),
        ),
      ),
    ),
  );
}

function resultBlock(title: string, view: ResultView | null): HTMLElement {
  if (!view) return h("div", { class: "expert-result" }, h("h3", null, title), h("p", { class: "muted" }, "No query."));
  return h(
    "div",
    { class: "expert-result" },
    h("h3", null, title),
    view.error ? notice("error", `${view.error.code}: ${view.error.detail}`) : resultTable(view.columns, view.rows),
    h("p", { class: "muted" }, `${view.row_count} row${view.row_count === 1 ? "" : "s"}`),
  );
}

function proposalRow(item: ReviewItem, proposal: Proposal, status: HTMLElement): HTMLElement {
  const result = h("span", { class: "muted" }, proposal.error ?? (proposal.same ? "Gives the same figures." : ""));
  const trying = h("button", { type: "button" }, "Try");
  trying.addEventListener(
    "click",
    () =>
      void busy(trying, "Trying…", async () => {
        const tried = await post<Proposal>(`/api/admin/review/${item.id}/expert/try`, { fix: proposal.fix });
        result.replaceChildren(tried.error ?? (tried.same ? "Gives the same figures." : "Gives other figures."));
      }).catch((error) => mount(status, notice("error", errorText(error)))),
  );
  return h("li", null, h("strong", null, proposal.label ?? proposal.kind), " ", trying, " ", result);
}

export function expertBox(item: ReviewItem): HTMLElement {
  const schemaSlot = h("div", null);
  const sql = h("textarea", { rows: 8, spellcheck: "false", class: "sql-box" });
  const results = h("div", { class: "expert-results" });
  const status = h("div", { class: "status-slot", "aria-live": "polite" });
  const run = h("button", { type: "button" }, "Run");
  run.addEventListener(
    "click",
    () =>
      void busy(run, "Running…", async () => {
        const ran = await post<ExpertRun>(`/api/admin/review/${item.id}/expert/run`, { sql: sql.value });
        mount(
          results,
          h("p", null, ran.same ? "Same figures as the answer." : "The figures differ from the answer."),
          h(
            "div",
            { class: "expert-side" },
            resultBlock("Your query", ran.dba),
            resultBlock("The answer's query", ran.ours),
          ),
          ran.proposals.length
            ? h(
                "ul",
                { class: "proposals" },
                ran.proposals.map((p) => proposalRow(item, p, status)),
              )
            : null,
        );
      }).catch((error) => mount(status, notice("error", errorText(error)))),
  );
  const send = h("button", { type: "button" }, "Send");
  send.addEventListener(
    "click",
    () =>
      void busy(send, "Sending…", async () => {
        const sent = await post<{ headline: string }>(`/api/admin/review/${item.id}/expert/send`);
        mount(status, notice("ok", `Sent: ${sent.headline}`));
      }).catch((error) => mount(status, notice("error", errorText(error)))),
  );
  get<Schema>(`/api/admin/review/${item.id}/expert/schema`)
    .then((schema) => mount(schemaSlot, schemaList(schema)))
    .catch((error) => mount(schemaSlot, notice("error", errorText(error))));
  return h(
    "section",
    { class: "expert-box" },
    h("h2", null, "Write the query"),
    h("div", { class: "expert-editor" }, schemaSlot, field("SQL", sql)),
    h("div", { class: "row" }, run, send),
    status,
    results,
  );
}

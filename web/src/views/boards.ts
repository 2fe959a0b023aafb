// Saved answers (/saved), boards (/boards, /boards/{id}) and an opened share link (/s/{token}).
// Tiles sit on a grid of four columns, each 1 to 4 cells wide and high, with the figures they
// showed at their last refresh and the error of a refresh that failed since.
import { api, errorText, get, post } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { navigate } from "../nav";
import type { Card, Chart, SummaryChip, Table } from "../types";
import { designCheck } from "./board-check";
import { downloadMenu } from "./board-download";
import { answerView, modelOfCard } from "./card";
import { chartView, drawableChart } from "./chart";
import { figuresTable } from "./table";

interface SavedView {
  id: number;
  title: string;
  question: string;
  source_name: string;
  can_run: boolean;
}

interface TileValue {
  status: string;
  headline: string;
  supporting: string;
  value?: number;
  value_text?: string;
  chart?: Chart;
  table?: Table;
  summary_chips?: SummaryChip[];
}

interface TileView {
  id: number;
  title: string;
  kind: string;
  position: number;
  page: number;
  width: number;
  height: number;
  last_value: TileValue;
  refreshed_at: string;
  refresh_error: string;
  source_name: string;
}

interface BoardView {
  id: number;
  name: string;
  description: string;
  visible_to: string;
  can_edit: boolean;
  tiles: TileView[];
  hidden_tiles: number;
}

interface ShareRow {
  id: number;
  kind: string;
  title: string;
  from_name: string;
  to_name: string;
  state: string;
  expires_at: string;
}

interface Opened {
  kind: string;
  question?: string;
  headline?: string;
  title?: string;
  source_id?: number;
  source?: string;
  choices?: Record<string, unknown>;
  runnable: boolean;
  board?: BoardView;
}

function page(root: Element, title: string, ...rest: (HTMLElement | null)[]): HTMLElement {
  const body = h("div", null, h("p", { class: "muted" }, "Loading…"));
  mount(root, h("main", { class: "page" }, h("div", { class: "page-head" }, h("h1", null, title), ...rest), body));
  return body;
}

// Runs `work` and shows its failure in `status`, so that every button reports what went wrong.
function act(status: HTMLElement, work: () => Promise<unknown>): void {
  work().catch((error) => mount(status, notice("error", errorText(error))));
}

function savedItem(saved: SavedView, reload: () => void): HTMLElement {
  const status = h("div", { class: "status-slot" });
  const result = h("div", { class: "saved-run" });
  const run = h("button", { type: "button", disabled: !saved.can_run }, "Run");
  run.addEventListener("click", () =>
    act(status, async () => {
      const card = await post<Card>(`/api/saved/${saved.id}/run`);
      mount(
        result,
        answerView(modelOfCard(card), {
          onCard: (next) => mount(result, answerView(modelOfCard(next), { onCard: () => undefined })),
        }),
      );
    }),
  );
  const rename = h("button", { type: "button", class: "ghost" }, "Rename");
  rename.addEventListener("click", () => {
    const input = h("input", { type: "text", value: saved.title, "aria-label": "New name", maxlength: 200 });
    const form = h("form", { class: "inline-form" }, input, h("button", { type: "submit" }, "Keep"));
    form.addEventListener("submit", (event) => {
      event.preventDefault();
      act(status, async () => {
        await api("PUT", `/api/saved/${saved.id}`, { title: input.value });
        reload();
      });
    });
    mount(status, form);
    input.focus();
  });
  const remove = h("button", { type: "button", class: "ghost danger" }, "Delete");
  remove.addEventListener("click", () =>
    act(status, async () => {
      await api("DELETE", `/api/saved/${saved.id}`);
      reload();
    }),
  );
  return h(
    "li",
    { class: "saved-item", "data-saved-id": saved.id },
    h("strong", null, saved.title),
    h("span", { class: "muted" }, saved.source_name ? ` · ${saved.source_name}` : " · source not available"),
    h("div", { class: "actions" }, run, rename, remove),
    status,
    result,
  );
}

function shareList(title: string, rows: ShareRow[], withdraw: boolean, reload: () => void): HTMLElement | null {
  if (!rows.length) return null;
  return h(
    "section",
    { class: "share-list" },
    h("h2", null, title),
    h(
      "ul",
      null,
      rows.map((share) => {
        const status = h("span", { class: "status-slot" });
        const button = h("button", { type: "button", class: "ghost" }, "Withdraw");
        button.addEventListener("click", () =>
          act(status, async () => {
            await api("DELETE", `/api/shares/${share.id}`);
            reload();
          }),
        );
        const who = withdraw ? share.to_name || "anyone who may see it" : share.from_name;
        return h(
          "li",
          null,
          h("strong", null, share.title || "(gone)"),
          h(
            "span",
            { class: "muted" },
            ` · ${share.kind.replace("_", " ")} · ${withdraw ? "to" : "from"} ${who} · ${share.state}`,
          ),
          !withdraw
            ? h("a", { href: "#", "data-received": share.id, class: "open-received" }, " Open")
            : share.state === "active"
              ? button
              : null,
          status,
        );
      }),
    ),
  );
}

export async function savedView(root: Element): Promise<void> {
  const body = page(root, "Saved answers", h("a", { href: "/boards", "data-link": true, class: "button" }, "Boards"));
  const reload = () => void savedView(root);
  try {
    const { saved } = await get<{ saved: SavedView[] }>("/api/saved");
    const mine = await get<{ shares: ShareRow[] }>("/api/shares");
    const received = await get<{ shares: ShareRow[] }>("/api/shares/received", { quiet: true }).catch(() => ({
      shares: [] as ShareRow[],
    }));
    mount(
      body,
      saved.length
        ? h(
            "ul",
            { class: "saved-list" },
            saved.map((s) => savedItem(s, reload)),
          )
        : notice("info", "Nothing saved yet. Save an answer from its card."),
      shareList("Links you made", mine.shares, true, reload),
      shareList("Shared with you", received.shares, false, reload),
    );
    for (const link of body.querySelectorAll<HTMLAnchorElement>("a.open-received")) {
      link.addEventListener("click", (event) => {
        event.preventDefault();
        void openedView(root, `/api/shares/received/${link.dataset.received}`);
      });
    }
  } catch (error) {
    mount(body, notice("error", errorText(error)));
  }
}

export async function boardsView(root: Element, context: Context): Promise<void> {
  const body = page(root, "Boards", h("a", { href: "/saved", "data-link": true, class: "button" }, "Saved answers"));
  try {
    const list = await get<{
      boards: { id: number; name: string; visible_to: string; tiles: number }[];
      can_create: boolean;
    }>("/api/boards");
    let create: HTMLElement | null = null;
    if (list.can_create && context.me.can.build_boards) {
      const name = h("input", { type: "text", "aria-label": "Board name", placeholder: "New board", maxlength: 200 });
      const status = h("div", { class: "status-slot" });
      create = h(
        "form",
        { class: "inline-form" },
        name,
        h("button", { type: "submit", class: "primary" }, "Create"),
        status,
      );
      create.addEventListener("submit", (event) => {
        event.preventDefault();
        act(status, async () => {
          const made = await post<{ id: number }>("/api/boards", { name: name.value, visibility: { min_role: "" } });
          history.pushState(null, "", `/boards/${made.id}`);
          await boardView(root, made.id);
        });
      });
    }
    const studio =
      list.can_create && context.me.can.build_boards
        ? h("a", { href: "/boards/new", "data-link": true, class: "button" }, "Board studio")
        : null;
    mount(
      body,
      create,
      studio,
      list.boards.length
        ? h(
            "ul",
            { class: "board-list" },
            list.boards.map((b) =>
              h(
                "li",
                null,
                h("a", { href: `/boards/${b.id}`, "data-link": true }, b.name),
                h("span", { class: "muted" }, ` · ${b.tiles} tile${b.tiles === 1 ? "" : "s"} · ${b.visible_to}`),
              ),
            ),
          )
        : notice("info", "No boards yet."),
    );
  } catch (error) {
    mount(body, notice("error", errorText(error)));
  }
}

function tileFigures(tile: TileView): HTMLElement[] {
  const value = tile.last_value;
  const out: HTMLElement[] = [];
  const chart = tile.kind === "chart" && drawableChart(value.chart) ? chartView(value.chart!) : null;
  // A chart shows its own figures; other tiles lead with the single figure or the headline.
  if (chart) out.push(chart);
  else if (value.value_text || value.headline)
    out.push(h("p", { class: "tile-figure" }, value.value_text || value.headline));
  if (tile.kind === "table" && value.table) out.push(figuresTable(value.table));
  if (!value.status) out.push(h("p", { class: "muted" }, "Not worked out yet."));
  if (tile.refresh_error) out.push(notice("error", `The last refresh failed: ${tile.refresh_error}`));
  return out;
}

function tileCard(board: BoardView, tile: TileView, redraw: () => void): HTMLElement {
  const status = h("div", { class: "status-slot" });
  const change = (fields: Record<string, number>) =>
    act(status, async () => {
      await api("PUT", `/api/boards/${board.id}/tiles/${tile.id}`, fields);
      redraw();
    });
  const button = (label: string, title: string, onClick: () => void) => {
    const b = h(
      "button",
      { type: "button", class: "ghost small", title, "aria-label": `${title}: ${tile.title}` },
      label,
    );
    b.addEventListener("click", onClick);
    return b;
  };
  const tools = board.can_edit
    ? h(
        "div",
        { class: "tile-tools" },
        button("←", "Move earlier", () => change({ position: Math.max(1, tile.position - 1) })),
        button("→", "Move later", () => change({ position: tile.position + 1 })),
        button("⇔", "Wider or narrower", () => change({ width: tile.width >= 4 ? 1 : tile.width + 1 })),
        button("⇕", "Taller or shorter", () => change({ height: tile.height >= 4 ? 1 : tile.height + 1 })),
        button("✕", "Remove", () =>
          act(status, async () => {
            await api("DELETE", `/api/boards/${board.id}/tiles/${tile.id}`);
            redraw();
          }),
        ),
      )
    : null;
  const card = h(
    "article",
    { class: `tile tile-${tile.kind}`, "data-tile-id": tile.id },
    h("h3", null, tile.title),
    ...tileFigures(tile),
    h("p", { class: "muted source-line" }, tile.source_name),
    tools,
    status,
  );
  // Set through the style object: the page's security policy refuses style attributes.
  card.style.gridColumn = `span ${tile.width}`;
  card.style.gridRow = `span ${tile.height}`;
  return card;
}

function boardGrid(board: BoardView, redraw: () => void): HTMLElement {
  return h(
    "div",
    { class: "board-grid" },
    board.tiles.length
      ? board.tiles.map((tile) => tileCard(board, tile, redraw))
      : h("p", { class: "muted" }, "No tiles yet. Add an answer from its card."),
    board.hidden_tiles
      ? h("p", { class: "muted" }, `${board.hidden_tiles} tile(s) hidden: their data is not yours to see.`)
      : null,
  );
}

export async function boardView(root: Element, id: number, note = ""): Promise<void> {
  const status = h("div", { class: "status-slot" }, note ? notice("info", note) : null);
  const body = page(root, "Board", status);
  const redraw = () => void boardView(root, id);
  try {
    const board = await get<BoardView>(`/api/boards/${id}`);
    const refresh = h("button", { type: "button" }, "Refresh");
    refresh.addEventListener("click", () =>
      act(status, async () => {
        refresh.disabled = true;
        await post(`/api/boards/${id}/refresh`);
        redraw();
      }),
    );
    // An executive brief made from the board's tiles opens at once.
    const makeBrief = h("button", { type: "button" }, "Make a brief");
    const briefStatus = h("div", { class: "status-slot" });
    makeBrief.addEventListener("click", () =>
      act(briefStatus, async () => {
        const made = await post<{ brief: { id: number } }>(`/api/boards/${board.id}/brief`);
        navigate(`/briefs/${made.brief.id}`);
      }),
    );
    root.querySelector("h1")!.textContent = board.name;
    mount(
      body,
      h("p", { class: "muted" }, `Seen by: ${board.visible_to}`),
      board.description ? h("p", null, board.description) : null,
      h("div", { class: "actions board-actions" }, board.can_edit ? refresh : null, downloadMenu(board.id), makeBrief),
      briefStatus,
      designCheck(board.id, board.can_edit, (fixedNote) => void boardView(root, id, fixedNote)),
      boardGrid(board, redraw),
    );
  } catch (error) {
    mount(body, notice("error", errorText(error)));
  }
}

// An opened share: the question (asked again on the latest data when it can be) or the board.
async function openedView(root: Element, path: string): Promise<void> {
  const body = page(root, "Shared with you");
  try {
    const opened = await get<Opened>(path);
    if (opened.board) {
      root.querySelector("h1")!.textContent = opened.board.name;
      mount(
        body,
        boardGrid(opened.board, () => void openedView(root, path)),
      );
      return;
    }
    const result = h("div", null);
    const status = h("div", { class: "status-slot" });
    let again: HTMLElement | null = null;
    if (opened.runnable) {
      again = h("button", { type: "button", class: "primary" }, "Ask again");
      again.addEventListener("click", () =>
        act(status, async () => {
          const card = await post<Card>("/api/ask", {
            question: opened.question ?? "",
            source_id: opened.source_id ?? 0,
            choices: opened.choices,
            asked_by: "build",
          });
          mount(
            result,
            answerView(modelOfCard(card), {
              onCard: (next) => mount(result, answerView(modelOfCard(next), { onCard: () => undefined })),
            }),
          );
        }),
      );
    }
    mount(
      body,
      opened.title ? h("h2", null, opened.title) : null,
      h("p", { class: "you-asked" }, opened.question ?? ""),
      opened.headline ? h("p", { class: "headline" }, opened.headline) : null,
      opened.source ? h("p", { class: "muted" }, `From ${opened.source}`) : null,
      again,
      status,
      result,
    );
  } catch (error) {
    mount(body, notice("error", errorText(error)));
  }
}

export function shareView(root: Element, token: string): Promise<void> {
  return openedView(root, `/api/shares/${encodeURIComponent(token)}`);
}

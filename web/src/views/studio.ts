// The board studio (/boards/new): a data source and the person the board is for, the ready-made
// starters that source can make with a live preview of each tile, and "Make the board". A new
// choice drops the preview under way (the server cancels a person's earlier preview too).
import { errorText, get, post } from "../api";
import { h, mount, notice } from "../dom";
import { navigate } from "../nav";
import type { SourceRow } from "../types";
import { field } from "./form";

interface StarterTile {
  card_kind: string;
  title: string;
  kind: string;
  width: number;
  choices: Record<string, unknown>;
}

interface Starter {
  kind: string;
  tiles: StarterTile[];
}

interface Preview {
  value: { status: string; headline: string; value_text?: string };
}

const kAudiences: [string, string][] = [
  ["", "Anyone"],
  ["owner", "The business owner"],
  ["sales", "Sales"],
  ["finance", "Finance"],
  ["operations", "Operations"],
];

const kStarterNames: Record<string, string> = {
  overview: "Sales overview",
  products: "Products",
  customers: "Customers",
  regions: "Regions",
  month: "This month",
};

export async function studioView(root: Element): Promise<void> {
  const status = h("div", { class: "status-slot" });
  const starters = h("div", { class: "studio-starters" });
  const previews = h("ul", { class: "studio-preview" });
  const source = h("select", { name: "source_id" });
  const audience = h(
    "select",
    { name: "audience" },
    kAudiences.map(([value, label]) => h("option", { value }, label)),
  );
  const name = h("input", { type: "text", maxlength: 200, placeholder: "The source's name" });
  const make = h("button", { type: "button", class: "primary", disabled: true }, "Make the board");
  mount(
    root,
    h(
      "main",
      { class: "page" },
      h("div", { class: "page-head" }, h("h1", null, "Board studio")),
      field("Data source", source),
      field("Who the board is for", audience),
      starters,
      previews,
      field("Board name", name, "Left blank, the board takes the source's name."),
      make,
      status,
    ),
  );

  let chosen: Starter | null = null;
  let generation = 0;
  const previewTiles = async (starter: Starter) => {
    const mine = ++generation;
    mount(
      previews,
      starter.tiles.map((tile) => h("li", null, h("strong", null, tile.title), h("span", { class: "muted" }, " …"))),
    );
    // One at a time: a person's next preview cancels the one before.
    for (const [index, tile] of starter.tiles.entries()) {
      if (mine !== generation) return;
      const slot = previews.children[index]?.querySelector("span");
      try {
        const preview = await post<Preview>("/api/studio/preview", {
          source_id: Number(source.value),
          choices: tile.choices,
          kind: tile.kind,
          board_id: 0,
        });
        if (mine === generation && slot) slot.textContent = ` ${preview.value.value_text || preview.value.headline}`;
      } catch (error) {
        if (mine === generation && slot) slot.textContent = ` ${errorText(error)}`;
      }
    }
  };
  const loadStarters = async () => {
    chosen = null;
    ++generation;
    make.disabled = !source.value;
    mount(previews);
    if (!source.value) return mount(starters);
    try {
      const list = await get<{ starters: Starter[] }>(
        `/api/studio/starters?source_id=${source.value}&audience=${encodeURIComponent(audience.value)}`,
      );
      const choices = list.starters.map((starter) => {
        const radio = h("input", { type: "radio", name: "starter", value: starter.kind });
        radio.addEventListener("change", () => {
          chosen = starter;
          void previewTiles(starter);
        });
        return h("label", { class: "choice" }, radio, ` ${kStarterNames[starter.kind] ?? starter.kind}`);
      });
      mount(
        starters,
        list.starters.length
          ? h("fieldset", null, h("legend", null, "Starter"), choices)
          : notice("info", "This data is too small for a starter; the board starts empty."),
      );
    } catch (error) {
      mount(starters, notice("error", errorText(error)));
    }
  };
  source.addEventListener("change", () => void loadStarters());
  audience.addEventListener("change", () => void loadStarters());
  make.addEventListener("click", async () => {
    make.disabled = true;
    try {
      const made = await post<{ id: number }>("/api/studio/boards", {
        source_id: Number(source.value),
        starter: chosen?.kind ?? "",
        audience: audience.value,
        name: name.value,
        visibility: { min_role: "", groups: [] },
      });
      navigate(`/boards/${made.id}`);
    } catch (error) {
      make.disabled = false;
      mount(status, notice("error", errorText(error)));
    }
  });

  try {
    const { sources } = await get<{ sources: SourceRow[] }>("/api/sources");
    mount(
      source,
      h("option", { value: "" }, "Choose…"),
      sources.map((row) => h("option", { value: String(row.id) }, row.name)),
    );
  } catch (error) {
    mount(status, notice("error", errorText(error)));
  }
}

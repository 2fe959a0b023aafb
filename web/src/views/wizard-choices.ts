// How one import item is added (PUT …/items/{item}): whether it makes a new source or replaces
// or adds to the file of the source being replaced, who may see it, what a later upload of the
// same file does, and whether the choices are remembered for that file. Each change is kept as
// soon as it is made.
import { api, errorText } from "../api";
import { h, mount, notice } from "../dom";
import { field } from "./form";

export interface ItemChoices {
  mode: string;
  target_source_id?: number;
  on_upload: string;
  visibility: { min_role: string; groups: number[] };
  remember: boolean;
}

type Pairs = [string, string][];

const kModes: Pairs = [
  ["replace", "Replace the old file's rows"],
  ["append", "Add these rows to the old file's"],
];
const kRoles: Pairs = [
  ["user", "Everyone"],
  ["power_user", "Power users and administrators"],
  ["admin", "Administrators only"],
];
const kOnUpload: Pairs = [
  ["replace", "Replace the rows"],
  ["append", "Add to the rows"],
];

function select(name: string, pairs: Pairs, chosen: string): HTMLSelectElement {
  return h(
    "select",
    { name },
    pairs.map(([value, label]) => h("option", { value, selected: value === chosen }, label)),
  );
}

export function addChoices(itemPath: string, item: ItemChoices): HTMLElement {
  const status = h("div", { "aria-live": "polite" });
  const keep = async (change: Record<string, unknown>) => {
    try {
      await api("PUT", itemPath, change);
      mount(status, notice("ok", "Your choice is kept."));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  };
  // Only an import that replaces a source's file can replace or add to its rows; a new file
  // always makes a new source.
  const mode = item.target_source_id ? select("mode", kModes, item.mode) : null;
  mode?.addEventListener("change", () => void keep({ mode: mode.value }));
  const who = select("min_role", kRoles, item.visibility.min_role);
  who.addEventListener(
    "change",
    () => void keep({ visibility: { min_role: who.value, groups: item.visibility.groups ?? [] } }),
  );
  const onUpload = select("on_upload", kOnUpload, item.on_upload);
  onUpload.addEventListener("change", () => void keep({ on_upload: onUpload.value }));
  const remember = h("input", { type: "checkbox", name: "remember", checked: item.remember });
  remember.addEventListener("change", () => void keep({ remember: remember.checked }));
  return h(
    "details",
    { class: "add-choices" },
    h("summary", null, "How to add it"),
    h(
      "div",
      { class: "stack" },
      mode ? field("Add as", mode) : null,
      field("Who can see it", who),
      field("When this file is uploaded again", onUpload),
      h("label", { class: "check" }, remember, " Remember these choices for this file"),
      status,
    ),
  );
}

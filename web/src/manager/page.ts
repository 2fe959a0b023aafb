// What every screen of the Manager's page shares: the product's name from the brand the server
// wrote into the page, the table of texts, and small builders for cards, rows and dialogs.
import { h, type Child } from "../dom";

interface Brand {
  product: string;
  company: string;
}

function readBrand(): Brand {
  const element = document.querySelector<HTMLMetaElement>('meta[name="ks-brand"]');
  try {
    const brand = JSON.parse(element?.content ?? "{}") as Partial<Brand>;
    return { product: brand.product || "Kestrane", company: brand.company ?? "" };
  } catch {
    return { product: "Kestrane", company: "" };
  }
}

export const brand = readBrand();

// A text with {product} and {company} filled in.
export function t(text: string): string {
  return text.replaceAll("{product}", brand.product).replaceAll("{company}", brand.company);
}

export function card(title: Child, ...body: Child[]): HTMLElement {
  return h("section", { class: "card" }, h("h2", null, title), ...body);
}

// A two-column list of facts; rows whose value is empty are left out.
export function facts(rows: [string, Child][]): HTMLElement {
  return h(
    "dl",
    { class: "facts" },
    rows
      .filter(([, value]) => value !== "" && value !== null && value !== undefined)
      .map(([label, value]) => [h("dt", null, label), h("dd", null, value)]),
  );
}

export function table(head: string[], rows: Child[][]): HTMLElement {
  return h(
    "table",
    null,
    h(
      "thead",
      null,
      h(
        "tr",
        null,
        head.map((cell) => h("th", null, cell)),
      ),
    ),
    h(
      "tbody",
      null,
      rows.map((row) =>
        h(
          "tr",
          null,
          row.map((cell) => h("td", null, cell)),
        ),
      ),
    ),
  );
}

export function button(
  label: string,
  onClick: () => void,
  props: Record<string, string | boolean> = {},
): HTMLButtonElement {
  return h("button", { type: "button", ...props, onclick: () => onClick() }, label);
}

// A modal question; resolves true when confirmed. `extra` (a tick box, say) sits under the text.
export function confirmDialog(
  question: string,
  confirmLabel: string,
  options: { danger?: boolean; extra?: HTMLElement; ready?: () => boolean } = {},
): Promise<boolean> {
  return new Promise((resolve) => {
    const ok = h("button", { type: "button", class: options.danger ? "danger" : "primary" }, confirmLabel);
    const cancel = h("button", { type: "button" }, "Cancel");
    const dialog = h(
      "dialog",
      { class: "confirm" },
      h("p", null, question),
      options.extra,
      h("div", { class: "actions" }, cancel, ok),
    );
    const update = () => (ok.disabled = options.ready ? !options.ready() : false);
    options.extra?.addEventListener("change", update);
    update();
    const close = (answer: boolean) => {
      dialog.close();
      dialog.remove();
      resolve(answer);
    };
    ok.addEventListener("click", () => close(true));
    cancel.addEventListener("click", () => close(false));
    dialog.addEventListener("cancel", () => close(false));
    document.body.append(dialog);
    dialog.showModal();
  });
}

export function bytes(value: number | null | undefined): string {
  if (value === null || value === undefined) return "";
  const units = ["bytes", "KB", "MB", "GB", "TB"];
  let shown = value;
  let unit = 0;
  while (shown >= 1024 && unit < units.length - 1) {
    shown /= 1024;
    unit++;
  }
  return unit === 0 ? `${value} bytes` : `${shown.toFixed(1)} ${units[unit]}`;
}

export function duration(seconds: number | null | undefined): string {
  if (!seconds) return "";
  const days = Math.floor(seconds / 86400);
  const hours = Math.floor((seconds % 86400) / 3600);
  const minutes = Math.floor((seconds % 3600) / 60);
  if (days > 0) return `${days} d ${hours} h`;
  if (hours > 0) return `${hours} h ${minutes} min`;
  return minutes > 0 ? `${minutes} min` : `${seconds} s`;
}

export function when(text: string | null | undefined): string {
  if (!text) return "";
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? text : date.toLocaleString();
}

// `text` when it is a web address (http or https), else "": a server text never becomes a
// script address in a link.
export function webAddress(text: string | undefined): string {
  return text && /^https?:\/\//i.test(text) ? text : "";
}

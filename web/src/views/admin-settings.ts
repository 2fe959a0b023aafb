// General settings for administrators (GET /api/admin/settings): the AI model's basic choice,
// voice input, the home page's suggested questions, the refresh schedule new data sources get,
// the start of the financial year and the region, whose money and date formats are shown by
// example. Only the settings that were changed are sent; the server refuses a bad one and then
// stores none.
import { api, errorText, get } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { busy, field } from "./form";

type Settings = Record<string, string>;

interface SettingsPage {
  settings: Settings;
  defaults: Settings;
  voice_note: string;
}

interface RegionExample {
  id: string;
  title: string;
  money: string;
  date: string;
  fy_start_month: number;
}

interface Regions {
  regions: RegionExample[];
  active: string;
  fy_start_month: number;
}

// The providers the setting accepts, as the AI model page names them.
const kProviders: [string, string][] = [
  ["ollama", "Ollama"],
  ["lm_studio", "LM Studio"],
  ["openai", "OpenAI"],
  ["anthropic", "Anthropic"],
  ["gemini", "Google Gemini"],
  ["azure", "Azure OpenAI"],
  ["mistral", "Mistral"],
  ["none", "No AI model"],
];

const kMonths = [
  "January",
  "February",
  "March",
  "April",
  "May",
  "June",
  "July",
  "August",
  "September",
  "October",
  "November",
  "December",
];

function select(choices: [string, string][], value: string): HTMLSelectElement {
  return h(
    "select",
    null,
    choices.map(([id, label]) => h("option", { value: id, selected: id === value }, label)),
  );
}

function checkbox(label: string, checked: boolean): [HTMLInputElement, HTMLElement] {
  const input = h("input", { type: "checkbox", checked });
  return [input, h("label", { class: "check" }, input, label)];
}

function exampleOf(region: RegionExample | undefined): string {
  return region ? `Money ${region.money} · dates ${region.date}` : "";
}

function regionTable(regions: Regions): HTMLElement {
  return h(
    "div",
    { class: "table-wrap" },
    h(
      "table",
      { class: "admin-table regions" },
      h(
        "thead",
        null,
        h(
          "tr",
          null,
          ["Region", "Money", "Dates", "Financial year starts"].map((label) => h("th", { scope: "col" }, label)),
        ),
      ),
      h(
        "tbody",
        null,
        regions.regions.map((region) =>
          h(
            "tr",
            { "aria-current": region.id === regions.active ? "true" : null },
            h("td", null, region.title, region.id === regions.active ? h("span", { class: "badge" }, "In use") : null),
            h("td", null, region.money),
            h("td", null, region.date),
            h("td", null, kMonths[region.fy_start_month - 1] ?? ""),
          ),
        ),
      ),
    ),
  );
}

function settingsForm(page: SettingsPage, regions: Regions, redraw: (note?: HTMLElement) => void): HTMLElement {
  const s = page.settings;
  const provider = select(kProviders, s["model.provider"]);
  const baseUrl = h("input", { value: s["model.base_url"], autocomplete: "off" });
  const model = h("input", { value: s["model.model"], autocomplete: "off" });
  const embedModel = h("input", { value: s["model.embed_model"], autocomplete: "off" });
  const [voice, voiceLabel] = checkbox("Voice input", s["voice.enabled"] === "true");
  const [suggestions, suggestionsLabel] = checkbox(
    "Suggested questions on the home page",
    s["home.suggestions"] !== "off",
  );
  const schedule = h("input", { value: s["brief.default_schedule"], autocomplete: "off" });
  const month = select(
    kMonths.map((name, index) => [String(index + 1), name]),
    String(Number(s["fy.start_month"])),
  );
  const region = select(
    regions.regions.map((r) => [r.id, r.title]),
    s.region,
  );
  const example = h(
    "p",
    { class: "hint", "aria-live": "polite" },
    exampleOf(regions.regions.find((r) => r.id === s.region)),
  );
  region.addEventListener("change", () => {
    example.textContent = exampleOf(regions.regions.find((r) => r.id === region.value));
  });

  // What each key reads now; only the ones the person changed since the page was drawn are sent,
  // so a stored value the form cannot show exactly is left as it is.
  const values = (): Settings => ({
    "model.provider": provider.value,
    "model.base_url": baseUrl.value,
    "model.model": model.value,
    "model.embed_model": embedModel.value,
    "voice.enabled": voice.checked ? "true" : "false",
    "home.suggestions": suggestions.checked ? "on" : "off",
    "brief.default_schedule": schedule.value,
    "fy.start_month": month.value,
    region: region.value,
  });
  const drawn = values();
  const status = h("div", { class: "status-slot" });
  const save = h("button", { type: "submit", class: "primary" }, "Save");
  const form = h(
    "form",
    { class: "stack panel", novalidate: true },
    h("h2", null, "AI model"),
    h("p", { class: "hint" }, "The AI model page tests these before saving them and also keeps the API key."),
    field("Provider", provider),
    field("Address", baseUrl),
    field("Model", model),
    field("Embedding model", embedModel),
    h("h2", null, "Home page and voice"),
    voiceLabel,
    h("p", { class: "hint" }, page.voice_note),
    suggestionsLabel,
    h("h2", null, "Data and region"),
    field(
      "Refresh schedule of new data sources",
      schedule,
      "“daily” and a time such as 06:00 (two digits each), “hourly” or “off”.",
    ),
    field("Financial year starts in", month),
    field("Region", region),
    example,
    status,
    h("div", { class: "actions" }, save),
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const changed = Object.fromEntries(Object.entries(values()).filter(([key, value]) => value !== drawn[key]));
    if (Object.keys(changed).length === 0) {
      mount(status, notice("info", "Nothing was changed."));
      return;
    }
    try {
      await busy(save, "Saving…", () => api("PUT", "/api/admin/settings", changed));
      redraw(notice("ok", "The settings were saved."));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  return form;
}

export async function adminSettingsView(root: Element, _context: Context): Promise<void> {
  const body = h("div", null, h("p", { class: "muted" }, "Loading…"));
  mount(root, h("main", { class: "page narrow" }, h("h1", null, "Settings"), body));
  const redraw = async (note?: HTMLElement) => {
    try {
      const [page, regions] = await Promise.all([
        get<SettingsPage>("/api/admin/settings"),
        get<Regions>("/api/admin/regions"),
      ]);
      mount(
        body,
        note ?? null,
        settingsForm(page, regions, (next) => void redraw(next)),
        h("section", { class: "panel" }, h("h2", null, "Regions"), regionTable(regions)),
      );
    } catch (error) {
      mount(body, notice("error", errorText(error)));
    }
  };
  await redraw();
}

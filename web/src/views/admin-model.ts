// The AI model for administrators (GET /api/admin/model): the model's state, the choice of
// provider (or no model at all) with the fields that provider takes, a test of the choice before
// or after saving it, and the stored API key, shown only by its preview and removable.
import { api, errorText, get, post } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { busy, field } from "./form";

interface Provider {
  id: string;
  label: string;
  cloud: boolean;
  fields: string[];
  required: string[];
  base_url_label: string;
  base_url_placeholder: string;
  model_label: string;
  model_placeholder: string;
  api_version_default: string;
  public_endpoint: string;
  suggested: string[] | null;
  measured: string;
  key_stored: boolean;
  key_preview?: string;
  key_added_at?: string;
}

interface ModelStatus {
  state: string;
  text: string;
}

interface ModelPage {
  providers: Provider[];
  current: { provider: string; base_url: string; model: string; embed_model: string; api_version: string };
  defaults: { provider: string; base_url: string; model: string; embed_model: string };
  voice_enabled: boolean;
  suggestions_enabled: boolean;
  suggestions_note: string;
  voice_note: string;
  privacy: { local: string; cloud: string };
  embed_note: string;
  none: { id: string; label: string; note: string; on: boolean; previous: string };
  status: ModelStatus;
  matching: { text: string };
}

interface TestResult {
  ok: boolean;
  models: string[];
  list_note?: string;
  detail?: string;
  embed_found?: boolean;
  model_found?: boolean;
  reply_ms?: number;
  reply?: string;
}

const kNone = "none";

type Redraw = (note?: HTMLElement) => void;

// The fields drawn for the chosen provider, and the save and test body they give.
interface ChoiceFields {
  elements: (HTMLElement | null)[];
  body: () => Record<string, string>;
  // Offers these model names in the model field.
  fillList: (names: string[]) => void;
}

function statusPanel(page: ModelPage): HTMLElement {
  const text = h("p", { class: `model-state state-${page.status.state}` }, page.status.text);
  const matching = h("p", { class: "muted" }, capitalise(page.matching.text));
  const check = h("button", { type: "button" }, "Check again");
  check.addEventListener("click", async () => {
    try {
      const fresh = await busy(check, "Checking…", () =>
        get<{ status: ModelStatus; matching: { text: string } }>("/api/admin/model/status"),
      );
      text.className = `model-state state-${fresh.status.state}`;
      text.textContent = fresh.status.text;
      matching.textContent = capitalise(fresh.matching.text);
    } catch (error) {
      text.textContent = errorText(error);
    }
  });
  return h(
    "section",
    { class: "panel model-status", "aria-live": "polite" },
    h("h2", null, "Now"),
    text,
    matching,
    check,
  );
}

function capitalise(text: string): string {
  return text ? text[0].toUpperCase() + text.slice(1) : text;
}

function testView(result: TestResult, model: string, embedModel: string): HTMLElement {
  const lines: string[] = [];
  if (result.list_note) lines.push(result.list_note);
  if (result.models.length) lines.push(`Models offered: ${result.models.join(", ")}.`);
  if (result.model_found === false) lines.push(`${model} is not among the models offered.`);
  if (result.reply !== undefined) lines.push(`It replied in ${result.reply_ms} ms: “${result.reply}”.`);
  if (result.embed_found === false) lines.push(`The embedding model ${embedModel} is not installed in Ollama.`);
  return notice(
    result.ok ? "ok" : "error",
    h("p", null, result.detail ?? (result.ok ? "The test passed." : "The test failed.")),
    lines.length
      ? h(
          "ul",
          null,
          lines.map((line) => h("li", null, line)),
        )
      : null,
  );
}

// The stored key of `provider`: its preview, and its removal.
function storedKey(provider: Provider, redraw: Redraw, status: HTMLElement): HTMLElement | null {
  if (!provider.key_stored) return null;
  const remove = h("button", { type: "button", class: "danger" }, "Remove the stored key");
  remove.addEventListener("click", async () => {
    try {
      await busy(remove, "Removing…", () => api("DELETE", `/api/admin/model/keys/${encodeURIComponent(provider.id)}`));
      redraw(notice("ok", `The stored API key of ${provider.label} was removed.`));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  const added = provider.key_added_at ? `, added ${new Date(provider.key_added_at).toLocaleString()}` : "";
  return h(
    "div",
    { class: "inline-field stored-key" },
    h("span", null, "Stored key: ", h("code", null, provider.key_preview ?? ""), added),
    remove,
  );
}

// The fields of one provider, filled with what is saved when it is the saved provider.
function providerFields(page: ModelPage, provider: Provider, redraw: Redraw, status: HTMLElement): ChoiceFields {
  const saved = !page.none.on && page.current.provider === provider.id;
  const has = (name: string) => provider.fields.includes(name);
  const needs = (name: string) => provider.required.includes(name);
  const baseUrl = h("input", {
    type: "url",
    value: saved ? page.current.base_url : provider.id === "ollama" ? page.defaults.base_url : "",
    placeholder: provider.base_url_placeholder,
    required: needs("base_url"),
  });
  const list = h("datalist", { id: `models-${provider.id}` });
  const fillList = (names: string[]) =>
    mount(
      list,
      names.map((name) => h("option", { value: name })),
    );
  fillList(provider.suggested ?? []);
  const model = h("input", {
    value: saved ? page.current.model : "",
    placeholder: provider.model_placeholder,
    required: needs("model"),
    list: list.id,
    autocomplete: "off",
  });
  const apiVersion = h("input", {
    value: saved ? page.current.api_version || provider.api_version_default : provider.api_version_default,
  });
  // A stored key is used when none is typed.
  const apiKey = h("input", {
    type: "password",
    autocomplete: "off",
    required: needs("api_key") && !provider.key_stored,
  });
  const embedModel = h("input", { value: page.current.embed_model || page.defaults.embed_model, autocomplete: "off" });
  const keyHint = provider.key_stored ? "Leave empty to keep the stored key." : "";
  const elements = [
    has("base_url") ? field(provider.base_url_label || "Base URL", baseUrl) : null,
    has("model")
      ? field(
          provider.model_label || "Model",
          model,
          provider.measured ? `Answers of ${provider.measured} were measured.` : "",
        )
      : null,
    list,
    has("api_version") ? field("API version", apiVersion) : null,
    has("api_key") ? field("API key", apiKey, keyHint) : null,
    has("api_key") ? storedKey(provider, redraw, status) : null,
    field("Embedding model", embedModel, page.embed_note),
    h("p", { class: "hint privacy" }, provider.cloud ? page.privacy.cloud : page.privacy.local),
  ];
  const body = () => ({
    provider: provider.id,
    base_url: has("base_url") ? baseUrl.value : "",
    model: has("model") ? model.value : "",
    embed_model: embedModel.value,
    api_version: has("api_version") ? apiVersion.value : "",
    api_key: has("api_key") ? apiKey.value : "",
  });
  return { elements, body, fillList };
}

function noModelFields(page: ModelPage): ChoiceFields {
  const previous = page.providers.find((p) => p.id === page.none.previous);
  const elements = [
    h("p", null, page.none.note),
    page.none.on && previous ? h("p", { class: "hint" }, `Before, the model was ${previous.label}.`) : null,
  ];
  return { elements, body: () => ({ provider: kNone }), fillList: () => undefined };
}

function choiceForm(page: ModelPage, redraw: Redraw): HTMLElement {
  const chosen = page.none.on ? kNone : page.current.provider;
  const provider = h(
    "select",
    null,
    page.providers.map((p) => h("option", { value: p.id, selected: p.id === chosen }, p.label)),
    h("option", { value: kNone, selected: chosen === kNone }, page.none.label),
  );
  const fieldsSlot = h("div", { class: "stack" });
  const status = h("div", { class: "status-slot", "aria-live": "polite" });
  let fields = noModelFields(page);
  const draw = () => {
    const info = page.providers.find((p) => p.id === provider.value);
    fields = info ? providerFields(page, info, redraw, status) : noModelFields(page);
    mount(fieldsSlot, fields.elements);
    mount(status);
  };
  provider.addEventListener("change", draw);
  draw();

  const test = h("button", { type: "button" }, "Test");
  test.addEventListener("click", async () => {
    const body = fields.body();
    try {
      const result = await busy(test, "Testing…", () => post<TestResult>("/api/admin/model/test", body));
      if (result.models.length) fields.fillList(result.models);
      mount(status, testView(result, body.model ?? "", body.embed_model ?? ""));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  const save = h("button", { type: "submit", class: "primary" }, "Save");
  const form = h(
    "form",
    { class: "stack panel", novalidate: true },
    h("h2", null, "Choice"),
    field("Provider", provider),
    fieldsSlot,
    status,
    h("div", { class: "actions" }, test, save),
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    try {
      const saved = await busy(save, "Saving…", () => api<ModelPage>("PUT", "/api/admin/model", fields.body()));
      const label = saved.none.on
        ? "No AI model is used now."
        : `${saved.providers.find((p) => p.id === saved.current.provider)?.label ?? saved.current.provider} is the AI model now.`;
      redraw(notice("ok", `Saved. ${label}`));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  return form;
}

function usesPanel(page: ModelPage): HTMLElement {
  return h(
    "section",
    { class: "panel" },
    h("h2", null, "What the model is asked"),
    h("p", null, `Suggested questions on the home page: ${page.suggestions_enabled ? "on" : "off"}.`),
    h("p", { class: "hint" }, page.suggestions_note),
    h("p", null, `Voice input: ${page.voice_enabled ? "on" : "off"}.`),
    h("p", { class: "hint" }, page.voice_note),
    h("p", null, h("a", { href: "/admin/settings", "data-link": true }, "Change these in Settings")),
  );
}

export async function adminModelView(root: Element, _context: Context): Promise<void> {
  const body = h("div", null, h("p", { class: "muted" }, "Loading…"));
  mount(root, h("main", { class: "page narrow" }, h("h1", null, "AI model"), body));
  const redraw = async (note?: HTMLElement) => {
    try {
      const page = await get<ModelPage>("/api/admin/model");
      const again: Redraw = (next) => void redraw(next);
      mount(body, note ?? null, statusPanel(page), choiceForm(page, again), usesPanel(page));
    } catch (error) {
      mount(body, notice("error", errorText(error)));
    }
  };
  await redraw();
}

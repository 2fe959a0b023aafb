// The closer look at one issue of an import item (GET …/items/{item}/screen): what was found,
// in bars of rows, and for each choice a few values as they are now and as they would become.
// Loaded when the person opens it.
import { errorText, get } from "../api";
import { h, mount, notice } from "../dom";
import { count } from "./sources";

interface Bar {
  label: string;
  note?: string;
  example?: string;
  rows: number;
}

interface Sample {
  now: string;
  become: string;
  why: string;
}

interface Screen {
  position: number;
  of: number;
  evidence: { headline: string; text?: string; bars: Bar[]; question: string };
  samples: Record<string, Sample[] | null>;
  why?: string;
  already?: string;
}

function screenView(screen: Screen, labels: Map<string, string>): HTMLElement[] {
  const { evidence } = screen;
  const largest = Math.max(1, ...evidence.bars.map((b) => b.rows));
  const bars = evidence.bars.map((bar) => {
    const fill = h("span", { class: "evidence-fill" });
    fill.style.width = `${Math.max(2, (bar.rows / largest) * 100)}%`;
    return h(
      "li",
      null,
      h(
        "span",
        { class: "evidence-label" },
        bar.label,
        bar.example ? h("small", { class: "muted" }, ` ${bar.example}`) : null,
      ),
      h("span", { class: "evidence-bar" }, fill),
      h("span", { class: "muted" }, count(bar.rows, "row", "rows")),
    );
  });
  const samples = Object.entries(screen.samples)
    .filter((entry): entry is [string, Sample[]] => Array.isArray(entry[1]) && entry[1].length > 0)
    .map(([action, list]) =>
      h(
        "div",
        { class: "samples" },
        h("strong", null, labels.get(action) ?? action),
        h(
          "ul",
          null,
          list.map((s) =>
            h(
              "li",
              null,
              h("code", null, s.now),
              " → ",
              h("code", null, s.become),
              s.why ? h("span", { class: "muted" }, ` ${s.why}`) : null,
            ),
          ),
        ),
      ),
    );
  return [
    h("p", null, h("strong", null, evidence.headline), evidence.text ? ` ${evidence.text}` : ""),
    bars.length ? h("ul", { class: "evidence" }, bars) : null,
    evidence.question ? h("p", null, evidence.question) : null,
    screen.why ? h("p", { class: "muted" }, screen.why) : null,
    screen.already ? notice("info", screen.already) : null,
    ...samples,
  ].filter((n): n is HTMLElement => n !== null);
}

// Opens the closer look of another issue of the same list and brings it into view.
function openCloserLook(from: HTMLElement, issueId: string): void {
  const target = from
    .closest("ul.issues")
    ?.querySelector<HTMLDetailsElement>(`li[data-issue="${CSS.escape(issueId)}"] details.closer-look`);
  if (!target) return;
  target.open = true;
  target.scrollIntoView({ block: "nearest" });
  target.querySelector("summary")?.focus();
}

// "Issue 2 of 5" with the previous and next of the issues that need a decision, in the order
// the server counts them (`order`, the ids of those issues).
function positionBar(details: HTMLDetailsElement, screen: Screen, order: string[]): HTMLElement | null {
  if (screen.of < 2 || screen.position < 1) return null;
  const step = (label: string, id: string | undefined) => {
    const button = h("button", { type: "button", class: "ghost", disabled: !id }, label);
    button.addEventListener("click", () => {
      if (!id) return;
      details.open = false;
      openCloserLook(details, id);
    });
    return button;
  };
  return h(
    "div",
    { class: "actions issue-steps" },
    h("span", { class: "muted" }, `Issue ${screen.position} of ${screen.of}`),
    step("Previous issue", order[screen.position - 2]),
    step("Next issue", order[screen.position]),
  );
}

// A disclosure that loads the issue's screen the first time it is opened.
export function closerLook(
  itemPath: string,
  issueId: string,
  labels: Map<string, string>,
  order: string[] = [],
): HTMLElement {
  const body = h("div", { class: "stack" }, h("p", { class: "muted" }, "Loading…"));
  const details = h("details", { class: "closer-look" }, h("summary", null, "Look closer"), body);
  let loaded = false;
  details.addEventListener("toggle", async () => {
    if (!details.open || loaded) return;
    loaded = true;
    try {
      const { screen } = await get<{ screen: Screen }>(`${itemPath}/screen?issue=${encodeURIComponent(issueId)}`);
      mount(body, positionBar(details, screen, order), screenView(screen, labels));
    } catch (error) {
      loaded = false;
      mount(body, notice("error", errorText(error)));
    }
  });
  return details;
}

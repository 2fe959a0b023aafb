// "Check design" on a board page: the board's design flags in words, a Fix button for each flag
// that has a fix, and "Fix all". Fixes that could not be applied are named with their reason.
import { errorText, get, post } from "../api";
import { h, mount, notice } from "../dom";

interface Flag {
  id: string;
  key: string;
  params?: Record<string, string>;
  fix?: { kind: string };
}

interface Report {
  empty: boolean;
  met: number;
  of: number;
  flags: Flag[];
}

interface Fixed {
  not_fixed: { flag: string; reason: string }[];
}

const kFlagWords: Record<string, string> = {
  audience: "Choose who the board is for.",
  glance: "Page {page} holds {tiles} tiles; {over} of them do not fit on one screen.",
  gaps: "Page {page} has {gaps} empty cells.",
  number: "The first page has no headline number.",
  context: "Nothing on the board compares with an earlier period.",
  copy: "This tile repeats another tile.",
  untitled: "This tile has no title.",
  long_title: "This title is {length} characters long.",
  unit: "This tile shows its figure in another unit than “{other}”.",
  period: "This tile covers {period} while “{other}” covers {other_period}.",
  long_table: "This table has {rows} rows.",
  change: "This number does not say how it changed.",
  pie_not_share: "A pie chart that shows no shares of a whole.",
  pie_slices: "A pie chart with {items} slices.",
  line_not_time: "A line chart that does not run over time.",
  many_bars: "{items} bars are too many to read.",
  radar: "A radar chart is hard to read.",
  many_lines: "{series} lines are too many to tell apart.",
  colours: "{series} colours are too many to tell apart.",
};

function words(flag: Flag): string {
  const text = kFlagWords[flag.key] ?? flag.key;
  return text.replace(/\{(\w+)\}/g, (_, name: string) => flag.params?.[name] ?? "");
}

function notFixedText(fixed: Fixed, report: Report): string {
  return fixed.not_fixed
    .map((one) => {
      const flag = report.flags.find((f) => f.id === one.flag);
      return `Not fixed: ${flag ? words(flag) : one.flag} (${one.reason})`;
    })
    .join(" ");
}

// The check's section; `reload` draws the board again after fixes, with a note to show.
export function designCheck(boardId: number, canEdit: boolean, reload: (note: string) => void): HTMLElement {
  const result = h("div", { class: "design-flags" });
  const button = h("button", { type: "button" }, "Check design");
  const fix = async (report: Report, body: { flags: string[]; all: boolean }, status: HTMLElement) => {
    try {
      const fixed = await post<Fixed>(`/api/boards/${boardId}/fix`, body);
      reload(fixed.not_fixed.length ? notFixedText(fixed, report) : "The fixes were applied.");
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  };
  button.addEventListener("click", async () => {
    try {
      const report = await get<Report>(`/api/boards/${boardId}/check`);
      const status = h("div", { class: "status-slot" });
      const all = h("button", { type: "button", class: "primary" }, "Fix all");
      all.addEventListener("click", () => void fix(report, { flags: [], all: true }, status));
      mount(
        result,
        h("p", null, `The board meets ${report.met} of ${report.of} design rules.`),
        report.flags.length
          ? h(
              "ul",
              { class: "flag-list" },
              report.flags.map((flag) => {
                let one: HTMLElement | null = null;
                if (flag.fix && canEdit) {
                  one = h("button", { type: "button", class: "ghost small" }, "Fix");
                  one.addEventListener("click", () => void fix(report, { flags: [flag.id], all: false }, status));
                }
                return h("li", { "data-flag": flag.id }, h("span", null, words(flag)), " ", one);
              }),
            )
          : notice("ok", "Nothing to fix."),
        canEdit && report.flags.some((f) => f.fix) ? all : null,
        status,
      );
    } catch (error) {
      mount(result, notice("error", errorText(error)));
    }
  });
  return h("section", { class: "design-check" }, button, result);
}

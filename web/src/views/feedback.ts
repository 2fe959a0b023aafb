// "Was this right?" under an answer: a thumbs up, or what was wrong with an optional comment.
import { errorText, get, post } from "../api";
import { h, mount, notice } from "../dom";
import type { Card } from "../types";
import { busy, field } from "./form";

const kProblems: [string, string][] = [
  ["", "Choose what was wrong (optional)"],
  ["time_period", "The time period"],
  ["measure", "The figures or measure"],
  ["word", "A word was misread"],
  ["missing", "Something is missing"],
  ["chart", "The chart"],
  ["other", "Something else"],
];

interface Alternative {
  id: string;
  label: string;
  detail?: string;
  headline: string;
  value_text?: string;
}

interface Alternatives {
  alternatives: Alternative[];
  none: string;
}

// The other readings of the question that fit the problem named, as radio buttons; "none of
// these" last. Nothing is shown when the server offers none or cannot say.
async function alternativesChoice(slot: HTMLElement, answerId: number, problem: string): Promise<void> {
  slot.replaceChildren();
  let offer: Alternatives;
  try {
    offer = await get<Alternatives>(`/api/answers/${answerId}/alternatives?problem=${encodeURIComponent(problem)}`, {
      quiet: true,
    });
  } catch {
    return;
  }
  if (!offer.alternatives.length) return;
  const option = (value: string, ...label: (string | Node | null)[]) =>
    h("label", { class: "alternative" }, h("input", { type: "radio", name: `alt-${answerId}`, value }), ...label);
  mount(
    slot,
    h(
      "fieldset",
      { class: "alternatives" },
      h("legend", null, "Did you mean one of these?"),
      offer.alternatives.map((a) =>
        option(
          a.id,
          h("strong", null, a.label),
          a.detail ? ` (${a.detail})` : null,
          h("span", { class: "muted" }, ` ${a.value_text ? `${a.value_text}: ` : ""}${a.headline}`),
        ),
      ),
      option("none", offer.none),
    ),
  );
}

interface FeedbackReply {
  message?: string;
  answer?: Card;
}

// `corrected` receives the new card when the feedback asked the question again.
export function feedbackBar(answerId: number, notReviewed: boolean, corrected: (card: Card) => void): HTMLElement {
  const slot = h("div", { class: "feedback", role: "group", "aria-label": "Feedback on this answer" });
  const status = h("div", { class: "status-slot" });
  const send = async (button: HTMLButtonElement, body: Record<string, unknown>) => {
    try {
      const reply = await busy(button, "Sending…", () =>
        post<FeedbackReply>(`/api/answers/${answerId}/feedback`, body),
      );
      mount(slot, notice("ok", reply.message || "Thanks."));
      if (reply.answer) corrected(reply.answer);
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  };
  const right = h("button", { type: "button", class: "ghost" }, notReviewed ? "✓ Looks right" : "✓ Right");
  const wrong = h(
    "button",
    { type: "button", class: "ghost", "aria-expanded": "false" },
    notReviewed ? "✗ Still wrong" : "✗ Wrong",
  );
  right.addEventListener("click", () => send(right, { verdict: notReviewed ? "looks_right" : "up" }));
  wrong.addEventListener("click", () => {
    wrong.setAttribute("aria-expanded", "true");
    const problem = h(
      "select",
      { name: "problem" },
      kProblems.map(([value, label]) => h("option", { value }, label)),
    );
    const comment = h("textarea", {
      name: "comment",
      rows: 2,
      maxlength: 2000,
      placeholder: "What should it have said?",
    });
    const submit = h("button", { type: "submit", class: "primary" }, "Send");
    const alternatives = h("div", { class: "alternatives-slot" });
    problem.addEventListener("change", () => void alternativesChoice(alternatives, answerId, problem.value));
    const form = h(
      "form",
      { class: "stack feedback-form" },
      field("What was wrong?", problem),
      alternatives,
      field("Comment", comment),
      status,
      submit,
    );
    form.addEventListener("submit", (event) => {
      event.preventDefault();
      const picked = form.querySelector<HTMLInputElement>("input[type=radio]:checked")?.value ?? "";
      send(submit, {
        verdict: notReviewed ? "still_wrong" : "down",
        problem: problem.value,
        comment: comment.value.trim(),
        ...(picked === "none" ? { none_of_these: true } : picked ? { alternative: picked } : {}),
      });
    });
    mount(slot, form);
    problem.focus();
  });
  mount(slot, h("span", { class: "muted" }, "Was this right?"), right, wrong, status);
  return slot;
}

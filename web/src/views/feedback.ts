// "Was this right?" under an answer: a thumbs up, or what was wrong with an optional comment.
import { errorText, post } from "../api";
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
    const form = h(
      "form",
      { class: "stack feedback-form" },
      field("What was wrong?", problem),
      field("Comment", comment),
      status,
      submit,
    );
    form.addEventListener("submit", (event) => {
      event.preventDefault();
      send(submit, {
        verdict: notReviewed ? "still_wrong" : "down",
        problem: problem.value,
        comment: comment.value.trim(),
      });
    });
    mount(slot, form);
    problem.focus();
  });
  mount(slot, h("span", { class: "muted" }, "Was this right?"), right, wrong, status);
  return slot;
}

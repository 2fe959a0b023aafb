// Form pieces shared by the screens: labelled fields and a submit button that shows progress.
import { h } from "../dom";

let nextId = 0;

export function field(
  label: string,
  input: HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement,
  hint = "",
): HTMLElement {
  input.id ||= `f${++nextId}`;
  const hintId = hint ? `${input.id}-hint` : "";
  if (hintId) input.setAttribute("aria-describedby", hintId);
  return h(
    "div",
    { class: "field" },
    h("label", { for: input.id }, label),
    input,
    hint ? h("p", { class: "hint", id: hintId }, hint) : null,
  );
}

// Runs `work` with the button disabled and a busy label; gives back what `work` gave.
export async function busy<T>(button: HTMLButtonElement, label: string, work: () => Promise<T>): Promise<T> {
  const idle = button.textContent;
  button.disabled = true;
  button.setAttribute("aria-busy", "true");
  button.textContent = label;
  try {
    return await work();
  } finally {
    button.disabled = false;
    button.removeAttribute("aria-busy");
    button.textContent = idle;
  }
}

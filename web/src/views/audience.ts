// Who will see a new source, chosen where a file is added: the choices, and a plain sentence
// under them that says who that is before anything is added. Everyone is the default, as for a
// file imported with checks.
import { h } from "../dom";
import { field } from "./form";

const kAudiences: [string, string, string][] = [
  ["user", "Everyone", "Everyone who signs in will see this data and can ask about it."],
  [
    "power_user",
    "Power users and administrators",
    "Only power users and administrators will see this data; other people will not find it.",
  ],
  ["admin", "Administrators only", "Only administrators will see this data; nobody else will find it."],
];

// The choice, named "min_role" as the add form sends it; "user" (everyone) is chosen.
export function audienceSelect(): HTMLSelectElement {
  return h(
    "select",
    { name: "min_role" },
    kAudiences.map(([value, label]) => h("option", { value, selected: value === "user" }, label)),
  );
}

// The labelled choice with the sentence that follows it.
export function audienceField(select: HTMLSelectElement): HTMLElement {
  const saying = (value: string) => kAudiences.find(([v]) => v === value)?.[2] ?? "";
  const element = field("Who can see it", select, saying(select.value));
  const hint = element.querySelector(".hint");
  select.addEventListener("change", () => {
    if (hint) hint.textContent = saying(select.value);
  });
  return element;
}

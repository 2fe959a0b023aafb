// The person's conversations: the searchable list beside the thread, and the title of an open
// conversation with renaming and deleting.
import { ApiError, api, errorText, get } from "../api";
import { h, mount, notice } from "../dom";
import { navigate } from "../nav";
import type { ConversationRow } from "../types";

export function conversationList(activeId: number): HTMLElement {
  const list = h("ul", { class: "conv-list" });
  const search = h("input", {
    type: "search",
    placeholder: "Search conversations",
    "aria-label": "Search conversations",
  });
  const load = async () => {
    try {
      const q = search.value.trim();
      const reply = await get<{ conversations: ConversationRow[]; total: number }>(
        `/api/conversations?limit=50${q ? `&q=${encodeURIComponent(q)}` : ""}`,
      );
      mount(
        list,
        reply.conversations.length
          ? reply.conversations.map((c) =>
              h(
                "li",
                null,
                h(
                  "a",
                  { href: `/c/${c.id}`, "data-link": true, "aria-current": c.id === activeId ? "page" : null },
                  c.title || "Untitled",
                ),
              ),
            )
          : h("li", { class: "muted" }, q ? "No conversation matches." : "Your conversations appear here."),
      );
    } catch (error) {
      const missing = error instanceof ApiError && error.code === "KS3-5004";
      mount(
        list,
        h(
          "li",
          { class: "muted" },
          missing ? "Earlier conversations cannot be listed on this server yet." : errorText(error),
        ),
      );
    }
  };
  let timer = 0;
  search.addEventListener("input", () => {
    clearTimeout(timer);
    timer = window.setTimeout(load, 250);
  });
  void load();
  return h(
    "nav",
    { class: "sidebar", "aria-label": "Conversations" },
    h("a", { href: "/", "data-link": true, class: "button primary new-question" }, "New question"),
    search,
    list,
  );
}

// The title of an open conversation, with renaming and deleting; `changed` runs after either.
export function conversationHead(id: number, title: string, changed: () => void): HTMLElement {
  const head = h("div", { class: "conv-head" });
  const status = h("div", { class: "status-slot" });
  const show = (current: string) => {
    const rename = h("button", { type: "button", class: "ghost" }, "Rename");
    const remove = h("button", { type: "button", class: "ghost" }, "Delete");
    rename.addEventListener("click", () => {
      const input = h("input", { value: current, maxlength: 200, "aria-label": "Conversation title" });
      const save = h("button", { type: "submit", class: "primary" }, "Save");
      const form = h("form", { class: "conv-rename" }, input, save);
      form.addEventListener("submit", async (event) => {
        event.preventDefault();
        const next = input.value.trim();
        if (!next) return mount(status, notice("error", "A conversation needs a title."));
        try {
          await api("PUT", `/api/conversations/${id}`, { title: next });
          status.replaceChildren();
          show(next);
          changed();
        } catch (error) {
          mount(status, notice("error", errorText(error)));
        }
      });
      mount(head, form, status);
      input.select();
    });
    remove.addEventListener("click", async () => {
      if (!window.confirm(`Delete the conversation “${current}” with its questions and answers?`)) return;
      try {
        await api("DELETE", `/api/conversations/${id}`);
        navigate("/");
      } catch (error) {
        mount(status, notice("error", errorText(error)));
      }
    });
    mount(head, h("h1", { class: "conv-title" }, current || "Conversation"), rename, remove, status);
  };
  show(title);
  return head;
}

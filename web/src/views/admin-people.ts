// People and groups for administrators (server edition): every account with its role and state,
// adding one (a one-time password is shown once when none was typed), changing one, resetting its
// password or its two-step sign-in, and removing it after seeing what it owns; then the groups,
// to which data sources and boards can be opened.
import { api, errorText, get, post } from "../api";
import type { Context } from "../context";
import { h, mount, notice } from "../dom";
import { busy, field } from "./form";

interface AdminUser {
  id: number;
  username: string;
  display_name: string;
  email: string;
  role: string;
  role_label: string;
  disabled: boolean;
  must_change_password: boolean;
  groups: number[];
  audit_access: boolean;
  created_at: string;
  last_login_at: string | null;
  two_step?: boolean;
}

interface RoleChoice {
  id: string;
  label: string;
}

interface Group {
  id: number;
  name: string;
  description: string;
  members: number[];
}

// What the page knows when it draws a row.
interface People {
  users: AdminUser[];
  roles: RoleChoice[];
  groups: Group[];
}

// Draws the page again, with a note on what was just done above it.
type Redraw = (note?: HTMLElement) => void;

// What a user's removal takes with them, in the order people think of it.
const kUsage: [string, string][] = [
  ["conversations", "Conversations"],
  ["questions", "Questions asked"],
  ["saved_answers", "Saved answers"],
  ["briefs", "Executive briefs"],
  ["shares", "Shares given"],
  ["boards", "Boards"],
];

function when(time: string | null): string {
  return time ? new Date(time).toLocaleString() : "Never";
}

// The note that shows a one-time password; it is not shown again anywhere.
function passwordNote(intro: string, password: string): HTMLElement {
  return notice(
    "ok",
    h("p", null, intro),
    h("p", null, "One-time password: ", h("code", { class: "secret one-time-password" }, password)),
    h("p", { class: "hint" }, "Pass it on now: it is not shown again. It must be changed at the first sign-in."),
  );
}

function checkbox(label: string, checked: boolean, value = ""): [HTMLInputElement, HTMLElement] {
  const input = h("input", { type: "checkbox", checked, value });
  return [input, h("label", { class: "check" }, input, label)];
}

// A set of checkboxes, one per choice; `read` gives the ids ticked.
function picker(legend: string, choices: { id: number; label: string }[], chosen: number[]) {
  const boxes = choices.map((choice) => checkbox(choice.label, chosen.includes(choice.id), String(choice.id)));
  const element = h(
    "fieldset",
    { class: "picker" },
    h("legend", null, legend),
    boxes.length ? boxes.map(([, label]) => label) : h("p", { class: "muted" }, "None yet."),
  );
  const read = () => boxes.filter(([input]) => input.checked).map(([input]) => Number(input.value));
  return { element, read };
}

// The fields of an account, filled from `user` when it is changed; `body` gives the request body.
function userFields(people: People, user: AdminUser | null) {
  const username = h("input", { value: user?.username ?? "", autocomplete: "off", required: true });
  const displayName = h("input", { value: user?.display_name ?? "", autocomplete: "off" });
  const email = h("input", { type: "email", value: user?.email ?? "", autocomplete: "off" });
  const role = h(
    "select",
    null,
    people.roles.map((r) => h("option", { value: r.id, selected: r.id === (user?.role ?? "user") }, r.label)),
  );
  const password = h("input", { type: "password", autocomplete: "new-password" });
  const [audit, auditLabel] = checkbox("May read the audit trail", user?.audit_access ?? false);
  const [disabled, disabledLabel] = checkbox("Switched off: may not sign in", user?.disabled ?? false);
  const groups = picker(
    "Groups",
    people.groups.map((g) => ({ id: g.id, label: g.name })),
    user?.groups ?? [],
  );
  const elements = [
    field("User name", username),
    field("Display name", displayName),
    field("E-mail", email),
    field("Role", role),
    user ? null : field("Password", password, "Leave empty for a one-time password, shown once."),
    groups.element,
    auditLabel,
    user ? disabledLabel : null,
  ];
  const body = () => ({
    username: username.value,
    display_name: displayName.value,
    email: email.value,
    role: role.value,
    groups: groups.read(),
    audit_access: audit.checked,
    ...(user ? { disabled: disabled.checked } : { password: password.value }),
  });
  return { elements, body, focus: () => username.focus() };
}

function addUserForm(people: People, redraw: Redraw): HTMLElement {
  const fields = userFields(people, null);
  const status = h("div", { class: "status-slot" });
  const submit = h("button", { type: "submit", class: "primary" }, "Add the person");
  const form = h(
    "form",
    { class: "stack panel", novalidate: true },
    h("h2", null, "Add a person"),
    fields.elements,
    status,
    h("div", { class: "actions" }, submit),
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    try {
      const reply = await busy(submit, "Adding…", () =>
        post<{ user: AdminUser; one_time_password?: string }>("/api/admin/users", fields.body()),
      );
      const added = `${reply.user.username} was added as ${reply.user.role_label}.`;
      redraw(reply.one_time_password ? passwordNote(added, reply.one_time_password) : notice("ok", added));
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  return form;
}

function editUser(user: AdminUser, people: People, status: HTMLElement, redraw: Redraw): void {
  const fields = userFields(people, user);
  const save = h("button", { type: "submit", class: "primary" }, "Save changes");
  const cancel = h("button", { type: "button", class: "ghost" }, "Cancel");
  const problem = h("div", { class: "status-slot" });
  const form = h(
    "form",
    { class: "stack", novalidate: true },
    fields.elements,
    problem,
    h("div", { class: "actions" }, save, cancel),
  );
  cancel.addEventListener("click", () => mount(status));
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    try {
      const { user: saved } = await busy(save, "Saving…", () =>
        api<{ user: AdminUser }>("PUT", `/api/admin/users/${user.id}`, fields.body()),
      );
      redraw(notice("ok", `${saved.username} was changed.`));
    } catch (error) {
      mount(problem, notice("error", errorText(error)));
    }
  });
  mount(status, form);
  fields.focus();
}

// Asks once more before `act`; `what` says what happens.
function confirmStep(
  status: HTMLElement,
  what: Node[],
  yes: string,
  act: (button: HTMLButtonElement) => Promise<void>,
) {
  const confirm = h("button", { type: "button", class: "danger" }, yes);
  const cancel = h("button", { type: "button", class: "ghost" }, "Cancel");
  cancel.addEventListener("click", () => mount(status));
  confirm.addEventListener("click", async () => {
    try {
      await act(confirm);
    } catch (error) {
      mount(status, notice("error", errorText(error)));
    }
  });
  mount(
    status,
    h(
      "div",
      { class: "confirm", role: "alertdialog", "aria-label": yes },
      what,
      h("div", { class: "actions" }, confirm, cancel),
    ),
  );
  confirm.focus();
}

async function removeUser(user: AdminUser, button: HTMLButtonElement, status: HTMLElement, redraw: Redraw) {
  let usage: Record<string, number>;
  try {
    usage = (
      await busy(button, "Checking…", () => get<{ usage: Record<string, number> }>(`/api/admin/users/${user.id}/usage`))
    ).usage;
  } catch (error) {
    mount(status, notice("error", errorText(error)));
    return;
  }
  const lines = kUsage.filter(([key]) => (usage[key] ?? 0) > 0).map(([key, label]) => `${label}: ${usage[key]}`);
  const what = lines.length
    ? [
        h("p", null, `Removing ${user.username} also removes what they own:`),
        h(
          "ul",
          null,
          lines.map((line) => h("li", null, line)),
        ),
      ]
    : [h("p", null, `${user.username} owns nothing; only the account goes.`)];
  confirmStep(status, what, `Remove ${user.username}`, async (confirm) => {
    await busy(confirm, "Removing…", () => api("DELETE", `/api/admin/users/${user.id}`));
    redraw(notice("ok", `${user.username} was removed.`));
  });
}

function userRow(user: AdminUser, people: People, context: Context, redraw: Redraw): HTMLElement {
  const status = h("div", { class: "source-status", "aria-live": "polite" });
  const edit = h("button", { type: "button" }, "Edit");
  edit.addEventListener("click", () => editUser(user, people, status, redraw));

  const reset = h("button", { type: "button" }, "Reset password");
  reset.addEventListener("click", () =>
    confirmStep(
      status,
      [h("p", null, `${user.username} gets a one-time password and is signed out everywhere.`)],
      "Give a one-time password",
      async (confirm) => {
        const { one_time_password } = await busy(confirm, "Resetting…", () =>
          post<{ one_time_password: string }>(`/api/admin/users/${user.id}/password`),
        );
        mount(status, passwordNote(`${user.username}'s password was reset.`, one_time_password));
      },
    ),
  );

  let twoStep: HTMLElement | null = null;
  if (user.two_step) {
    twoStep = h("button", { type: "button" }, "Reset two-step sign-in");
    twoStep.addEventListener("click", () =>
      confirmStep(
        status,
        [h("p", null, `${user.username} signs in with the password alone until they set up two-step sign-in again.`)],
        "Switch two-step sign-in off",
        async (confirm) => {
          await busy(confirm, "Resetting…", () => post(`/api/admin/users/${user.id}/mfa/reset`));
          redraw(notice("ok", `Two-step sign-in of ${user.username} was switched off.`));
        },
      ),
    );
  }

  // Nobody removes their own account: another administrator must do it.
  let remove: HTMLButtonElement | null = null;
  if (user.id !== context.me.user.id) {
    const button = h("button", { type: "button", class: "danger" }, "Remove…");
    button.addEventListener("click", () => void removeUser(user, button, status, redraw));
    remove = button;
  }

  const groupNames = people.groups.filter((g) => user.groups.includes(g.id)).map((g) => g.name);
  return h(
    "li",
    { class: "admin-source admin-user", "data-user-id": user.id },
    h(
      "div",
      { class: "admin-source-head" },
      h("strong", null, user.username),
      user.display_name ? h("span", null, user.display_name) : null,
      h("span", { class: "badge" }, user.role_label),
      user.disabled ? h("span", { class: "badge badge-warn" }, "Switched off") : null,
      user.two_step ? h("span", { class: "badge" }, "Two-step sign-in") : null,
      user.must_change_password ? h("span", { class: "badge" }, "Must choose a password") : null,
    ),
    h(
      "dl",
      { class: "facts" },
      user.email ? [h("dt", null, "E-mail"), h("dd", null, user.email)] : null,
      h("dt", null, "Groups"),
      h("dd", null, groupNames.length ? groupNames.join(", ") : "None"),
      user.audit_access ? [h("dt", null, "Audit trail"), h("dd", null, "May read it")] : null,
      h("dt", null, "Last sign-in"),
      h("dd", null, when(user.last_login_at)),
    ),
    h("div", { class: "actions" }, edit, reset, twoStep, remove),
    status,
  );
}

function groupForm(people: People, group: Group | null, redraw: Redraw): HTMLFormElement {
  const name = h("input", { value: group?.name ?? "", autocomplete: "off", required: true });
  const description = h("input", { value: group?.description ?? "", autocomplete: "off" });
  const members = picker(
    "Members",
    people.users.map((u) => ({ id: u.id, label: u.display_name ? `${u.display_name} (${u.username})` : u.username })),
    group?.members ?? [],
  );
  const submit = h("button", { type: "submit", class: "primary" }, group ? "Save the group" : "Add the group");
  const problem = h("div", { class: "status-slot" });
  const form = h(
    "form",
    { class: "stack", novalidate: true },
    field("Group name", name),
    field("Description", description),
    members.element,
    problem,
    h("div", { class: "actions" }, submit),
  );
  form.addEventListener("submit", async (event) => {
    event.preventDefault();
    const body = { name: name.value, description: description.value, members: members.read() };
    try {
      const saved = await busy(submit, "Saving…", () =>
        group
          ? api<{ group: Group }>("PUT", `/api/admin/groups/${group.id}`, body)
          : post<{ group: Group }>("/api/admin/groups", body),
      );
      redraw(notice("ok", `The group ${saved.group.name} was ${group ? "changed" : "added"}.`));
    } catch (error) {
      mount(problem, notice("error", errorText(error)));
    }
  });
  return form;
}

function groupRow(group: Group, people: People, redraw: Redraw): HTMLElement {
  const status = h("div", { class: "source-status", "aria-live": "polite" });
  const edit = h("button", { type: "button" }, "Edit");
  edit.addEventListener("click", () => mount(status, groupForm(people, group, redraw)));
  const remove = h("button", { type: "button", class: "danger" }, "Delete…");
  remove.addEventListener("click", () =>
    confirmStep(
      status,
      [h("p", null, `Sources and boards opened to ${group.name} are no longer open to its members through it.`)],
      `Delete ${group.name}`,
      async (confirm) => {
        await busy(confirm, "Deleting…", () => api("DELETE", `/api/admin/groups/${group.id}`));
        redraw(notice("ok", `The group ${group.name} was deleted.`));
      },
    ),
  );
  const names = people.users.filter((u) => group.members.includes(u.id)).map((u) => u.username);
  return h(
    "li",
    { class: "admin-source admin-group", "data-group-id": group.id },
    h(
      "div",
      { class: "admin-source-head" },
      h("strong", null, group.name),
      h("span", { class: "muted" }, group.description),
    ),
    h("dl", { class: "facts" }, h("dt", null, "Members"), h("dd", null, names.length ? names.join(", ") : "None")),
    h("div", { class: "actions" }, edit, remove),
    status,
  );
}

function groupsSection(people: People, redraw: Redraw): HTMLElement {
  const status = h("div", { class: "status-slot" });
  const add = h("button", { type: "button" }, "Add a group");
  add.addEventListener("click", () => mount(status, groupForm(people, null, redraw)));
  return h(
    "section",
    { class: "admin-groups" },
    h("div", { class: "page-head" }, h("h2", null, "Groups"), add),
    h("p", { class: "muted" }, "Data sources and boards can be opened to a group."),
    status,
    people.groups.length
      ? h(
          "ul",
          { class: "admin-sources" },
          people.groups.map((g) => groupRow(g, people, redraw)),
        )
      : notice("info", "No groups yet."),
  );
}

export async function adminPeopleView(root: Element, context: Context): Promise<void> {
  const body = h("div", null, h("p", { class: "muted" }, "Loading…"));
  mount(root, h("main", { class: "page" }, h("div", { class: "page-head" }, h("h1", null, "People")), body));
  const redraw = async (note?: HTMLElement) => {
    try {
      const [{ users, roles }, { groups }] = await Promise.all([
        get<{ users: AdminUser[]; roles: RoleChoice[] }>("/api/admin/users"),
        get<{ groups: Group[] }>("/api/admin/groups"),
      ]);
      const people: People = { users, roles, groups };
      const again: Redraw = (next) => void redraw(next);
      mount(
        body,
        note ?? null,
        h(
          "ul",
          { class: "admin-sources admin-users" },
          users.map((u) => userRow(u, people, context, again)),
        ),
        addUserForm(people, again),
        groupsSection(people, again),
      );
      note?.scrollIntoView({ block: "nearest" });
    } catch (error) {
      mount(body, notice("error", errorText(error)));
    }
  };
  await redraw();
}

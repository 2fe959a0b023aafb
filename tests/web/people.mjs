// People for administrators, against the real server: the administrator adds "analyst" as a
// power user without a password and reads the one-time password once; the last administrator
// cannot demote themself; "analyst" signs in with the one-time password, must choose a new one
// and sees no administration.
import http from "node:http";
import { firstSignIn, kNewPassword } from "./steps.mjs";

const kAnalystPassword = "analyst-Password-7";

// Every button, input and select of the page whose accessible name differs from its visible
// label (the text of a button, the label element of a field); empty when they all agree.
async function labelMismatches(page) {
  return page.evaluate(() => {
    const wrong = [];
    const visible = (el) => el.getClientRects().length > 0;
    for (const el of document.querySelectorAll("main button, main input, main select, nav.admin-tabs a")) {
      if (!visible(el) || el.type === "hidden") continue;
      const shown =
        el.tagName === "BUTTON" || el.tagName === "A"
          ? el.textContent.trim()
          : [...(el.labels ?? [])].map((label) => label.textContent.trim()).join(" ");
      const named = el.getAttribute("aria-label") ?? shown;
      if (!shown || named !== shown) wrong.push(`${el.tagName.toLowerCase()} "${named}" shown as "${shown}"`);
    }
    return wrong;
  });
}

async function openTab(page, name) {
  await page.getByRole("navigation", { name: "Administration" }).getByRole("link", { name }).click();
  await page.getByRole("heading", { name, level: 1 }).waitFor();
}

async function addAnalyst(t) {
  const { page } = t;
  const form = page.locator("form", {
    has: page.getByRole("heading", { name: "Add a person" }),
  });
  await form.getByLabel("User name").fill("analyst");
  await form.getByLabel("Display name").fill("Ann Analyst");
  await form.getByLabel("Role").selectOption({ label: "Power user" });
  await form.getByRole("button", { name: "Add the person" }).click();
  const secret = page.locator(".one-time-password");
  await secret.waitFor();
  const password = (await secret.innerText()).trim();
  t.check(/^[A-Za-z0-9]{16}$/.test(password), "a person added without a password gets 16 letters and digits once");
  const row = page.locator("li.admin-user", { hasText: "analyst" });
  t.check(/Power user/.test(await row.innerText()), "the new person is listed with the chosen role");
  t.check(/Must choose a password/.test(await row.innerText()), "the new person must choose a password");
  await t.screenshot("people-added");
  return password;
}

async function demoteSelf(t) {
  const { page } = t;
  const row = page.locator("li.admin-user", { hasText: "admin" }).filter({ hasNotText: "analyst" });
  t.check((await row.getByRole("button", { name: "Remove…" }).count()) === 0, "nobody is offered their own removal");
  await row.getByRole("button", { name: "Edit" }).click();
  await row.getByLabel("Role").selectOption("user");
  await row.getByRole("button", { name: "Save changes" }).click();
  const alert = row.getByRole("alert");
  await alert.waitFor();
  t.check(
    /this would leave nobody who can manage/i.test(await alert.innerText()),
    "the last administrator demoting themself is refused",
  );
  await row.getByRole("button", { name: "Cancel" }).click();
  await page.reload();
  const again = page.locator("li.admin-user", { hasText: "admin" }).filter({ hasNotText: "analyst" });
  t.check(/Admin/.test(await again.locator(".badge").first().innerText()), "the refused change left the role alone");
}

async function groups(t) {
  const { page } = t;
  await page.getByRole("button", { name: "Add a group" }).click();
  const form = page.locator("section.admin-groups form");
  await form.getByLabel("Group name").fill("Finance");
  await form.getByLabel("Ann Analyst (analyst)").check();
  await form.getByRole("button", { name: "Add the group" }).click();
  await page.getByText("The group Finance was added.").waitFor();
  const group = page.locator("li.admin-group", { hasText: "Finance" });
  t.check(/Members\s*analyst/.test(await group.innerText()), "a group lists its members");
  const analyst = page.locator("li.admin-user", { hasText: "analyst" });
  t.check(/Groups\s*Finance/.test(await analyst.innerText()), "a person lists their groups");
}

// A stand-in for a model server on this computer, speaking the chat-completions protocol; it
// counts the chat requests it answered.
async function startModelServer() {
  const server = http.createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      response.setHeader("Content-Type", "application/json");
      if (request.method === "GET" && request.url === "/v1/models") {
        response.end(
          JSON.stringify({
            object: "list",
            data: [{ id: "local-model", object: "model" }],
          }),
        );
      } else if (request.method === "POST" && request.url === "/v1/chat/completions") {
        server.chats++;
        response.end(
          JSON.stringify({
            model: JSON.parse(body).model ?? "local-model",
            choices: [
              {
                index: 0,
                message: { role: "assistant", content: "OK" },
                finish_reason: "stop",
              },
            ],
            usage: { prompt_tokens: 9, completion_tokens: 1 },
          }),
        );
      } else {
        response.statusCode = 404;
        response.end(JSON.stringify({ error: "not found" }));
      }
    });
  });
  server.chats = 0;
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return server;
}

async function chooseModel(t) {
  const { page } = t;
  const server = await startModelServer();
  try {
    await openTab(page, "AI model");
    const form = page.locator("form", {
      has: page.getByRole("heading", { name: "Choice" }),
    });
    await form.getByLabel("Provider").selectOption("lm_studio");
    await form.getByLabel("Base URL").fill(`http://127.0.0.1:${server.address().port}`);
    await form.getByLabel("Model", { exact: true }).fill("local-model");
    t.check((await form.getByLabel("API key").count()) === 0, "a model on this computer asks for no API key");
    await form.getByRole("button", { name: "Save" }).click();
    await page.getByText("Saved. LM Studio is the AI model now.").waitFor();
    const saved = page.locator("form", {
      has: page.getByRole("heading", { name: "Choice" }),
    });
    t.check((await saved.getByLabel("Provider").inputValue()) === "lm_studio", "the saved provider is shown again");
    t.check(
      (await saved.getByLabel("Base URL").inputValue()) === `http://127.0.0.1:${server.address().port}`,
      "the saved address is shown again",
    );
    await saved.getByRole("button", { name: "Test" }).click();
    const result = saved.locator(".notice-ok", {
      hasText: "Connected to LM Studio.",
    });
    await result.waitFor({ timeout: 60000 });
    t.check(/replied in \d+ ms: “OK”/.test(await result.innerText()), "the test shows the model's reply");
    t.check(server.chats === 1, "the test asked the stand-in once");
    await t.screenshot("model-tested");
    t.check(
      (await labelMismatches(page)).length === 0,
      `model: every control's label is its name ${await labelMismatches(page)}`,
    );

    await saved.getByLabel("Provider").selectOption("none");
    t.check(await saved.getByText("No AI model is called.").isVisible(), "choosing no model says what that means");
  } finally {
    server.close();
  }
}

async function analystSignsIn(t, password) {
  const { page } = t;
  await page.getByRole("button", { name: "Sign out" }).click();
  await page.getByLabel("User name").waitFor();
  await page.getByLabel("User name").fill("analyst");
  await page.getByLabel("Password").fill(password);
  await page.getByRole("button", { name: "Sign in" }).click();
  const terms = page.getByRole("heading", { name: "Before you start" });
  const change = page.getByRole("heading", {
    name: "Choose your own password",
  });
  await terms.or(change).waitFor();
  if (await terms.isVisible()) {
    await page.getByLabel("I have read and agree").check();
    await page.getByRole("button", { name: "Accept and continue" }).click();
  }
  await change.waitFor();
  t.check(true, "a one-time password signs in and asks for a new password");
  await page.getByLabel("Current password").fill(password);
  await page.getByLabel("New password", { exact: true }).fill(kAnalystPassword);
  await page.getByLabel("New password again").fill(kAnalystPassword);
  await page.getByRole("button", { name: "Change password" }).click();
  await page.getByLabel("Your question").waitFor();
  const nav = page.getByRole("navigation", { name: "Main" });
  t.check((await nav.getByRole("link", { name: "Admin" }).count()) === 0, "a power user sees no Admin link");
  await page.goto("/admin/people");
  t.check(
    /for administrators/.test(await page.getByRole("alert").innerText()),
    "a power user who types an administration address is refused",
  );
}

async function adminSignsInAgain(t) {
  const { page } = t;
  await page.getByRole("button", { name: "Sign out" }).click();
  await page.getByLabel("User name").fill("admin");
  await page.getByLabel("Password").fill(kNewPassword);
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.getByLabel("Your question").waitFor();
  await page.getByRole("link", { name: "Admin" }).click();
  await page.getByRole("heading", { name: "Data sources" }).waitFor();
}

// A session of `username` opened elsewhere (not in this browser).
async function signInElsewhere(t, username, password) {
  const reply = await fetch(`${t.base}/api/auth/login`, {
    method: "POST",
    headers: { "Content-Type": "application/json", "X-KS": "1" },
    body: JSON.stringify({ username, password }),
  });
  if (!reply.ok) throw new Error(`signing ${username} in elsewhere: HTTP ${reply.status}`);
}

async function sessions(t) {
  const { page } = t;
  await signInElsewhere(t, "analyst", kAnalystPassword);
  await openTab(page, "Sign-in");
  const table = page.locator("table.sessions");
  await table.waitFor();
  t.check((await table.locator("tbody tr").count()) === 2, "the live sessions are listed");
  t.check(
    /This session/.test(await table.locator("tbody tr", { hasText: "admin" }).innerText()),
    "this session is marked",
  );
  await page.getByLabel("Person").selectOption("analyst");
  await page.getByRole("button", { name: "End their sessions" }).click();
  await page.getByText("The sessions of analyst were ended.").waitFor();
  t.check((await table.locator("tbody tr").count()) === 1, "ending a person's sessions leaves only this one");

  const lifetime = page.locator("form", {
    has: page.getByRole("heading", { name: "How long a sign-in lasts" }),
  });
  for (const refused of ["0", "721"]) {
    await lifetime.getByLabel("Hours").fill(refused);
    await lifetime.getByRole("button", { name: "Save" }).click();
    const alert = lifetime.getByRole("alert");
    await alert.waitFor();
    t.check(/720 hours/.test(await alert.innerText()), `a sign-in lifetime of ${refused} hours is refused`);
  }
  await lifetime.getByLabel("Hours").fill("8");
  await lifetime.getByRole("button", { name: "Save" }).click();
  await page.getByText("A new sign-in lasts 8 hours.").waitFor();
  t.check((await page.getByLabel("Hours").inputValue()) === "8", "the lifetime in force is shown");
  await page.getByRole("button", { name: /Use the settings file's/ }).click();
  await page.getByText("A sign-in lasts as long as the settings file says.").waitFor();
  t.check((await page.getByLabel("Hours").inputValue()) === "12", "the lifetime goes back to the settings file's");
  await t.screenshot("sign-in");
  t.check(
    (await labelMismatches(page)).length === 0,
    `sign-in: every control's label is its name ${await labelMismatches(page)}`,
  );
}

async function settings(t) {
  const { page } = t;
  await openTab(page, "Settings");
  const schedule = page.getByLabel("Refresh schedule of new data sources");
  t.check((await schedule.inputValue()) === "daily 06:00", "a setting never saved reads as its default");
  await schedule.fill("daily 6:00");
  await page.getByLabel("Voice input").check();
  await page.getByRole("button", { name: "Save" }).click();
  t.check(/daily HH:MM/.test(await page.getByRole("alert").innerText()), "a schedule with a one-digit hour is refused");
  await page.reload();
  t.check(!(await page.getByLabel("Voice input").isChecked()), "a refused save stores none of its settings");

  const region = page.getByLabel("Region");
  const choices = await region.locator("option").evaluateAll((options) => options.map((o) => o.value));
  const current = await region.inputValue();
  const other = choices.find((id) => id !== current);
  const before = await page.locator("tr[aria-current]").innerText();
  await region.selectOption(other);
  await page.getByRole("button", { name: "Save" }).click();
  await page.getByText("The settings were saved.").waitFor();
  const after = await page.locator("tr[aria-current]").innerText();
  t.check(after !== before && (await page.getByLabel("Region").inputValue()) === other, "a region is chosen at once");
  await t.screenshot("settings");
  t.check(
    (await labelMismatches(page)).length === 0,
    `settings: every control's label is its name ${await labelMismatches(page)}`,
  );
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await page.getByRole("link", { name: "Admin" }).click();
  await page.getByRole("heading", { name: "Data sources" }).waitFor();
  await openTab(page, "People");
  const password = await addAnalyst(t);
  await demoteSelf(t);
  await groups(t);
  t.check(
    (await labelMismatches(page)).length === 0,
    `people: every control's label is its name ${await labelMismatches(page)}`,
  );
  await chooseModel(t);
  await analystSignsIn(t, password);
  await adminSignsInAgain(t);
  await sessions(t);
  await settings(t);
}

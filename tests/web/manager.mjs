// The Manager's console page against the Manager supervising the fake application: sign-in and
// the forced password change, the overview's controls, polling only while the tab is visible,
// server texts shown as text, the network view, uploads, the backup download's warning, and
// the crash loop's last output. Routes the Manager does not serve yet answer from stubs.
// Usage: node manager.mjs MANAGER_DRIVER OUTPUT_DIR
import path from "node:path";
import { withManagerAndBrowser } from "./manager-harness.mjs";

const kNewPassword = "Tall-Harbour-Lamp-42";

async function waitFor(condition, what, seconds = 60) {
  const deadline = Date.now() + seconds * 1000;
  while (Date.now() < deadline) {
    if (await condition()) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The API requests the page makes, by route ("overview", "login", ...).
function recordRequests(page) {
  const seen = [];
  page.on("request", (request) => {
    const url = new URL(request.url());
    if (url.pathname.startsWith("/manager/api/"))
      seen.push({ route: url.pathname.slice(13), method: request.method() });
  });
  return seen;
}

async function setVisibility(page, state) {
  await page.evaluate((s) => {
    Object.defineProperty(document, "visibilityState", {
      configurable: true,
      get: () => s,
    });
    document.dispatchEvent(new Event("visibilitychange"));
  }, state);
}

async function signInAndChangePassword(t, seen) {
  const { page } = t;
  await page.goto("/network");
  await page
    .getByRole("heading", { name: /^Sign in to the .+ Manager$/ })
    .waitFor();
  await page.getByRole("button", { name: "Sign in" }).click();
  await page.getByText("Enter the user name and the password.").waitFor();
  t.check(
    !seen.some((r) => r.route === "login"),
    "empty fields are refused in the browser, without a request",
  );

  await page.getByLabel("User name").fill("manager");
  await page.getByLabel("Password").fill("not-the-password");
  await page.getByRole("button", { name: "Sign in" }).click();
  const refusal = page.locator(".notice-error");
  await refusal.filter({ hasText: "KS3-1002" }).waitFor();
  t.check(
    true,
    `a wrong password shows the server's message: ${await refusal.textContent()}`,
  );

  await page.getByLabel("Password").fill(t.firstPassword);
  await page.getByRole("button", { name: "Sign in" }).click();
  await page
    .getByRole("heading", { name: "Choose a new Manager password" })
    .waitFor();
  t.check(
    (await page.locator("nav.side").count()) === 0,
    "a due password change shows only the password screen",
  );
  await page.goto("/logs");
  await page
    .getByRole("heading", { name: "Choose a new Manager password" })
    .waitFor();
  t.check(
    (await page.locator("nav.side").count()) === 0,
    "whatever address is opened",
  );

  await page.getByLabel("Current password").fill(t.firstPassword);
  await page.getByLabel("New password", { exact: true }).fill("short");
  await page.getByLabel("New password again").fill("short");
  await page.getByRole("button", { name: "Change password" }).click();
  await page.getByText(/^Use at least \d+ characters\.$/).waitFor();
  t.check(
    !seen.some((r) => r.route === "password"),
    "a short new password is refused in the browser",
  );
  await page.getByLabel("New password", { exact: true }).fill(kNewPassword);
  await page.getByLabel("New password again").fill(kNewPassword);
  await page.getByRole("button", { name: "Change password" }).click();
  await page.locator("nav.side").waitFor();
  await t.screenshot("console");
}

async function overview(t, seen) {
  const { page } = t;
  await page.locator("nav.side a", { hasText: "Overview" }).click();
  await page.locator('[data-state="running"]').waitFor({ timeout: 60000 });
  t.check(
    await page.locator('button[name="start"]').isDisabled(),
    "Start is disabled while running",
  );
  t.check(
    await page.locator('button[name="stop"]').isEnabled(),
    "Stop is enabled while running",
  );
  t.check(
    await page.locator('button[name="restart"]').isEnabled(),
    "Restart is enabled while running",
  );

  const count = () => seen.filter((r) => r.route === "overview").length;
  const before = count();
  await waitFor(
    () => count() > before,
    "the overview to be asked again while visible",
  );
  await setVisibility(page, "hidden");
  await new Promise((r) => setTimeout(r, 500)); // a request already under way may still end
  const hidden = count();
  await new Promise((r) => setTimeout(r, 10000));
  t.check(
    count() === hidden,
    `no overview request in 10 s while the tab is hidden (${count() - hidden})`,
  );
  await setVisibility(page, "visible");
  await waitFor(
    () => count() > hidden,
    "the overview to be asked again once visible",
  );
  t.check(true, "polling resumes when the tab is shown again");
  await t.screenshot("overview");
}

async function auditShowsText(t) {
  const { page } = t;
  const actor = "<img src=x onerror=window.__injected=1>";
  await page.evaluate(async (username) => {
    await fetch("/manager/api/login", {
      method: "POST",
      headers: { "Content-Type": "application/json", "X-KS-Manager": "1" },
      body: JSON.stringify({ username, password: "nope" }),
    });
  }, actor);
  await page.locator("nav.side a", { hasText: "Audit trail" }).click();
  await page.locator("td", { hasText: actor }).first().waitFor();
  const injected = await page.evaluate(
    () =>
      window.__injected === 1 ||
      document.querySelector(".content img") !== null,
  );
  t.check(!injected, "an audit actor holding markup shows as text");
  await page
    .getByPlaceholder("Search: who, what, address")
    .fill("password.change");
  await waitFor(
    async () => (await page.locator("tbody tr").count()) === 1,
    "the search to narrow the trail",
  );
  const link = await page
    .getByRole("link", { name: "Download (CSV)" })
    .getAttribute("href");
  t.check(
    link === "/manager/api/audit/download?q=password.change",
    `the CSV link carries the search words (${link})`,
  );
}

const kPartialMap = {
  edition: "server",
  partial: true,
  flows: [
    {
      id: "app",
      direction: "inbound",
      from: "browsers",
      to: "the app",
      port: 8080,
      proto: "tcp",
      service: "HTTP",
      purpose: "web",
    },
    {
      id: "manager",
      direction: "inbound",
      from: "IT staff",
      to: "the Manager",
      port: 8081,
      proto: "tcp",
      service: "HTTP",
      purpose: "console",
    },
  ],
  not_needed: ["No update check."],
  allow: [],
};

async function network(t) {
  const { page } = t;
  await page.route("**/manager/api/network", (route) =>
    route.fulfill({ json: kPartialMap }),
  );
  await page.locator("nav.side a", { hasText: "Network and firewall" }).click();
  await page
    .getByText(
      /is not running, so its data sources and AI model are not listed yet/,
    )
    .waitFor();
  t.check(true, "a partial map shows the notice");
  t.check(
    await page.locator('button[name="check"]').isDisabled(),
    "the check is disabled when nothing is checkable",
  );
  const commands = await page.locator("pre.commands").textContent();
  t.check(
    commands.includes(
      "sudo ufw allow from <IT network> to any port 8081 proto tcp",
    ),
    "the ufw commands are shown",
  );
  await page.getByRole("button", { name: "Windows" }).click();
  t.check(
    (await page.locator("pre.commands").textContent()).includes(
      "New-NetFirewallRule",
    ),
    "the switch shows the Windows commands",
  );
  await page.locator('input[name="it-network"]').fill("it net");
  await page.locator('input[name="it-network"]').press("Tab");
  await page
    .getByText(/"it net" is not a host name, an address or an address range/)
    .waitFor();
  t.check(
    (await page.locator("pre.commands").count()) === 0,
    "a network with a blank is refused and no command is shown",
  );
  await t.screenshot("network");
  await page.unroute("**/manager/api/network");

  // The map the fake application gives, through the Manager.
  await page.locator("nav.side a", { hasText: "Overview" }).click();
  await page.locator("nav.side a", { hasText: "Network and firewall" }).click();
  await page
    .getByRole("heading", { name: "Outbound \u2014 from this computer" })
    .waitFor();
  t.check(
    (await page.locator("td", { hasText: "ntp.app.example" }).count()) === 1,
    "the application's map is shown",
  );

  // A check: results by flow, the summary, and the flows not checkable.
  const checkable = {
    ...kPartialMap,
    partial: false,
    flows: [
      ...kPartialMap.flows,
      {
        id: "model",
        direction: "outbound",
        from: "the app",
        to: "AI model",
        host: "ai.example",
        port: 443,
        proto: "tcp",
        service: "HTTPS",
        purpose: "answers",
        checkable: true,
      },
    ],
  };
  const results = [
    {
      id: "model",
      ok: false,
      ms: 40,
      detail: "reached, but its certificate is not trusted here",
      intercepted: true,
    },
  ];
  await page.route("**/manager/api/network", (route) =>
    route.fulfill({ json: checkable }),
  );
  await page.route("**/manager/api/network/check", (route) =>
    route.fulfill({ json: { map: checkable, results } }),
  );
  await page.locator("nav.side a", { hasText: "Overview" }).click();
  await page.locator("nav.side a", { hasText: "Network and firewall" }).click();
  await page.locator('button[name="check"]').click();
  await page
    .getByText("1 of 1 connections did not answer (see the reason in its row).")
    .waitFor();
  t.check(
    (await page
      .locator("td .warn", { hasText: "not trusted here" })
      .count()) === 1,
    "an intercepted flow shows as a warning with its detail",
  );
  t.check(
    (await page.locator("td", { hasText: "not checked from here" }).count()) ===
      2,
    "flows that are not checkable say so",
  );
  t.check(
    await page.locator('button[name="check"]').isEnabled(),
    "the check button is enabled again after the run",
  );
  await page.unroute("**/manager/api/network");
  await page.unroute("**/manager/api/network/check");
}

function upgradeView(staged) {
  return {
    version: "3.0.0-test",
    max_bytes: 314572800,
    staged,
    run: null,
    previous: null,
    writable: true,
    program: "/opt/x",
    history: [],
    now: new Date().toISOString(),
  };
}

async function upgrade(t) {
  const { page } = t;
  let staged = null;
  let uploads = 0;
  await page.route("**/manager/api/upgrade", (route) =>
    route.fulfill({ json: upgradeView(staged) }),
  );
  await page.route("**/manager/api/upgrade/package?**", async (route) => {
    uploads++;
    const name = new URL(route.request().url()).searchParams.get("name");
    if (name === "refused.zip") {
      return route.fulfill({
        status: 422,
        json: {
          error: {
            code: "KS3-5008",
            message: "the package was refused",
            detail: "signature does not verify",
          },
        },
      });
    }
    staged = {
      name,
      bytes: route.request().postDataBuffer().length,
      from: "3.0.0-test",
      to: "3.1.0",
      fingerprint: "ab:cd",
      files: 12,
    };
    return route.fulfill({ status: 201, json: { staged } });
  });
  // While the Manager restarts it does not answer: the screen says so and keeps asking.
  let gone = true;
  await page.route("**/manager/api/upgrade", (route) =>
    gone
      ? route.fulfill({ status: 503, body: "" })
      : route.fulfill({ json: upgradeView(staged) }),
  );
  await page.locator("nav.side a", { hasText: "Upgrade" }).click();
  await page
    .getByText("The Manager is restarting \u2014 reconnecting\u2026")
    .waitFor();
  gone = false;
  await page.getByText("No package waits.").waitFor();
  t.check(
    true,
    "an upgrade screen that loses the Manager reconnects on its own",
  );

  const zip = { mimeType: "application/zip", buffer: Buffer.alloc(3 << 20, 7) };
  await page
    .locator('input[name="package"]')
    .setInputFiles({ name: "refused.zip", ...zip });
  await page.locator('button[name="upload"]').click();
  await page
    .getByText(/The package was refused: .*signature does not verify/)
    .waitFor();
  t.check(
    (await page.locator("[data-staged]").count()) === 0,
    "a refused package shows the refusal and nothing is staged",
  );

  await page
    .locator('input[name="package"]')
    .setInputFiles({ name: "kestrane-3.1.0.zip", ...zip });
  await page.locator('button[name="upload"]').click();
  await page.locator('[data-staged="3.1.0"]').waitFor();
  const percent = await page.locator(".percent").textContent();
  t.check(percent === "100 %", `the upload's progress is shown (${percent})`);
  t.check(uploads === 2, "each upload is one request");
  await t.screenshot("upgrade");
  await page.unroute("**/manager/api/upgrade");
  await page.unroute("**/manager/api/upgrade/package?**");
}

async function backups(t) {
  const { page } = t;
  const view = {
    every_hours: 24,
    keep: 7,
    dir: "/data/backups",
    backups: [
      {
        name: "2026-12-19-0300",
        created_at: "2026-12-19T03:00:00Z",
        kind: "scheduled",
        bytes: 1024,
        version: "3.0.0",
      },
    ],
    restore_copies: [],
  };
  await page.route("**/manager/api/backups", (route) =>
    route.fulfill({ json: view }),
  );
  const downloads = [];
  await page.route("**/manager/api/backups/*/download", (route) => {
    downloads.push(route.request().url());
    return route.fulfill({
      status: 200,
      headers: { "Content-Disposition": 'attachment; filename="b.zip"' },
      body: "zip",
    });
  });
  await page.locator("nav.side a", { hasText: "Backups" }).click();
  await page.getByText(/A download holds the vault key/).waitFor();
  t.check(true, "the page says a download holds the vault key");
  await page.locator('button[name="download"]').click();
  const dialog = page.locator("dialog.confirm");
  await dialog.waitFor();
  t.check(
    (await dialog.textContent()).includes("vault key"),
    "the download asks for confirmation, naming the vault key",
  );
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await new Promise((r) => setTimeout(r, 300));
  t.check(downloads.length === 0, "a cancelled download fetches nothing");
  await page.unroute("**/manager/api/backups");
  await page.unroute("**/manager/api/backups/*/download");
}

async function settings(t) {
  const { page } = t;
  const items = [
    {
      key: "KS_BACKUP_KEEP",
      group: "backups",
      apply: "app",
      kind: "number",
      min: 1,
      max: 100,
      value: "7",
      source: "default",
    },
    {
      key: "KS_LISTEN",
      group: "network",
      apply: "app",
      kind: "address",
      value: ":8080",
      source: "file",
    },
  ];
  const puts = [];
  await page.route("**/manager/api/settings", (route) => {
    if (route.request().method() === "PUT") {
      puts.push(route.request().postDataJSON());
      return route.fulfill({ json: { settings: items, restart: "app" } });
    }
    return route.fulfill({ json: { settings: items, restart: "" } });
  });
  await page.locator("nav.side a", { hasText: "Settings" }).click();
  await page.locator('input[name="KS_BACKUP_KEEP"]').fill("0");
  await page.getByRole("button", { name: "Save changes" }).click();
  await page.getByText("KS_BACKUP_KEEP: Use at least 1.").waitFor();
  t.check(
    puts.length === 0,
    "a value out of bounds is refused in the browser, without a request",
  );
  await page.locator('input[name="KS_BACKUP_KEEP"]').fill("14");
  await page.getByRole("button", { name: "Save changes" }).click();
  await page.getByRole("button", { name: /^Restart / }).waitFor();
  t.check(
    JSON.stringify(puts) ===
      JSON.stringify([{ changes: { KS_BACKUP_KEEP: "14" } }]),
    `only the edited value is sent (${JSON.stringify(puts)})`,
  );
  await page.unroute("**/manager/api/settings");
}

// The screens over the Manager's own routes: logs, host and diagnostics; then signing out.
async function readingScreens(t) {
  const { page } = t;
  await page.locator("nav.side a", { hasText: "Logs" }).click();
  await page.locator('select[name="log"]').selectOption("manager");
  await page.locator("td", { hasText: "manager listening" }).first().waitFor();
  await page.getByPlaceholder("Filter by words").fill("no-such-words-anywhere");
  await page.getByText("No lines.").waitFor();
  const download = await page
    .getByRole("link", { name: "Download the whole log" })
    .getAttribute("href");
  t.check(
    download === "/manager/api/logs/download?log=manager",
    `the log download follows the chosen log (${download})`,
  );

  await page.locator("nav.side a", { hasText: "Host" }).click();
  await page.getByRole("heading", { name: "This computer" }).waitFor();
  t.check(
    (await page.getByRole("heading", { name: "For monitoring" }).count()) === 1,
    "the host screen shows its cards",
  );

  await page.locator("nav.side a", { hasText: "Diagnostics" }).click();
  await page
    .getByText(/is running: the report includes what it says about itself/)
    .waitFor();
  const json = await page
    .getByRole("link", { name: "As JSON" })
    .getAttribute("href");
  t.check(
    json === "/manager/api/diagnostics?format=json",
    "the diagnostics links name the JSON form",
  );

  await page.locator("details.account summary").click();
  await page.getByRole("button", { name: "Sign out" }).click();
  await page
    .getByRole("heading", { name: /^Sign in to the .+ Manager$/ })
    .waitFor();
  t.check(true, "signing out returns to the sign-in screen");
}

async function crashLoop(t) {
  const { page } = t;
  const base = await t.restart("crash");
  await page.goto(`${base}/`);
  const signIn = page.getByRole("heading", {
    name: /^Sign in to the .+ Manager$/,
  });
  const label = page.locator('[data-state="crash_loop"]');
  await Promise.race([
    signIn.waitFor({ timeout: 60000 }),
    label.waitFor({ timeout: 60000 }),
  ]);
  if (await signIn.isVisible()) {
    await page.getByLabel("User name").fill("manager");
    await page.getByLabel("Password").fill(kNewPassword);
    await page.getByRole("button", { name: "Sign in" }).click();
  }
  await label.waitFor({ timeout: 60000 });
  t.check(
    await page.locator('button[name="start"]').isEnabled(),
    "Start is enabled in a crash loop",
  );
  const output = page.locator("details.output");
  t.check(
    await output.evaluate((d) => d.open),
    "a crash loop opens the last output",
  );
  t.check(
    (await output.textContent()).includes("crashing as asked"),
    "the last output holds the application's lines",
  );
  await t.screenshot("crash-loop");
}

export async function run(t) {
  const seen = recordRequests(t.page);
  await signInAndChangePassword(t, seen);
  await overview(t, seen);
  await auditShowsText(t);
  await network(t);
  await upgrade(t);
  await backups(t);
  await settings(t);
  await readingScreens(t);
  await crashLoop(t);
  // The browser logs each 503 the upgrade screen was given on purpose; no fault of the page.
  for (let i = t.pageErrors.length - 1; i >= 0; i--) {
    if (/status of 503/.test(t.pageErrors[i])) t.pageErrors.splice(i, 1);
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [driver, outDir] = process.argv.slice(2);
  if (!driver || !outDir) {
    console.error("usage: node manager.mjs MANAGER_DRIVER OUTPUT_DIR");
    process.exit(2);
  }
  const ok = await withManagerAndBrowser(
    path.resolve(driver),
    path.resolve(outDir),
    run,
  );
  process.exit(ok ? 0 : 1);
}

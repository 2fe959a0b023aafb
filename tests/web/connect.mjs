// The form for connecting a database, laid out from a kind's description. The build's own
// kinds are files only for now, so the description and the replies of the test and save
// endpoints are given by the test.
import { firstSignIn } from "./steps.mjs";

const kPlugin = {
  id: "warehouse",
  name: "Warehouse DB",
  kind: "live",
  summary: "Versions 1 to 3",
  fields: [
    { name: "host", label: "Host", type: "text", required: true },
    { name: "port", label: "Port", type: "number", default: "5432" },
    { name: "database", label: "Database", type: "text", required: true },
    {
      name: "auth",
      label: "Sign-in",
      type: "select",
      default: "password",
      options: [
        { value: "password", label: "User and password" },
        { value: "entra-token", label: "Directory token" },
      ],
    },
    { name: "user", label: "User", type: "text", required: true, show_if: { auth: ["password"] } },
    { name: "password", label: "Password", type: "password", show_if: { auth: ["password"] } },
    { name: "token", label: "Token", type: "text", secret: true, show_if: { auth: ["entra-token"] } },
    {
      name: "encryption",
      label: "Encrypted connection",
      type: "select",
      default: "",
      options: [
        { value: "", label: "Encrypt the sign-in" },
        { value: "true", label: "Always encrypt" },
        { value: "strict", label: "Strict encryption" },
      ],
    },
    { name: "schemas", label: "Schemas", type: "text", advanced: true },
  ],
  sign_in: [
    { id: "password", label: "User and password", help: "A database user with read access." },
    { id: "entra-token", label: "Directory token", help: "A token from your directory." },
  ],
  dba_needs: "A login that can only read.",
  login_scripts: [
    {
      id: "sql",
      title: "Read-only login",
      template:
        "CREATE USER ${user};\nGRANT CONNECT ON DATABASE ${db} TO ${user};\nGRANT USAGE ON SCHEMA ${schema} TO ${user};\nGRANT SELECT ON ALL TABLES IN SCHEMA ${schema} TO ${user};\n-- done",
    },
    { id: "entra", title: "Directory login", template: "CREATE USER ${user} FROM EXTERNAL PROVIDER;" },
  ],
  dba_steps: ["Run the script as an administrator.", "Send the user name back."],
};

function json(route, status, body) {
  return route.fulfill({ status, contentType: "application/json", body: JSON.stringify(body) });
}

export async function run(t) {
  const { page } = t;
  await firstSignIn(t);
  await page.route("**/api/plugins", (route) => json(route, 200, { plugins: [kPlugin] }));
  const sent = [];
  const report = {
    ok: true,
    checks: [{ id: "reach", label: "Reach the server", status: "ok", detail: "answered in 3 ms" }],
    server: "Warehouse 3.1",
    tables: 4,
    columns: 20,
    duration_ms: 9,
  };
  await page.route("**/api/admin/sources/test", (route) => {
    sent.push(route.request().postDataJSON());
    return json(route, 200, { report });
  });
  // The server refuses an encryption its driver cannot give, naming the field.
  const kStrict =
    'encryption "strict" (TDS 8) cannot be used: this system\'s SQL Server driver (FreeTDS 1.3) does not speak it';
  await page.route("**/api/admin/sources", (route) => {
    const body = route.request().postDataJSON();
    sent.push(body);
    if (body.settings.encryption === "strict") {
      return json(route, 400, {
        error: {
          code: "KS3-5002",
          message: "the data source settings cannot be used",
          detail: kStrict,
          extra: { field: "encryption" },
        },
      });
    }
    return json(route, 200, { report, source: { id: 3, name: "Stock" } });
  });

  await page.goto("/data");
  await page.getByRole("link", { name: "Connect a database" }).click();
  await page.getByRole("button", { name: /Warehouse DB/ }).click();
  const form = page.locator("form");
  t.check(
    await form.getByLabel("User", { exact: false }).first().isVisible(),
    "the user field shows for a password sign-in",
  );
  t.check(!(await form.getByLabel("Token").isVisible()), "the token field is hidden for a password sign-in");
  t.check(
    /read access/.test(await form.locator(".field", { hasText: "Sign-in" }).locator(".hint").innerText()),
    "the chosen sign-in's help shows under the choice",
  );
  const script = () => form.locator("pre.login-script").innerText();
  t.check(
    /CREATE USER ks_reader;\nGRANT CONNECT ON DATABASE mydb/.test(await script()),
    "the login script starts with placeholder names",
  );

  await form.getByRole("button", { name: "Save and test" }).click();
  t.check(
    /Fill in: Name, Host, Database, User/.test(await form.getByRole("alert").innerText()),
    "blank required fields are named",
  );

  await form.getByLabel("Name *").fill("Stock");
  // Metadata and link-local addresses are named plainly, and still sent as typed.
  const warning = form.locator(".field", { hasText: "Host" }).locator(".address-warning");
  for (const [host, words] of [
    ["169.254.169.254", /cloud metadata address/],
    [" [FE80::1%eth0] ", /link-local address/],
    ["169.254.10.3", /link-local address/],
  ]) {
    await form.getByLabel("Host *").fill(host);
    t.check(words.test(await warning.innerText()), `the form warns about ${host.trim()}`);
  }
  await form.getByLabel("Host *").fill("db.example.internal");
  t.check((await warning.count()) === 0, "an ordinary address shows no warning");
  await form.getByLabel("Database *").fill("shop");
  await form.getByLabel("User *").fill("reader");
  await form.getByLabel("Password").fill("s3cret-pass");
  await form.locator("summary", { hasText: "Advanced settings" }).click();
  await form.getByLabel("Schemas").fill("north, south");
  const filled = await script();
  t.check(
    filled.includes(
      "GRANT USAGE ON SCHEMA north TO reader;\nGRANT SELECT ON ALL TABLES IN SCHEMA north TO reader;\nGRANT USAGE ON SCHEMA south TO reader;",
    ) && filled.includes("GRANT CONNECT ON DATABASE shop TO reader"),
    "the login script is filled from the form, its schema lines once per schema",
  );
  await t.screenshot("connect-form");

  await form.getByRole("button", { name: "Test connection" }).click();
  await form.locator(".checks").waitFor();
  t.check(
    sent[0]?.plugin === "warehouse" &&
      sent[0].settings.host === "db.example.internal" &&
      sent[0].settings.port === "5432" &&
      sent[0].settings.user === "reader" &&
      sent[0].secrets.password === "s3cret-pass" &&
      !("password" in sent[0].settings) &&
      !("token" in sent[0].secrets) &&
      !("token" in sent[0].settings),
    `the test sends settings and secrets apart, hidden fields not at all (${JSON.stringify(sent[0])})`,
  );

  await form.getByLabel("Sign-in").selectOption("entra-token");
  t.check(!(await form.getByLabel("User *").isVisible()), "a token sign-in hides the user field");
  t.check(/FROM EXTERNAL PROVIDER/.test(await script()), "a directory sign-in shows its own login script");
  await form.getByLabel("Token").fill("tok-123");
  await form.getByLabel("Encrypted connection").selectOption("strict");
  await form.getByRole("button", { name: "Save and test" }).click();
  await form.locator(".notice-error", { hasText: "strict" }).waitFor();
  t.check(
    /TDS 8\) cannot be used/.test(await form.locator(".notice-error").innerText()),
    "saving with strict encryption shows the server's refusal",
  );
  t.check(
    (await form.getByLabel("Name *").inputValue()) === "Stock" &&
      (await form.getByLabel("Host *").inputValue()) === "db.example.internal" &&
      (await form.getByLabel("Token").inputValue()) === "tok-123" &&
      (await form.getByLabel("Encrypted connection").inputValue()) === "strict",
    "the refused form keeps what was typed",
  );
  await form.getByLabel("Encrypted connection").selectOption("true");
  await form.getByRole("button", { name: "Save and test" }).click();
  await form.locator(".notice-ok", { hasText: "Stock was saved" }).waitFor();
  const saved = sent.at(-1);
  t.check(
    saved?.name === "Stock" &&
      saved.test === true &&
      saved.secrets.token === "tok-123" &&
      saved.settings.encryption === "true" &&
      !("user" in saved.settings) &&
      !("password" in saved.secrets),
    `saving sends the shown fields only (${JSON.stringify(saved)})`,
  );
  await t.screenshot("connect-saved");
  await oracleForm(t);
  await entraForm(t);
}

// The real server's Oracle kind: a bad target is refused on its field with the typed values
// kept, and a good one saves while its test says this build cannot open it.
async function oracleForm(t) {
  const { page } = t;
  await page.unrouteAll();
  await page.goto("/data");
  await page.getByRole("link", { name: "Connect a database" }).click();
  await page.getByRole("button", { name: /Oracle/ }).click();
  const form = page.locator("form");
  const target = form.getByLabel("Service name, SID or connect string *");
  await form.getByLabel("Name *").fill("Ledger");
  await target.fill("(DESCRIPTION=(ADDRESS=(HOST=db.example)(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=L))");
  await form.getByLabel("User name", { exact: true }).fill("reader");
  await form.getByLabel("Password", { exact: true }).fill("s3cret-pass");
  await form.getByRole("button", { name: "Save and test" }).click();
  const under = form
    .locator(".field", { has: page.getByLabel("Service name, SID or connect string *") })
    .locator(".field-error");
  await under.waitFor();
  t.check(
    (await under.innerText()) === "the connect descriptor's parentheses do not match",
    "an unbalanced descriptor is refused under its field",
  );
  t.check(
    (await target.inputValue()).startsWith("(DESCRIPTION=") &&
      (await form.getByLabel("User name", { exact: true }).inputValue()) === "reader",
    "the typed values stay",
  );
  await t.screenshot("oracle-refused");

  await target.fill("db.example:1521/LEDGER");
  await form.getByRole("button", { name: "Save and test" }).click();
  await form.locator(".notice-ok", { hasText: "Ledger was saved" }).waitFor();
  t.check((await under.count()) === 0, "the field's refusal is gone once it saves");
  await form.locator(".checks").waitFor();
  t.check(
    (await form.locator(".checks").innerText()).includes(
      "this build has no Oracle driver: Oracle sources can be saved and checked, not opened",
    ),
    "the test says this build cannot open an Oracle source",
  );
  await t.screenshot("oracle-saved");
}

// The real server's SQL Server kind signing in as a Microsoft Entra service principal: the
// server answers (here the test's own listener), but the sign-in check says this build's driver
// cannot present a token, and the form keeps what was typed.
async function entraForm(t) {
  const { page } = t;
  await page.goto("/data");
  await page.getByRole("link", { name: "Connect a database" }).click();
  await page.getByRole("button", { name: /SQL Server/ }).click();
  const form = page.locator("form");
  const typed = [
    [form.getByLabel("Name *", { exact: true }), "Orders"],
    [form.getByLabel("Server address *"), "127.0.0.1"],
    [form.getByLabel("Port", { exact: true }), new URL(page.url()).port],
    [form.getByLabel("Database name *"), "orders"],
  ];
  for (const [field, value] of typed) await field.fill(value);
  await form.getByLabel("Sign in with").selectOption("entra-service-principal");
  const signInFields = [
    [form.getByLabel("User name", { exact: false }).first(), "app-1234"],
    [form.getByLabel("Password", { exact: false }).first(), "client-s3cret"],
    [form.getByLabel("Directory (tenant) ID", { exact: false }), "contoso"],
  ];
  for (const [field, value] of signInFields) await field.fill(value);
  await form.getByRole("button", { name: "Test connection" }).click();
  await form.locator(".checks").waitFor();
  const checks = await form.locator(".checks").innerText();
  t.check(
    checks.includes("this build's SQL Server driver cannot sign in with Microsoft Entra ID"),
    `the sign-in check says this build cannot sign in with Microsoft Entra ID (${checks})`,
  );
  t.check(!checks.includes("client-s3cret"), "the client secret is not shown");
  const kept = [];
  for (const [field, value] of [...typed, ...signInFields]) kept.push((await field.inputValue()) === value);
  t.check(
    kept.every(Boolean) && (await form.getByLabel("Sign in with").inputValue()) === "entra-service-principal",
    "the form keeps its values after the test",
  );
  await t.screenshot("entra-refused");
}

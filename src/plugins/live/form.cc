// The connection form of each live kind: its fields, sign-in choices, tested versions and
// summary, built once from the kind and the support matrix.
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>

#include <algorithm>

#include "base/strings.h"
#include "brand/brand.h"
#include "live/support/matrix.h"
#include "plugins/live/plugin.h"
#include "plugins/live/sign_in.h"

namespace ks::plugins::live {
namespace {

namespace support = ks::live::support;

// One way to sign in to SQL Server. `fields` goes out with the sign-in choice, while what the form
// shows is decided by the show_if lists in AddSignIn, so a new mode needs an entry in both places.
struct SignInRow {
  std::string_view id;
  std::vector<std::string> fields;
  std::string_view help;  // "" where it is made from the user and secret meanings
  std::string_view tier;
};

// Built on the first call and never freed, so the reference stays valid until the process ends.
// The order of the rows is the order of the choices in the form.
const std::vector<SignInRow>& SignInRows() {
  static const auto* rows = new std::vector<SignInRow>{
      {"sql", {"user", "password"}, "User: the login name. Secret: a password.", "tested"},
      {"windows", {"spn"}, "", "tested"},
      {"windows-password",
       {"user", "password"},
       "User: the account as DOMAIN\\user. Secret: a password.",
       "tested"},
      {"kerberos",
       {"user", "password", "krb5_config", "keytab", "cred_cache", "realm", "spn"},
       "User: the principal, user or user@REALM. Secret: the password (blank: a ticket from "
       "kinit, or the keytab).",
       "expected"},
      {"entra-interactive",
       {"user", "tenant_id", "app_id"},
       "User: an optional sign-in name to suggest.",
       "expected"},
      {"entra-service-principal",
       {"user", "password", "tenant_id", "certificate_path"},
       "User: the application (client) ID. Secret: a client secret (or a certificate file).",
       "expected"},
      {"entra-managed-identity",
       {"user"},
       "User: the client ID of a user-assigned identity (blank: the system-assigned one).",
       "expected"},
      {"entra-password",
       {"user", "password"},
       "User: the user's sign-in name (like ana@example.com). Secret: a password.",
       "expected"},
  };
  return *rows;
}

// The first option becomes the field's default in Describe, so its place matters. The values are
// the driver's own spellings, which differ by engine: "Always encrypt" is "require", "skip-verify"
// or "true". An engine not listed gets no options and so no encryption field.
std::vector<plugin::Option> EncryptionOptions(std::string_view engine) {
  if (engine == "postgres") {
    return {{"prefer", "Encrypt if the server offers it"},
            {"require", "Always encrypt"},
            {"verify-full", "Always encrypt and check the server's certificate"},
            {"disable", "Do not encrypt"}};
  }
  if (engine == "mysql") {
    return {{"preferred", "Encrypt if the server offers it"},
            {"skip-verify", "Always encrypt"},
            {"true", "Always encrypt and check the server's certificate"},
            {"false", "Do not encrypt"}};
  }
  if (engine == "mssql") {
    return {{"", "Encrypt the sign-in (the driver's default)"},
            {"true", "Always encrypt"},
            {"strict", "Strict encryption (TDS 8, SQL Server 2022 and Azure)"},
            {"disable", "Do not encrypt"}};
  }
  return {};
}

// Covers the common case only; callers set anything more, such as required or show_if, on the
// returned field.
plugin::Field Text(std::string name, std::string label, std::string help = "",
                   bool advanced = false) {
  return {.name = std::move(name),
          .label = std::move(label),
          .type = "text",
          .help = std::move(help),
          .advanced = advanced};
}

// Always marks the field as advanced, which is why Describe builds the port field by hand. The
// default is passed as text.
plugin::Field Number(std::string name, std::string label, std::string default_value,
                     std::string help = "") {
  return {.name = std::move(name),
          .label = std::move(label),
          .type = "number",
          .default_value = std::move(default_value),
          .help = std::move(help),
          .advanced = true};
}

// Joins without reordering: "a", "a and b", "a, b and c".
std::string JoinInOrder(const std::vector<std::string>& names) {
  // Handles none and one first, because the range below needs a last element to leave out.
  if (names.size() <= 1) return names.empty() ? "" : names[0];
  std::vector<std::string> head(names.begin(), names.end() - 1);
  return ks::StrCat(absl::StrJoin(head, ", "), " and ", names.back());
}

// The result has to equal the product name in the support matrix, since TestedLines compares the
// two. It goes by family, not engine, so MySQL and MariaDB each pick out their own versions.
std::string_view ProductOf(const Kind& kind) {
  if (kind.family == "postgres") return "PostgreSQL";
  if (kind.family == "mysql") return "MySQL";
  if (kind.family == "mariadb") return "MariaDB";
  if (kind.family == "mssql") return "SQL Server";
  return "Oracle";
}

// Keeps the matrix's order, which Summary relies on. An engine missing from the matrix gives an
// empty list.
std::vector<plugin::TestedVersion> TestedLines(const Kind& kind, const support::Engine* engine) {
  std::vector<plugin::TestedVersion> lines;
  if (engine == nullptr) return lines;
  const std::string rolling = ks::StrCat(kind.family, "-rolling");
  for (const support::Version& version : engine->versions) {
    // Leaves out other products, unsupported versions, open-ended entries whose name contains
    // "later", and rolling ones, recognised by their kind or by an id such as "postgres-rolling".
    if (version.product != ProductOf(kind) || version.tier == support::kTierUnsupported ||
        absl::StrContains(absl::AsciiStrToLower(version.name), "later") ||
        absl::StartsWith(version.id, rolling) || version.kind == "rolling") {
      continue;
    }
    lines.push_back({version.product, version.name, version.tier, support::TierLabel(version.tier),
                     version.advice});
  }
  return lines;
}

// Sorts the version names by tier and words them as one line. The lines must be those of
// TestedLines, in their order.
std::string Summary(const std::vector<plugin::TestedVersion>& lines, const Kind& kind) {
  std::vector<std::string> tested, warned, expected;
  for (const plugin::TestedVersion& line : lines) {
    std::string name = line.name;
    // Drops a remark in brackets: "2019 (any update)" becomes "2019". The test for more than 0
    // keeps a name that starts with the bracket from becoming empty.
    if (size_t cut = name.find(" ("); cut != std::string::npos && cut > 0) name.resize(cut);
    if (line.tier == support::kTierTested) tested.push_back(name);
    if (line.tier == support::kTierTestedWarning) warned.push_back(name);
    if (line.tier == support::kTierExpected) expected.push_back(name);
  }
  // Turns each list round, so lines that come as 17, 16, 15 read "15 to 17".
  for (auto* list : {&tested, &warned, &expected}) std::reverse(list->begin(), list->end());
  // Oracle names each version instead of a range, with the expected ones before the tested ones.
  // With A expected and B and C tested, the text is "Versions A, B and C (A expected, not yet
  // tested)".
  if (kind.engine == "oracle") {
    std::vector<std::string> all = expected;
    all.insert(all.end(), tested.begin(), tested.end());
    std::string text = ks::StrCat("Versions ", JoinInOrder(all));
    if (!expected.empty()) {
      ks::StrAppend(&text, " (", JoinInOrder(expected), " expected, not yet tested)");
    }
    return text;
  }
  // One or two tested versions are named, as in "Versions 15 and 16"; from three on only the ends
  // are shown, as in "Versions 15 to 18", so a gap between them does not appear.
  std::string text = tested.size() < 3
                         ? ks::StrCat("Versions ", JoinInOrder(tested))
                         : ks::StrCat("Versions ", tested.front(), " to ", tested.back());
  if (!warned.empty()) ks::StrAppend(&text, "; ", JoinInOrder(warned), " with a warning");
  return text;
}

// Adds to both the list of sign-in choices and the form's fields. Fields are appended, so the
// place of the call in Describe decides where they appear in the form.
void AddSignIn(const Kind& kind, plugin::Description& description) {
  if (kind.engine != "mssql") {
    // The other engines have one way to sign in, so there is no "auth" field and the two fields
    // below carry no show_if condition.
    description.sign_in.push_back({"password",
                                   "User name and password",
                                   "A database login that can only read: the connection test "
                                   "checks it.",
                                   {"user", "password"},
                                   ""});
    description.fields.push_back(Text("user", "User name"));
    description.fields.push_back(
        {.name = "password", .label = "Password", .type = "password", .secret = true});
    return;
  }
  plugin::Field auth{
      .name = "auth", .label = "Sign in with", .type = "select", .default_value = "sql"};
  for (const SignInRow& row : SignInRows()) {
    // AuthLabel is given an empty mode for the plain login, while the choice itself keeps the id
    // "sql", the field's default.
    const std::string mode = row.id == "sql" ? "" : std::string(row.id);
    std::string help(row.help);
    // Only the "windows" row has a blank help. Its text contains the product's name, which comes
    // from a call and so is put in here rather than in the table.
    if (help.empty()) {
      help = ks::StrCat("Nothing to type: the Windows account running ", brand::Product(),
                        " is used.");
    }
    description.sign_in.push_back(
        {std::string(row.id), AuthLabel(mode), help, row.fields, std::string(row.tier)});
    auth.options.push_back({std::string(row.id), AuthLabel(mode)});
  }
  // Goes in ahead of the fields whose visibility depends on it, and only after the loop has filled
  // its options, since the field is moved away here.
  description.fields.push_back(std::move(auth));
  // Makes the condition that shows a field while "auth" has one of the given modes. The modes must
  // be spelled like the ids in SignInRows, or the field would not appear for them.
  auto shown_for = [](std::vector<std::string> modes) {
    return std::map<std::string, std::vector<std::string>>{{"auth", std::move(modes)}};
  };
  plugin::Field user = Text("user", "User name");
  // Every mode but "windows", which uses the account the program runs under.
  user.show_if =
      shown_for({"sql", "windows-password", "kerberos", "entra-password", "entra-interactive",
                 "entra-service-principal", "entra-managed-identity"});
  plugin::Field password{
      .name = "password", .label = "Password", .type = "password", .secret = true};
  // Leaves out the three modes that take no typed secret: "windows", "entra-interactive" and
  // "entra-managed-identity".
  password.show_if = shown_for(
      {"sql", "windows-password", "kerberos", "entra-password", "entra-service-principal"});
  description.fields.push_back(std::move(user));
  description.fields.push_back(std::move(password));
  // A text field that belongs to some modes only; `modes` becomes its show_if list.
  struct Extra {
    std::string name, label, help;
    bool advanced;
    std::vector<std::string> modes;
  };
  // A field used by several modes, such as "spn", is one row with several modes, so it stays a
  // single setting when the user switches between them.
  const std::vector<Extra> extras = {
      {"spn",
       "Server SPN",
       "Blank: MSSQLSvc/host:port.",
       true,
       {"windows", "windows-password", "kerberos"}},
      {"krb5_config", "krb5.conf", "Blank: KRB5_CONFIG, else /etc/krb5.conf.", false, {"kerberos"}},
      {"keytab", "Keytab file", "", false, {"kerberos"}},
      {"cred_cache", "Credential cache", "", true, {"kerberos"}},
      {"realm", "Realm", "", true, {"kerberos"}},
      {"tenant_id",
       "Directory (tenant) ID",
       "",
       false,
       {"entra-password", "entra-interactive", "entra-service-principal"}},
      {"app_id",
       "Application (client) ID people sign in through",
       "",
       true,
       {"entra-password", "entra-interactive"}},
      {"certificate_path",
       "Certificate file (instead of a client secret)",
       "",
       false,
       {"entra-service-principal"}},
  };
  for (const Extra& extra : extras) {
    plugin::Field field = Text(extra.name, extra.label, extra.help, extra.advanced);
    field.show_if = shown_for(extra.modes);
    description.fields.push_back(std::move(field));
  }
}

}  // namespace

// Builds the whole form for one kind. The fields are appended in the order the form lists them:
// address, sign-in, encryption, then scope and limits. The names given to the fields are the keys
// other code reads through config.Setting, such as "host", "port" and "encryption" in Endpoints,
// so renaming one here breaks its readers.
plugin::Description Describe(const Kind& kind) {
  const support::Engine* engine = support::For(support::Get(), kind.engine);
  plugin::Description description;
  description.id = std::string(kind.id);
  description.name = std::string(kind.name);
  description.kind = "live";
  description.badge = "Live";
  description.tested = TestedLines(kind, engine);
  // Reads the tested list just filled, so it has to come after it.
  description.summary = Summary(description.tested, kind);
  // For may give null for an engine; the form is then built without the administrator's steps and
  // login scripts.
  if (engine != nullptr) {
    description.dba_needs = engine->dba_needs;
    description.dba_steps = engine->dba_steps;
    for (const support::Script& script : engine->scripts) {
      description.login_scripts.push_back(
          {script.id, script.title, script.when, script.template_text});
    }
  }
  description.order = kind.order;

  const bool oracle = kind.engine == "oracle";
  plugin::Field host = Text("host", "Server address",
                            "The database server's name or IP address (for SQL Server, "
                            "server\\instance works too).");
  // Oracle's connect target can name the server itself, as Endpoints allows for, so there the
  // address may stay blank.
  host.required = !oracle;
  description.fields.push_back(std::move(host));
  plugin::Field port{.name = "port",
                     .label = "Port",
                     .type = "number",
                     .default_value = std::to_string(kind.port)};
  description.fields.push_back(std::move(port));
  plugin::Field database =
      Text("database", oracle ? "Service name, SID or connect string" : "Database name");
  // Required for every kind; for Oracle it holds the connect target instead of a database name.
  database.required = true;
  if (kind.engine == "mysql") database.help = "The database (schema) that holds the tables.";
  if (oracle) {
    database.help =
        "What you were given for it: a service name (ORCLPDB1), a SID, host:port/service, a "
        "(DESCRIPTION=…) or tnsnames.ora entry, a JDBC URL, or an alias from the wallet below.";
  }
  description.fields.push_back(std::move(database));
  if (oracle) {
    // The value tells how to read the target above. Endpoints hands it on as the parameter
    // "kso_connect_by".
    description.fields.push_back({.name = "connect_by",
                                  .label = "Connect by",
                                  .type = "select",
                                  .default_value = "service",
                                  .options = {{"service", "Service name"},
                                              {"sid", "SID"},
                                              {"descriptor", "Connect string or descriptor"}}});
  }
  AddSignIn(kind, description);
  // Wallet and CA come after the sign-in fields. The wallet file and its password are both marked
  // secret; the CA certificate is not.
  if (oracle) {
    description.fields.push_back(
        {.name = "wallet",
         .label = "Wallet (ewallet.p12)",
         .type = "file",
         .help = "For TCPS and Autonomous Database: the PKCS#12 wallet (ewallet.p12) from the "
                 "wallet the console downloads, with its password below. An auto-login wallet "
                 "(cwallet.sso) cannot be read. Kept encrypted.",
         .secret = true});
    description.fields.push_back({.name = "wallet_password",
                                  .label = "Wallet password",
                                  .type = "password",
                                  .secret = true,
                                  .advanced = true});
    description.fields.push_back({.name = "tls_ca",
                                  .label = "CA certificate (PEM) for TCPS without a wallet",
                                  .type = "textarea",
                                  .advanced = true});
  }
  // Initialisers in braces run in the order written, so the default is copied from the first
  // option before the list is moved. Swapping the two would read a list already emptied.
  if (std::vector<plugin::Option> choices = EncryptionOptions(kind.engine); !choices.empty()) {
    description.fields.push_back({.name = "encryption",
                                  .label = "Encrypted connection",
                                  .type = "select",
                                  .default_value = choices.front().value,
                                  .options = std::move(choices)});
  }
  description.fields.push_back(Text("schemas", "Schemas to use",
                                    "Comma-separated. Blank: the account's default schema.", true));
  // ChosenTables reads this setting back. It splits at line feeds and semicolons as well as
  // commas, so one table per line works too, and a blank value keeps every table.
  description.fields.push_back({.name = "tables",
                                .label = "Tables to use",
                                .type = "textarea",
                                .help = "schema.table, comma-separated (the Choose tables step "
                                        "writes it). Blank: every table the account can read.",
                                .advanced = true});
  description.fields.push_back({.name = "params",
                                .label = "Driver parameters",
                                .type = "textarea",
                                .help = "One key=value per line, passed to the driver as-is. "
                                        "Passwords go in the password fields, never here.",
                                .advanced = true});
  // The limits from here on are made by Number, so they are all advanced fields and their defaults
  // are text, not numbers.
  description.fields.push_back(
      Number("query_timeout_seconds", "Time limit per query (seconds)", "30"));
  description.fields.push_back(Number("max_rows", "Most rows read per query", "5000"));
  description.fields.push_back(Number("full_scan_row_limit",
                                      "Refuse a full scan of a table larger than (rows; -1 = off)",
                                      "1000000"));
  // The range stands in the label as plain text and the field carries no bounds, so a change of
  // the limit elsewhere needs this label changed with it.
  description.fields.push_back(Number(
      "max_concurrent", "Most queries at once (1–16)", "2",
      "How many questions may query this database at the same time; others wait up to 30 "
      "seconds. Agree a higher number with whoever manages the database: each is a connection "
      "and a query on the production database."));
  // Offered for SQL Server only, and has no default value set here.
  if (kind.engine == "mssql") {
    description.fields.push_back(
        {.name = "read_uncommitted",
         .label = "Read uncommitted data (no shared locks; totals may include unsaved changes)",
         .type = "bool",
         .advanced = true});
  }
  return description;
}

}  // namespace ks::plugins::live

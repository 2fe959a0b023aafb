/*
 * Pins down the editor's side of the settings: the table of editable server settings, the check of
 * a typed value, the reading of the commented template and the rewriting of env text. A key passes
 * through several of these: ServerItem finds its entry, the entry's Check judges a value, Value
 * gives the current one as text, and Rewrite puts a new one into the text. Messages, spacing and
 * line endings are compared whole, so they are part of the contract. The last test feeds Rewrite's
 * result to ParseEnvText, since the two must agree on quoting.
 */
#include "settings/editing.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "brand/brand.h"

namespace ks::settings {
namespace {

// Fixes the size of the table and its first and last key, so adding or moving an entry there means
// changing this test. A key can be a valid setting and still be outside the table: KS_MODEL gives
// a null pointer, which a caller has to test before use.
TEST(ServerItems, TableOrderAndLookup) {
  const auto& items = ServerItems();
  ASSERT_EQ(items.size(), 23u);
  EXPECT_EQ(items.front().key, "KS_LISTEN");
  EXPECT_EQ(items.back().key, "KS_SYSLOG_LEVEL");
  const Item* data_dir = ServerItem("KS_DATA_DIR");
  ASSERT_NE(data_dir, nullptr);
  EXPECT_TRUE(data_dir->read_only);
  EXPECT_EQ(ServerItem("KS_MODEL"), nullptr);
  EXPECT_EQ(ServerItem("KS_SYSLOG_FACILITY")->choices.size(), 12u);
  for (const Item& it : items) EXPECT_FALSE(it.secret) << it.key;
}

// Both sides are parsed before they are compared, so the order of fields and the blanks in
// ToJson's text do not matter. A field too many does: KS_LISTEN must come out with exactly four,
// without an empty unit, range or list of choices.
TEST(ServerItems, JsonLeavesOutEmptyFields) {
  EXPECT_EQ(nlohmann::json::parse(ServerItem("KS_LISTEN")->ToJson()),
            nlohmann::json::parse(
                R"({"key":"KS_LISTEN","group":"network","apply":"manager","kind":"address"})"));
  EXPECT_EQ(nlohmann::json::parse(ServerItem("KS_SESSION_HOURS")->ToJson()),
            nlohmann::json::parse(
                R"({"key":"KS_SESSION_HOURS","group":"limits","apply":"app","kind":"number",
                                      "unit":"hours","min":1,"max":720})"));
  EXPECT_EQ(nlohmann::json::parse(ServerItem("KS_LOG_DIR")->ToJson())["read_only"], true);
  EXPECT_EQ(nlohmann::json::parse(ServerItem("KS_SYSLOG_LEVEL")->ToJson())["choices"],
            nlohmann::json::parse(R"(["info","warn","error"])"));
}

// Check returns no value for an accepted text, and value_or("") turns that into the empty problem
// of the table, so one comparison covers both outcomes.
TEST(ItemCheck, ValuesByKind) {
  struct Case {
    std::string key, value, problem;  // empty problem: accepted
  };
  // The limits count as allowed: 0 passes for KS_BACKUP_HOURS, whose range starts at 0, and fails
  // for KS_BACKUP_KEEP, whose range starts at 1. An empty text passes for numbers and addresses.
  // Quotes and line breaks are refused ahead of the rule of the kind: "a\nb" is no syslog level
  // either, yet the message speaks of line breaks. Port 0 is refused here, although CheckAddress
  // by itself accepts localhost:0.
  const Case cases[] = {
      {"KS_BACKUP_HOURS", "8785", "KS_BACKUP_HOURS=8785 is out of range: from 0 to 8784"},
      {"KS_BACKUP_HOURS", "0", ""},
      {"KS_BACKUP_HOURS", "", ""},
      {"KS_BACKUP_KEEP", "0", "KS_BACKUP_KEEP=0 is out of range: from 1 to 1000"},
      {"KS_SESSION_HOURS", "0", "KS_SESSION_HOURS=0 is out of range: from 1 to 720"},
      {"KS_SESSION_HOURS", "twelve", "KS_SESSION_HOURS=\"twelve\" is not a whole number"},
      {"KS_MAX_UPLOAD_BYTES", "68719476737",
       "KS_MAX_UPLOAD_BYTES=68719476737 is out of range: from 1048576 to 68719476736"},
      {"KS_RESULT_MAX_MB", "+16", ""},
      {"KS_LISTEN", "0.0.0.0:0",
       "KS_LISTEN=\"0.0.0.0:0\": the port must be a number from 1 to 65535"},
      {"KS_LISTEN", "", ""},
      {"KS_LISTEN", "0.0.0.0:8930", ""},
      {"KS_LISTEN", "nohost", "KS_LISTEN=\"nohost\" must be host:port (for example 0.0.0.0:8930)"},
      {"KS_SYSLOG_ADDR", "[::1]:0",
       "KS_SYSLOG_ADDR=\"[::1]:0\": the port must be a number from 1 to 65535"},
      {"KS_TLS_CERT", "certs/server.pem",
       "KS_TLS_CERT=\"certs/server.pem\" must be a full path (starting from the root of the disk)"},
      {"KS_TLS_CERT", "/etc/kestrane-3/server.pem", ""},
      {"KS_TLS_CERT", "/etc/it's.pem", "KS_TLS_CERT cannot contain quotes or line breaks"},
      {"KS_TRUSTED_PROXIES", "10.0.0.0/8, ::1", ""},
      {"KS_TRUSTED_PROXIES", "proxy",
       "KS_TRUSTED_PROXIES: \"proxy\" is not an IP address or CIDR range"},
      {"KS_SYSLOG_TRANSPORT", "TLS", "KS_SYSLOG_TRANSPORT=\"TLS\": one of tls, tcp, udp"},
      {"KS_SYSLOG_TRANSPORT", "udp", ""},
      {"KS_SYSLOG_LEVEL", "a\nb", "KS_SYSLOG_LEVEL cannot contain quotes or line breaks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "=" + c.value);
    const Item* item = ServerItem(c.key);
    // Stops the test on an unknown key, as the next line dereferences the pointer.
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Check(c.value).value_or(""), c.problem);
  }
}

TEST(SettingsValue, GivesEditableSettingsAsText) {
  Settings s = Parse({{"KS_LISTEN", ":9000"},
                      {"KS_SESSION_HOURS", "7"},
                      {"KS_RESULT_TTL_MINUTES", "90"},
                      {"KS_RESULT_MAX_MB", "100"},
                      {"KS_BACKUP_HOURS", "0"},
                      {"KS_QUESTIONS_PER_HOUR_POWER_USER", "5"},
                      {"KS_TRUSTED_PROXIES", "10.0.0.1, 10.2.3.4/16, ::1, 2001:db8::/32"}});
  const std::pair<const char*, const char*> cases[] = {
      {"KS_LISTEN", ":9000"},
      {"KS_SESSION_HOURS", "7"},
      {"KS_RESULT_TTL_MINUTES", "90"},
      {"KS_RESULT_MAX_MB", "100"},
      {"KS_BACKUP_HOURS", "0"},
      {"KS_BACKUP_KEEP", "7"},
      {"KS_MAX_UPLOAD_BYTES", "209715200"},
      {"KS_QUESTIONS_PER_HOUR_USER", "60"},
      {"KS_QUESTIONS_PER_HOUR_POWER_USER", "5"},
      {"KS_QUESTIONS_PER_HOUR_ADMIN", "0"},
      {"KS_TRUSTED_PROXIES", "10.0.0.1,10.2.0.0/16,::1,2001:db8::/32"},
      {"KS_SYSLOG_FACILITY", "local0"},
      {"KS_MODEL", ""},
  };
  for (const auto& [key, want] : cases) EXPECT_EQ(s.Value(key), want) << key;
}

TEST(ParseTemplate, ReadsEveryKeyOfTheBuiltInTemplate) {
  std::vector<Doc> docs = ParseTemplate(Template());
  ASSERT_EQ(docs.size(), 28u);
  EXPECT_EQ(docs[0].name, "KS_DATA_DIR");
  EXPECT_EQ(docs[0].section, "where");
  EXPECT_EQ(docs.back().name, "KS_DESKTOP_IDLE_MINUTES");
  EXPECT_EQ(docs.back().section, "the desktop edition");
  std::map<std::string, Doc> by_name;
  for (const Doc& d : docs) by_name[d.name] = d;
  // Keys that stand under one comment block share its text, so the certificate and its key must
  // have the same meaning; the next line makes sure that they are not equal merely by both being
  // empty.
  EXPECT_EQ(by_name["KS_SYSLOG_CERT"].meaning, by_name["KS_SYSLOG_KEY"].meaning);
  EXPECT_FALSE(by_name["KS_SYSLOG_KEY"].meaning.empty());
  EXPECT_EQ(by_name["KS_MODEL"].note, "or codestral:22b on a 16 GB machine");
  EXPECT_EQ(by_name["KS_MODEL"].default_value, "qwen3-coder-next:latest");
  EXPECT_EQ(by_name["KS_LISTEN"].default_value, "127.0.0.1:8930");
  EXPECT_EQ(by_name["KS_LISTEN"].section, "the web address");
  EXPECT_EQ(by_name["KS_MANAGER_LISTEN"].default_value, "127.0.0.1:8931");
  EXPECT_EQ(by_name["KS_MANAGER_PLAIN_HTTP"].default_value, "0");
  EXPECT_EQ(by_name["KS_SYSLOG_CA"].note, "/etc/ssl/siem-ca.pem");
  EXPECT_EQ(by_name["KS_LOG_DIR"].meaning,
            "Where the logs are written; default logs/ in the data folder.");
  // Every key of the template is a key the settings know, with its default.
  Settings defaults = Parse({});
  for (const Doc& d : docs) {
    // Value has an empty text for a key outside the server table, so only table keys can be
    // compared. Keys that the template shows without a default are passed over too.
    if (ServerItem(d.name) != nullptr && !d.default_value.empty()) {
      EXPECT_EQ(defaults.Value(d.name), d.default_value) << d.name;
    }
  }
}

TEST(ParseTemplate, APartnerTemplateShowsNoDefaultBrandName) {
  brand::Brand partner = brand::Parse(R"({
    "id": "acme", "product": "Acme Answers", "product_versioned": "Acme Answers 3",
    "short_name": "Acme", "company": "Acme Data Ltd", "executable": "AcmeAnswers",
    "app_name": "Acme Answers 3", "bundle_id": "com.acme.answers", "package_prefix": "AcmeAnswers3",
    "file_prefix": "acme", "file_stem": "acme-answers", "backup_prefix": "acme-backup-",
    "data_folder": "AcmeAnswers3", "data_folder_linux": "acme-answers-3",
    "service": {"name": "AcmeAnswers3", "display_name": "Acme Answers 3", "description": "Answers.",
                "launchd_label": "com.acme.answers.server", "systemd_unit": "acme-answers-3",
                "unix_user": "acme", "linux_config_dir": "/etc/acme-answers-3"}})");
  std::string text = partner.Document(Template());
  // The first letter is left off so that one search finds the name with a capital or a small
  // letter; the second entry covers the form in capitals.
  for (const char* name : {"estrane", "ESTRANE", "Tarnholt"}) {
    EXPECT_EQ(text.find(name), std::string::npos) << name;
  }
  // The partner's own names must have arrived as well, because the search above would also be
  // satisfied by an empty text.
  EXPECT_NE(text.find("acme-answers.env"), std::string::npos);
  EXPECT_NE(text.find("/var/lib/acme-answers-3"), std::string::npos);
  EXPECT_NE(text.find("program-data folder AcmeAnswers3"), std::string::npos);
  // The fitted template still documents every key.
  EXPECT_EQ(ParseTemplate(text).size(), 28u);
  EXPECT_EQ(BrandedTemplate(), Template());
}

TEST(ParseTemplate, CommentBlocksSectionsAndStrayLines) {
  // The first two keys share "meaning one continues": its two comment lines are joined by one
  // blank, and nothing stands between the keys to end the block. "# fresh meaning" is dropped at
  // the blank line, so KS_C has no meaning. A key counts with or without one leading "#", but "##
  // KS_NOT_A_KEY=1" is plain comment, which leaves three entries, all in the section "first".
  const char* text =
      "# header line\n"
      "# ---- first\n"
      "# meaning one\n"
      "#   continues\n"
      "#KS_A=1   # note a\n"
      "KS_B=2\n"
      "# fresh meaning\n"
      "\n"
      "KS_C=\n"
      "# ---------- second ----\n"
      "# after\n"
      "## KS_NOT_A_KEY=1\n";
  std::vector<Doc> docs = ParseTemplate(text);
  ASSERT_EQ(docs.size(), 3u);
  EXPECT_EQ(docs[0], (Doc{"first", "KS_A", "1", "note a", "meaning one continues"}));
  EXPECT_EQ(docs[1], (Doc{"first", "KS_B", "2", "", "meaning one continues"}));
  EXPECT_EQ(docs[2], (Doc{"first", "KS_C", "", "", ""}));
}

TEST(SettingsCheckValue, RefusesQuotesAndBreaks) {
  EXPECT_EQ(CheckValue("plain value"), std::nullopt);
  // The last text is built with its length, because a C string would end at the NUL and leave just
  // "a". The message names no key; WriteFile puts the key in front of it.
  for (const std::string& bad :
       std::vector<std::string>{"a\"b", "a'b", "a\rb", "a\nb", std::string("a\0b", 3)}) {
    EXPECT_EQ(CheckValue(bad), "a setting's value cannot contain quotes or line breaks");
  }
}

// Where a new value goes depends on what the text holds: it replaces the last active line of the
// key, else it goes below the commented template line, else to the end. The last active line is
// the one that counts, as ParseEnvText keeps the last value of a key.
TEST(SettingsRewrite, Goldens) {
  struct Case {
    const char* name;
    std::string text;
    Values changes;
    std::string want;
  };
  // An empty value has to comment out every active line, as an earlier one left standing would
  // take effect again. In the byte order case KS_A is handled first and appended, having no line
  // of its own; KS_B then goes below "#KS_B=", which stands above the new KS_A line, so the result
  // reads KS_B before KS_A.
  const Case cases[] = {
      {"replaces the last active line, keeps comments and order",
       "# top\nKS_A=1\n# middle\nKS_A=2\nKS_B=x\n",
       {{"KS_A", "3"}},
       "# top\nKS_A=1\n# middle\nKS_A=3\nKS_B=x\n"},
      {"inserts below the template line and keeps it",
       "# ---- s\n# meaning\n#KS_LISTEN=127.0.0.1:8930\n#KS_TLS_CERT=\n",
       {{"KS_LISTEN", ":9000"}},
       "# ---- s\n# meaning\n#KS_LISTEN=127.0.0.1:8930\nKS_LISTEN=:9000\n#KS_TLS_CERT=\n"},
      {"keeps export and the note, three blanks after the new value",
       "  export KS_MODEL=old   # a note\n",
       {{"KS_MODEL", "new"}},
       "export KS_MODEL=new   # a note\n"},
      {"note after a quoted value", "KS_A='x # y'  # keep\n", {{"KS_A", "z"}}, "KS_A=z   # keep\n"},
      {"unclosed quote has no note", "KS_A=\"x # y\n", {{"KS_A", "z"}}, "KS_A=z\n"},
      {"a hash without a blank before it is no note", "KS_A=a#b\n", {{"KS_A", "z"}}, "KS_A=z\n"},
      {"quotes a value with blanks or hashes",
       "",
       {{"KS_A", "two words"}, {"KS_B", "a#b"}, {"KS_C", "plain"}},
       "KS_A=\"two words\"\nKS_B=\"a#b\"\nKS_C=plain\n"},
      {"empty value comments out every active line",
       "KS_A=1\n\t KS_A=2\nKS_B=3\n",
       {{"KS_A", ""}},
       "#KS_A=1\n#KS_A=2\nKS_B=3\n"},
      {"empty value without an active line changes nothing",
       "#KS_A=1\n",
       {{"KS_A", ""}},
       "#KS_A=1\n"},
      {"keeps unknown keys and appends new ones",
       "OTHER=1\nKS_X=2",
       {{"KS_NEW", "v"}},
       "OTHER=1\nKS_X=2\nKS_NEW=v\n"},
      {"keeps CRLF endings",
       "# c\r\nKS_A=1\r\n#KS_B=\r\n",
       {{"KS_A", "2"}, {"KS_B", "3"}},
       "# c\r\nKS_A=2\r\n#KS_B=\r\nKS_B=3\r\n"},
      {"mixed endings are joined with LF, untouched lines keep their CR",
       "# c\r\nKS_A=1\r\nKS_B=1\n",
       {{"KS_B", "2"}, {"KS_A", "2"}},
       "# c\r\nKS_A=2\nKS_B=2\n"},
      {"changed keys go in byte order, later keys see earlier edits",
       "#KS_B=\n",
       {{"KS_B", "1"}, {"KS_A", "0"}},
       "#KS_B=\nKS_B=1\nKS_A=0\n"},
      {"an empty text gets one line ending", "", {}, "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rewrite(c.text, c.changes), c.want);
  }
}

}  // namespace
}  // namespace ks::settings

namespace ks::settings {
namespace {

// Whatever Rewrite writes must read back as the same value, whatever line it replaces.
TEST(SettingsRewrite, WrittenValuesReadBackUnchanged) {
  // Each value could be changed by a careless reader or writer: outer blanks are trimmed without
  // quotes, a hash after a blank starts a note, and backslashes must stay as they are, since the
  // reader undoes no escapes. Values with quotes are absent because CheckValue refuses them.
  const std::string values[] = {"plain",         "two words", " lead", "trail\t",
                                "a#b",           "a #b",      "#x",    "x=y=z",
                                "\\back\\slash", "export x",  "a\vb",  "\xC3\xA9t\xC3\xA9 #1"};
  // These starting texts lead to appending, replacing and inserting below a template line. Old
  // values with quotes, notes or a CR must leave nothing behind that spoils the new one.
  const std::string lines[] = {
      "",         "KS_A=old\n",        "export KS_A=old   # note\n", "KS_A='q # r' # note\n",
      "#KS_A=\n", "KS_A=\"open # x\n", "\tKS_A = old#x\r\n"};
  for (const std::string& line : lines) {
    for (const std::string& value : values) {
      SCOPED_TRACE(line + " <- " + value);
      std::string text = Rewrite(line, {{"KS_A", value}});
      Values read;
      ParseEnvText(text, "test", read);
      // A missing key would read as an empty text here and fail too, as none of the values is
      // empty.
      EXPECT_EQ(read["KS_A"], value) << text;
    }
  }
}

}  // namespace
}  // namespace ks::settings

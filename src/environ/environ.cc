/*
 * Describes what the program needs and connects to: platforms, hardware, models, file formats,
 * ports and limits. The public functions return each subject as a list of plain structs or
 * strings, and `All` turns them into one JSON object, adding the subjects that exist only as JSON.
 * Most of the content is fixed text; the product name, the upload limit and the accepted
 * extensions are asked for at each call. Nothing is cached except a few constant tables, and no
 * call has to come before another.
 */
#include "environ/environ.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <map>

#include "base/text.h"
#include "brand/brand.h"
#include "files/readers/parse.h"
#include "settings/settings.h"

namespace ks::environ {
namespace {

using nlohmann::ordered_json;

// Binary megabytes: every "MB" figure worked out from the upload limit uses this unit.
constexpr int64_t kMiB = 1048576;
// Used here only in the text and in the "default_port" entry; changing it changes what is
// described, and opens no other port by itself.
constexpr int kDefaultPort = 8930;
constexpr int kManagerPort = 8931;
// Used only for the wording in `FileLimits`, where it reads "24 hours".
constexpr absl::Duration kImportKept = absl::Hours(24);
// Used only for the wording in `Detection`.
constexpr int kEncodingSampleKB = 200;

// One table feeds both the port list in `Ports` and the "databases" array in `All`, so an engine
// added here appears in both, in this order.
struct Database {
  const char* engine;
  int port;
};
constexpr Database kDatabases[] = {
    {"PostgreSQL", 5432}, {"MySQL / MariaDB", 3306}, {"SQL Server", 1433}, {"Oracle", 1521}};

// Whole-number division rounds down: a limit of 209,715,200 bytes gives 200, and one of 1.5 MiB
// gives 1.
int64_t UploadMB() { return settings::MaxUploadBytes() / kMiB; }

std::string Product() { return brand::Product(); }

// The model-provider catalogue as this page shows it: where each runs and its form fields.
struct ProviderRow {
  const char* id;
  const char* name;
  bool cloud;
  const char* fields;
};
// The order is the order of the list shown. A row's `id` also picks its text in `Runs`, and
// `fields` is one ready-made phrase, not a list to be split.
constexpr ProviderRow kProviders[] = {
    {"ollama", "Ollama", false, "Base URL, Model"},
    {"lm_studio", "LM Studio", false, "Base URL, Model (optional)"},
    {"openai", "OpenAI", true, "Model, API key"},
    {"anthropic", "Anthropic", true, "Model, API key"},
    {"gemini", "Google Gemini", true, "Model, API key"},
    {"azure", "Azure OpenAI", true,
     "Resource URL, Deployment name, API version (optional), API key"},
    {"mistral", "Mistral", true, "Model, API key"},
};

// Ids without a case of their own count as cloud services, so a new provider that runs locally
// needs a line here as well as a row in the table with `cloud` false.
std::string Runs(std::string_view id) {
  if (id == "ollama") return "your computer or network (port 11434)";
  if (id == "lm_studio") return "your computer or network (port 1234)";
  if (id == "azure") return "your Azure tenant";
  return "cloud";
}

// The extensions of one reader format: the four main ones first, then the rest, each group in
// byte order.
std::vector<std::string> Exts(const std::string& format) {
  // Serves only to tell the two groups apart; its own order doesn't matter, as both groups are
  // sorted below.
  static const std::vector<std::string> kFirst = {".csv", ".xlsx", ".xls", ".parquet"};
  std::vector<std::string> first, rest;
  for (const std::string& ext : files::readers::AcceptedExtensions()) {
    // The format is found from a file name, so a made-up name "x" is put before the extension. A
    // `format` that the reader never reports matches nothing and gives an empty list, not an
    // error.
    if (files::readers::DetectFormat("x" + ext) != format) continue;
    (std::find(kFirst.begin(), kFirst.end(), ext) != kFirst.end() ? first : rest).push_back(ext);
  }
  std::sort(first.begin(), first.end());
  std::sort(rest.begin(), rest.end());
  // Joined only after both are sorted; one sort over the whole list would lose the lead of the
  // main extensions.
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

// Each row is name, package, desktop, server, read by position below, so a row needs all four
// texts in that order. A dash means that this edition is not offered there.
ordered_json Platforms() {
  const std::string bundle = "yes (`" + brand::App() + "`)";
  const std::string linux_server = "yes (with systemd for the service)";
  const std::vector<std::vector<std::string>> rows = {
      {"macOS 11 or later, Apple silicon", "macos-apple-silicon", bundle, "yes"},
      {"macOS 11 or later, Intel", "macos-intel", bundle, "yes"},
      {"Windows 10 and 11, x64", "windows-x64", "yes", "yes"},
      {"Windows Server 2022, x64", "windows-x64", "—", "yes"},
      {"Linux x64 (glibc 2.31 or later)", "linux-x64", "yes", linux_server},
      {"Linux arm64 (glibc 2.31 or later)", "linux-arm64", "yes", linux_server},
  };
  // Made an array from the start, because a default JSON value is null and would stay null if
  // there were no rows.
  ordered_json out = ordered_json::array();
  for (const auto& row : rows) {
    out.push_back({{"name", row[0]}, {"package", row[1]}, {"desktop", row[2]}, {"server", row[3]}});
  }
  return out;
}

// The texts carry Markdown marks (** and backquotes), as do others in this file, so whatever shows
// them has to render or strip these.
std::vector<std::string> PlatformNotes() {
  return {
      "**Linux:** Ubuntu 20.04 or later, Debian 11 or later, RHEL / Rocky Linux / Oracle Linux 9 "
      "or "
      "later, or another distribution with glibc 2.31 or later. **RHEL 8 and its relatives are not "
      "supported** (glibc 2.28).",
      "**Windows:** " + brand::ProductVersioned() +
          " was tested on Windows 11 in October 2026: the desktop package end to end, the server "
          "package as a Windows service, and every package's tests; also on a Windows 11 computer "
          "on "
          "Arm running the x64 program through Windows' x64 emulation. x64 PCs and Windows Server "
          "2022 are expected to work the same, as the previous generation was tested on both.",
      "**Windows** releases older than Windows 10, and 32-bit Windows, are not supported."};
}

// Keeps the order of the items. The explicit array makes an empty list come out as [] and not
// null.
ordered_json ToJsonList(const std::vector<Item>& items) {
  ordered_json out = ordered_json::array();
  for (const Item& item : items) out.push_back({{"topic", item.topic}, {"text", item.text}});
  return out;
}

// The results are typed in, not computed. Percentages are rounded to whole numbers, so 39 of 41
// (95.1) is written 95% and 38 of 41 (92.7) is written 93%; a changed count needs its percentage
// changed by hand.
ordered_json ModelResults() {
  const std::string local_measured =
      "The sample test set (an Indian distributor's data in INR and USD), every question typed, "
      "two "
      "runs, 4 October 2026";
  const std::string cloud_measured =
      "The same set, every question typed, one run, 21 October 2026; the model was sent only the "
      "question's own values";
  // All five fields are strings filled by position, so the compiler can't notice two swapped
  // columns in a row.
  struct Row {
    std::string model, data, result, measured, memory;
  };
  // Shared by the rows of the same model, as are the two texts on how it was measured; a row
  // measured in another way needs its own text, as the last one has.
  const std::string local = "qwen3-coder-next";
  const std::string cloud = "gemini-3.5-flash-lite (Google Gemini, cloud)";
  const std::vector<Row> rows = {
      {local, "Sample database on PostgreSQL 18", "run 1: 39 of 41 (95%); run 2: 39 of 41 (95%)",
       local_measured, "about 64 GB"},
      {local, "Sample database on MySQL 9.7", "run 1: 38 of 41 (93%); run 2: 38 of 41 (93%)",
       local_measured, "about 64 GB"},
      {local, "Sample database on MySQL 8.4", "run 1: 40 of 41 (98%); run 2: 40 of 41 (98%)",
       local_measured, "about 64 GB"},
      {local, "Sample database on SQL Server 2022", "run 1: 38 of 41 (93%); run 2: 38 of 41 (93%)",
       local_measured, "about 64 GB"},
      {local, "Sample database on Oracle 26ai", "run 1: 38 of 41 (93%); run 2: 38 of 41 (93%)",
       local_measured, "about 64 GB"},
      {local, "The four sample files", "run 1: 26 of 29 (90%); run 2: 26 of 29 (90%)",
       local_measured, "about 64 GB"},
      {cloud, "Sample database on PostgreSQL 18", "40 of 41 (98%)", cloud_measured,
       "an ordinary computer"},
      {cloud, "Sample database on MySQL 9.7", "40 of 41 (98%)", cloud_measured,
       "an ordinary computer"},
      {cloud, "Sample database on MySQL 8.4", "39 of 41 (95%)", cloud_measured,
       "an ordinary computer"},
      {cloud, "Sample database on SQL Server 2022", "40 of 41 (98%)", cloud_measured,
       "an ordinary computer"},
      {cloud, "Sample database on Oracle 26ai", "41 of 41 (100%)", cloud_measured,
       "an ordinary computer"},
      {cloud, "The four sample files", "27 of 29 (93%)", cloud_measured, "an ordinary computer"},
      {"codestral:22b", "Live databases, measured with the previous generation's engine",
       "87.8–92.7% correct; about 1 in 10 silently wrong",
       "41 questions on four database engines, September 2026, with the previous generation; not "
       "yet measured with this one",
       "16 GB"},
  };
  ordered_json out = ordered_json::array();
  for (const Row& row : rows) {
    out.push_back({{"model", row.model},
                   {"data", row.data},
                   {"result", row.result},
                   {"measured", row.measured},
                   {"memory", row.memory}});
  }
  return out;
}

// One paragraph for the reader, separate from the browser names, which are listed in `All`.
std::string BrowserNote() {
  return "A current version of any of these browsers serves, on a computer, a tablet or a phone "
         "(the "
         "pages adjust to a phone's screen). Internet Explorer is not supported. The pages need "
         "JavaScript. Reading an answer aloud uses the browser's own speech; voice input, when an "
         "administrator turns it on, needs a browser with speech recognition (Chrome sends the "
         "audio "
         "to Google).";
}

// This sentence holds only as long as `Ports` names every connection, so a feature that contacts
// another host needs a change in both places.
std::string NetworkNote() {
  return "Nothing else is contacted: there is no update check and no telemetry. The Manager's host "
         "page asks no time server; it shows what the system's own time service says.";
}

}  // namespace

// Gives "a", "a or b" and "a, b or c", with no comma before "or".
std::string JoinOr(const std::vector<std::string>& texts) {
  // The last text is read with back(), which is not allowed on an empty vector, so this case must
  // leave first.
  if (texts.empty()) return "";
  // Without this case the joined part would be empty and the result would begin with " or ".
  if (texts.size() == 1) return texts[0];
  return absl::StrJoin(texts.begin(), texts.end() - 1, ", ") + " or " + texts.back();
}

// Whole hours are given in hours and everything else in minutes: 24 hours gives "24 hours", 60
// minutes "1 hour" and 90 minutes "90 minutes". Parts of a minute are dropped, and zero gives "0
// hours".
std::string Hours(absl::Duration duration) {
  if (duration % absl::Hours(1) != absl::ZeroDuration()) {
    return absl::StrFormat("%d minutes", absl::ToInt64Minutes(duration));
  }
  const int64_t hours = absl::ToInt64Hours(duration);
  return hours == 1 ? "1 hour" : absl::StrFormat("%d hours", hours);
}

// Gives "comma, semicolon, tab or pipe". `Formats` and `Detection` both use it, so their wording
// can't drift apart. The candidates are listed here for the text and are not asked from the
// reader, unlike the extensions in `Exts`.
std::string Delimiters() {
  static const std::vector<std::string> kCandidates = {",", ";", "\t", "|"};
  static const std::map<std::string, std::string> kNames = {
      {",", "comma"}, {";", "semicolon"}, {"\t", "tab"}, {"|", "pipe"}};
  std::vector<std::string> names;
  for (const std::string& delimiter : kCandidates) {
    auto found = kNames.find(delimiter);
    // A candidate added without a name is shown quoted, so it still appears in the sentence.
    names.push_back(found != kNames.end() ? found->second : Quote(delimiter));
  }
  return JoinOr(names);
}

// The memory advice comes from the measurement quoted in it: about 3.7 GB for a 190 MB file is
// some 19.5 times its size, rounded to 20, and 20 times 200 MB is about 4 GB. These figures are
// fixed text; only the upload limit is filled in.
std::vector<Item> Hardware() {
  const int64_t upload = UploadMB();
  return {
      {Product() + " itself",
       absl::StrFormat("One program, about 60 MB of memory when idle. Most memory is used while a "
                       "file is checked "
                       "and loaded, since the whole file is read into memory and every value "
                       "checked. Measured in "
                       "October 2026: the sample test set's four files took up to about 650 MB, "
                       "and a 190 MB CSV of "
                       "740,000 rows and 29 columns up to about 3.7 GB while it was checked and "
                       "loaded, given back "
                       "within seconds once it was added; answering questions from it took almost "
                       "nothing more. "
                       "Allow about 4 GB of free memory for each file near the upload limit (%d "
                       "MB) loaded at the "
                       "same time, about 20 times the file's size, and more for wider files.",
                       upload)},
      {"Disk",
       "The program is about 100 MB. The data folder grows with the loaded files (kept in DuckDB, "
       "compressed), the temporary result area (at most 512 MB by default, `KS_RESULT_MAX_MB`), "
       "the "
       "rows that each file import set aside, and the logs (at most about 60 MB). Databases are "
       "queried where they are; nothing is copied from them. Plan for at least 3 times the size of "
       "the files to be loaded, plus the automatic backups in the data folder (7 by default, each "
       "about the size of \"app.db\" and the loaded files)."},
      {"The local AI model",
       "`qwen3-coder-next` (the default, and the model this release was measured with) needs about "
       "64 "
       "GB of memory or a GPU with similar memory; `codestral:22b` runs in 16 GB but is wrong more "
       "often; `nomic-embed-text`, used to match questions to verified answers by meaning, is "
       "small "
       "(under 1 GB). With a cloud provider an ordinary computer is enough."},
  };
}

// Joins the fixed table with the text from `Runs`, in table order. `cloud` is carried beside the
// text so that a caller doesn't have to work it out from the words.
std::vector<Provider> Providers() {
  std::vector<Provider> out;
  for (const ProviderRow& row : kProviders)
    out.push_back({row.id, row.name, Runs(row.id), row.cloud, row.fields});
  return out;
}

// The cloud totals here are sums of the rows in `ModelResults`: 40 + 40 + 39 + 40 + 41 = 200 right
// answers out of 5 times 41 = 205 for the databases, and 27 of 29 for the files. When a row there
// changes, this sentence has to change with it.
std::vector<std::string> ModelNotes() {
  return {
      "Until an administrator saves another model on the AI model page, " + Product() +
          " uses Ollama at `KS_OLLAMA_URL` (default: `http://127.0.0.1:11434`) with `KS_MODEL` "
          "(default `qwen3-coder-next:latest`), and `KS_EMBED_MODEL` (default `nomic-embed-text`) "
          "to "
          "match questions to verified answers by meaning.",
      "The same model can read the same question differently from one run to the next, and a "
      "change "
      "to what it is told (the dictionary, the rules, a new release) can change its readings of "
      "other "
      "questions. The release notes list every wrong answer.",
      "Approvals reach the model only as examples for nearly the same questions, and the safety "
      "check "
      "of a correction also asks the model before the fix is published. In the sample test set's "
      "learning loop (five databases and the files, twice) nine wrong answers were corrected and "
      "no "
      "right answer became wrong.",
      "Models of about 7 billion parameters are wrong far more often, with nothing to show it: use "
      "a "
      "code model of 20 billion parameters or more.",
      "Of the cloud models, Google Gemini (gemini-3.5-flash-lite) was measured, sent only the "
      "question's own values: 200 of 205 database answers and 27 of 29 file answers right. A value "
      "that the question names only by its meaning (the word exports for the stored value "
      "96-Foreign "
      "Country) cannot be matched by a cloud model; such an answer is marked *Please check*, and "
      "one "
      "correction with No, fix it teaches it. The other cloud providers have not been measured "
      "with "
      "this version.",
      "Measure the model on your own data before relying on it; the sample test set shows how.",
  };
}

// The names given to `Exts` must be spelt exactly as `DetectFormat` returns them, or a format is
// listed with no extensions. The extensions then follow the reader by themselves, while the notes
// are written by hand.
std::vector<Format> Formats() {
  return {
      {"Delimited text", Exts("delimited"),
       "Delimiter found by itself: " + Delimiters() +
           ". A file with any other extension is read as delimited text."},
      {"Excel", Exts("excel"),
       "Each sheet is its own dataset. The value Excel last saved for each formula is read. Merged "
       "cells: only the top-left cell carries the value. Up to 1,048,576 rows per sheet (Excel's "
       "limit)."},
      {"Excel 97–2003", Exts("excel_legacy"),
       "New in this release candidate: test it with your own files. Up to 65,536 rows per sheet "
       "(Excel's limit)."},
      {"Parquet", Exts("parquet"),
       "The types the file declares are used (true/false columns load as text)."},
  };
}

// Explains to the user what is guessed about a file before loading. It runs none of the detection,
// so a change to those rules must be carried over into these texts by hand; only the sample size
// and the delimiters are filled in.
std::vector<Item> Detection() {
  return {
      {"Encoding",
       absl::StrFormat("UTF-8, with or without a byte-order mark; otherwise the most likely "
                       "encoding, guessed from the first %d KB; when no guess fits the whole "
                       "file it is read as Windows-1252 and marked *(best-effort guess)*.",
                       kEncodingSampleKB)},
      {"Delimiter",
       "Whichever of " + Delimiters() + " splits the first lines into the same number of columns."},
      {"Header row",
       "The row among the first 15 that names the columns; rows above it (a title, a letterhead) "
       "are dropped."},
      {"Column types",
       "Whole numbers, decimals, dates, true/false or text, guessed from the values (a Parquet "
       "file's "
       "own types are used); you confirm or change each before loading."},
      {"Dates",
       "Day first as in 30/04/2022, 30-04-22 and 30-Apr-22; month first as in 04/30/2022 and "
       "04-30-22; "
       "year first as in 2022-04-30; months as in Jun-21, Jun 2021 and June 2021 (the first of the "
       "month). Two-digit years are 2000–2068. Each column is read one way round, decided by the "
       "values that can only be read one way; when no value decides (no day over 12) you choose, "
       "with "
       "a recommendation from the file's other date columns."},
      {"Data health",
       "Blanks, repeated rows, repeated values in an ID, words meaning no value such as N/A and a "
       "dash, "
       "extra spaces, hidden characters, values spelled more than one way, values that are not "
       "numbers "
       "or dates, dates written in two orders, grand-total rows, time periods as columns, codes "
       "that "
       "start with 0, postal codes written as numbers (400081.0 is kept as the text 400081), a row "
       "counter added by an export and columns without a heading (left out unless kept), and "
       "personal "
       "data: a person's name by its heading, e-mail addresses, phone numbers and other "
       "identifiers. "
       "Each comes with fixes to choose from before loading."},
      {"Main measure, date and grouping",
       "Guessed when the file is loaded so that the home cards and the brief work at once: the "
       "main "
       "measure is the best money column (amount, sales, revenue, gross, net, value, total; never "
       "an "
       "ID, a postal code, a rate or a percentage; a quantity is the second measure), the date is "
       "the "
       "transaction date, and the main grouping is a column with 2 to 50 values covering most rows "
       "(a "
       "category, state, region, status or channel). They stay marked as guessed in the data "
       "dictionary until changed, and a published choice is never guessed over."},
  };
}

// The third text names the setting that changes the limit. It is left empty where none is given,
// as for the unfinished import, and `All` then writes no "setting" entry.
std::vector<Limit> FileLimits() {
  return {{"Upload size", "200 MB per file; a larger file is refused (KS3-3010)",
           "KS_MAX_UPLOAD_BYTES"},
          {"An unfinished file import",
           "kept for " + Hours(kImportKept) +
               " after it was last used, then removed: start again (KS3-3012)",
           ""}};
}

// Each row reads from, to, port, purpose. The port is text and not a number, because one row can
// hold several ports, a protocol or a condition.
std::vector<Port> Ports() {
  const std::string product = Product();
  std::vector<std::string> databases;
  // Puts the number before the name, so the four engines make one cell that begins "5432
  // PostgreSQL, 3306".
  for (const Database& db : kDatabases)
    databases.push_back(absl::StrFormat("%d %s", db.port, db.engine));
  return {
      {"Users' browsers", product,
       absl::StrFormat(
           "%d (server edition: your choice; desktop edition: %d, or a free port when it is busy)",
           kDefaultPort, kDefaultPort),
       "The web interface. The desktop edition answers on 127.0.0.1 only: on this computer, never "
       "from "
       "the network."},
      {"IT's browsers (server edition)", product + " Manager",
       absl::StrFormat("%d (KS_MANAGER_LISTEN)", kManagerPort),
       "The Manager: start, stop and restart, health, logs and diagnostics, with its own account. "
       "Every "
       "address by default; open it in the firewall only to IT."},
      {product, "Each database added as a data source", absl::StrJoin(databases, ", "),
       "Queries, through a read-only login."},
      {product, "SQL Server sign-in, when chosen",
       "443 login.microsoftonline.com (Microsoft Entra ID), 88 TCP/UDP (Kerberos: the domain's "
       "KDCs), "
       "1434 UDP (SQL Server Browser, for a named instance)",
       "The SQL Server login's sign-in; a named instance's port."},
      {product, "Ollama or LM Studio, if not on the same machine", "11434 Ollama, 1234 LM Studio",
       "The answering model."},
      {product, "A cloud model provider, if you choose one", "443", "The answering model."},
      {product + " and its Manager (server edition)",
       "Your syslog collector, if you set one (KS_SYSLOG_ADDR)",
       "6514 TLS, or 514 TCP / UDP: the collector's",
       "A copy of the logs, the audit trails and Activity & trust events."},
      {"This computer", "Its DNS servers and time server", "53 TCP/UDP, 123 UDP",
       "Names of the databases and services; a correct clock (the system's own services)."},
      {"Your monitoring (server edition)", product + " Manager",
       absl::StrFormat("%d (KS_MANAGER_LISTEN), path /manager/health", kManagerPort),
       "Up or down, without signing in; it says no version or name."},
  };
}

// Lists that need renaming or optional entries are built first, and the object is put together at
// the end. Its keys keep the order in which they are written, as ordered_json doesn't sort them,
// so moving a line changes the output.
ordered_json All() {
  ordered_json providers = ordered_json::array();
  for (const Provider& p : Providers()) {
    providers.push_back({{"id", p.id},
                         {"name", p.name},
                         {"runs", p.runs},
                         {"cloud", p.cloud},
                         {"fields", p.fields}});
  }
  ordered_json formats = ordered_json::array();
  for (const Format& f : Formats()) {
    formats.push_back({{"format", f.format}, {"extensions", f.extensions}, {"notes", f.notes}});
  }
  ordered_json limits = ordered_json::array();
  for (const Limit& limit : FileLimits()) {
    ordered_json entry = {{"what", limit.what}, {"value", limit.value}};
    // Leaving the key out lets a reader test for its presence: the upload size has a "setting",
    // the unfinished import has none.
    if (!limit.setting.empty()) entry["setting"] = limit.setting;
    limits.push_back(std::move(entry));
  }
  ordered_json ports = ordered_json::array();
  for (const Port& port : Ports()) {
    ports.push_back(
        {{"from", port.from}, {"to", port.to}, {"port", port.port}, {"purpose", port.purpose}});
  }
  ordered_json databases = ordered_json::array();
  // Here the port is a number, for use by a program; the same table is turned into words in
  // `Ports`.
  for (const Database& db : kDatabases)
    databases.push_back({{"engine", db.engine}, {"port", db.port}});
  // A braced list becomes an object only when each item is itself a pair starting with a string.
  // That is why the outer list is an object, while the plain strings under "browsers" and
  // "file_notes" stay arrays. The lists built above are moved in, so they must not be used after
  // this.
  return {{"platforms", Platforms()},
          {"platform_notes", PlatformNotes()},
          {"browsers", {"Google Chrome", "Microsoft Edge", "Mozilla Firefox", "Apple Safari"}},
          {"browser_note", BrowserNote()},
          {"hardware", ToJsonList(Hardware())},
          {"providers", std::move(providers)},
          {"model_results", ModelResults()},
          {"model_notes", ModelNotes()},
          {"formats", std::move(formats)},
          {"file_notes",
           {"JSON is not supported. Password-protected workbooks have not been tested: remove the "
            "password before loading.",
            "Several files can be chosen at once; each sheet of a workbook becomes its own data "
            "source."}},
          {"detection", ToJsonList(Detection())},
          {"file_limits", std::move(limits)},
          {"max_upload", absl::StrFormat("%d MB", UploadMB())},
          {"ports", std::move(ports)},
          {"network_note", NetworkNote()},
          {"databases", std::move(databases)},
          {"databases_page", "/admin/sources"},
          {"default_port", kDefaultPort}};
}

}  // namespace ks::environ

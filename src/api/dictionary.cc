// The data dictionary routes: the page of one source (its tables and columns with their
// published meaning and draft, its rules and measures, its industry pack) and the saving and
// retiring of rules and the saving and deleting of measures. Every change answers the whole
// refreshed page.
#include <absl/strings/ascii.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <memory>

#include "access/visibility.h"
#include "answer/assembly/scrub.h"
#include "api/answer_views.h"
#include "api/reply.h"
#include "api/server.h"
#include "app/app.h"
#include "app/industry_backend.h"
#include "app/queries.h"
#include "app/source_cache.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/time.h"
#include "errcodes/error.h"
#include "industry/record.h"
#include "llm/catalogue.h"
#include "plugin/errors.h"
#include "plugin/registry.h"
#include "store/column_semantics.h"
#include "store/dictionary_pages.h"
#include "store/saved_views.h"
#include "store/sources.h"
#include "store/store.h"

namespace ks::api {
namespace {

// The time limit for trying a measure's expression; opening the source comes before it and does
// not count towards it.
constexpr absl::Duration kTrialTime = absl::Seconds(10);

// False when nobody is signed in, so callers need no check of their own.
bool IsAdmin(const Call& call) { return call.user && call.user->role == "admin"; }

// The source's last-tested catalogue; "KS3-3004" when it was never tested.
plugin::Catalog CatalogOf(store::Store& store, int64_t source_id) {
  store::SourceSnapshot stored;
  try {
    stored = store::FindSnapshot(store, source_id);
  } catch (const NotFound&) {
    // Only a missing snapshot gets this code. A stored snapshot that does not parse throws a
    // different error, which DictSources catches for each source.
    throw ks::Fail("KS3-3004",
                   "test the source first: its tables are found by the connection test");
  }
  plugin::Catalog catalog =
      plugin::SnapshotFromJson(nlohmann::json::parse(stored.snapshot)).catalog;
  std::vector<store::SavedView> views;
  try {
    // Only published views are added, so a view still in draft cannot be described in the
    // dictionary.
    views = store::SavedViews(store, source_id, /*published_only=*/true);
  } catch (const std::exception&) {
    // The page still shows the tables without the views.
  }
  // Each view joins the catalogue as one more table. Columns of a view can therefore take drafts,
  // and a measure can name a view as its table, with no special case in the handlers.
  for (const store::SavedView& view : views) {
    plugin::Table table;
    table.name = view.ref;
    table.label = view.name + " (saved view)";
    table.kind = "saved_view";
    table.comment = view.description;
    // A view has no estimate of its rows; the -1 reaches the page unchanged as "rows".
    table.row_estimate = -1;
    for (const store::ViewColumn& column : view.columns) {
      table.columns.push_back(
          {.name = column.name, .db_type = column.db_type, .kind = column.kind});
    }
    catalog.tables.push_back(std::move(table));
  }
  return catalog;
}

// The pointer leads into the given catalogue, so it is valid only as long as that object. A caller
// that passes a temporary may compare the result with null in the same expression but must not
// keep it.
const plugin::Table* TableIn(const plugin::Catalog& catalog, std::string_view ref) {
  for (const plugin::Table& table : catalog.tables) {
    if (plugin::Ref(table) == ref) return &table;
  }
  return nullptr;
}

// A column's published fields in the page's form; none when nothing was ever published.
nlohmann::ordered_json PublishedFields(const store::DictRow& row) {
  const store::DictEntry& e = row.entry;
  // A row can exist for its draft alone. It then gives JSON null, so the page can tell "never
  // published" from "published with empty fields". A personal mark, a chat name or a meaning is
  // enough to count as published even without a publishing time.
  if (!row.published_at && e.chat_name.empty() && e.meaning.empty() && !e.personal) return nullptr;
  return {{"chat_name", e.chat_name}, {"meaning", e.meaning},
          {"synonyms", e.synonyms},   {"shown_in_chat", e.shown_in_chat},
          {"personal", e.personal},   {"role", e.role},
          {"is_main", e.is_main},     {"format", e.format},
          {"currency", e.currency},   {"suggested", row.suggested},
          {"guessed", e.guessed}};
}

bool HasMeaning(const nlohmann::ordered_json& column) {
  // A draft takes the place of the published fields as a whole: with "Net price" published and a
  // draft whose meaning is empty, the column counts as having none. Both keys must be present,
  // since reading a missing key of a constant JSON object is undefined; TablesOf sets both to null
  // beforehand.
  const nlohmann::ordered_json& fields =
      column["draft"].is_object() ? column["draft"] : column["published"];
  if (!fields.is_object()) return false;
  const auto meaning = fields.find("meaning");
  return meaning != fields.end() && meaning->is_string() &&
         !absl::StripAsciiWhitespace(meaning->get<std::string>()).empty();
}

// The quoted form of a table reference: each dotted part in double quotes, quotes inside doubled.
std::string QuoteRef(std::string_view ref) {
  // The reference is split at each dot and the parts are quoted one by one: sales.orders becomes
  // "sales"."orders", not a single name with a dot inside.
  std::vector<std::string> parts;
  for (absl::string_view part : absl::StrSplit(absl::string_view(ref.data(), ref.size()), '.')) {
    parts.push_back(app::QuoteIdentifier(std::string_view(part.data(), part.size()), "\"", "\""));
  }
  return absl::StrJoin(parts, ".");
}

// The tables of a source's catalogue with each column's published meaning, draft and
// semantic, and the counts of columns and of columns without a meaning.
struct DictTables {
  nlohmann::ordered_json tables = nlohmann::ordered_json::array();
  int64_t columns = 0;
  // Counts columns by what the editor would see, draft before published, so saving a draft with a
  // meaning already lowers it.
  int64_t no_meaning = 0;
};

// Joins three stores of facts by table and column: the catalogue decides which columns appear and
// in which order, while dictionary rows and semantics only add to them. A dictionary row whose
// column has left the catalogue is therefore neither shown nor counted. Throws KS3-3004 for a
// source that was never tested.
DictTables TablesOf(store::Store& store, int64_t source_id) {
  const plugin::Catalog catalog = CatalogOf(store, source_id);
  std::map<std::pair<std::string, std::string>, store::DictRow> rows;
  for (store::DictRow& row : store::DictRows(store, source_id)) {
    // The key is a pair of copies made before emplace moves the row, so the moved-from strings are
    // not read.
    rows.emplace(std::pair(row.entry.table_ref, row.entry.column), std::move(row));
  }
  std::unordered_map<std::string, store::ColumnSemantic> semantics;
  try {
    semantics = store::ColumnSemantics(store, source_id);
  } catch (const std::exception&) {
    // Best effort: the page still shows every column, only without its semantic.
  }

  DictTables out;
  for (const plugin::Table& table : catalog.tables) {
    const std::string ref = plugin::Ref(table);
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const plugin::Column& column : table.columns) {
      // Every key the page relies on gets a value here; the lookups below replace it only when
      // they find something.
      nlohmann::ordered_json entry = {{"name", column.name},
                                      {"db_type", column.db_type},
                                      {"kind", column.kind},
                                      {"personal", column.personal},
                                      {"default_chat_name", ChatName(column.name)},
                                      {"published", nullptr},
                                      {"draft", nullptr},
                                      {"semantic", ""},
                                      {"semantic_guessed", false}};
      if (auto it = semantics.find(store::SemanticKey(ref, column.name)); it != semantics.end()) {
        entry["semantic"] = it->second.semantic;
        entry["semantic_guessed"] = it->second.guessed;
      }
      if (auto it = rows.find({ref, column.name}); it != rows.end()) {
        const store::DictRow& row = it->second;
        entry["published"] = PublishedFields(row);
        // The published mark can only add to the catalogue's own: a column that the catalogue
        // holds personal stays so when the published fields say otherwise.
        if (entry["published"].is_object() && row.entry.personal) entry["personal"] = true;
        entry["draft"] = row.draft;
        // The author and time of a draft are left out when unknown, unlike "draft" itself, which
        // is present in each column.
        if (!row.draft_by.empty()) entry["draft_by"] = row.draft_by;
        if (row.draft_at) entry["draft_at"] = FormatRFC3339Nano(*row.draft_at);
      }
      ++out.columns;
      // Has to follow the two lookups above, because it judges the published and draft values just
      // filled in.
      if (!HasMeaning(entry)) ++out.no_meaning;
      list.push_back(std::move(entry));
    }
    out.tables.push_back({{"ref", ref},
                          {"label", table.label.empty() ? ref : table.label},
                          {"rows", table.row_estimate},
                          {"columns", std::move(list)}});
  }
  return out;
}

}  // namespace

// Makes a readable name from a column's: "order_ID.total" becomes "Order id total". Underscores,
// dots and runs of white space each end up as one space, and capitals inside the name are lost.
std::string ChatName(std::string_view column) {
  std::string spaced(column);
  for (char& c : spaced) {
    if (c == '_' || c == '.') c = ' ';
  }
  const std::string joined =
      absl::StrJoin(absl::StrSplit(spaced, absl::ByAnyChar(" \t\n\r\f\v"), absl::SkipEmpty()), " ");
  // A name made up only of separators, such as "__", would leave nothing, so it is returned as it
  // stands.
  if (joined.empty()) return std::string(column);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(joined);
  // The root locale makes the outcome independent of the machine's language; under Turkish rules,
  // for example, "I" would not turn into "i".
  text.toLower(icu::Locale::getRoot());
  // Moves by one code point, not one UTF-16 unit, so a first letter outside the basic plane is not
  // cut in half. Upper-casing may lengthen the head, which is why it is done on a copy while the
  // rest is still taken at the old index.
  const int32_t first = text.moveIndex32(0, 1);
  icu::UnicodeString head(text, 0, first);
  head.toUpper(icu::Locale::getRoot());
  std::string out;
  head.append(text, first, text.length() - first).toUTF8String(out);
  return out;
}

// Builds the reply that the change handlers also send, read afresh from the store so that it
// includes what they just saved. Visibility is checked before anything is read. The source must
// have been tested, since TablesOf throws otherwise.
nlohmann::ordered_json Server::DictPage(const Call& call, int64_t source_id) {
  store::Store& store = *app().store;
  const store::Source source = VisibleSource(call, source_id);
  DictTables tables = TablesOf(store, source_id);

  nlohmann::ordered_json rules = nlohmann::ordered_json::array();
  for (const store::RuleRow& rule : store::RuleRows(store, source_id))
    rules.push_back(store::ToJson(rule));
  nlohmann::ordered_json measures = nlohmann::ordered_json::array();
  for (const store::MeasureRow& measure : store::MeasureRows(store, source_id))
    measures.push_back(store::ToJson(measure));

  nlohmann::ordered_json pack_measures = nlohmann::ordered_json::array();
  std::string pack;
  if (std::optional<industry::Record> record = industry::ParseRecord(
          store.Setting("industry.source." + std::to_string(source_id), ""))) {
    // The pack's name is shown in whatever state the record is, but its measures are listed only
    // once it is "applied". No record leaves both empty.
    pack = record->pack;
    if (record->state == "applied") {
      for (const industry::Added& added : record->measures) pack_measures.push_back(added.id);
    }
  }

  const store::DraftCounts drafts = store::CountDrafts(store, source_id);
  // Null for a plugin that is not registered; the page then shows an empty kind instead of
  // failing. The model provider below is treated in the same way.
  const plugin::Plugin* kind = plugin::Get(source.plugin);
  const llm::ProviderInfo* provider = llm::Info(store.Setting("model.provider", "ollama"));
  return {{"source",
           {{"id", source.id},
            {"name", source.name},
            {"plugin", source.plugin},
            {"kind", kind ? kind->Describe().kind : ""}}},
          {"tables", std::move(tables.tables)},
          {"rules", std::move(rules)},
          {"measures", std::move(measures)},
          {"pack_measures", std::move(pack_measures)},
          {"pack", pack},
          {"counts",
           {{"columns", tables.columns},
            {"no_meaning", tables.no_meaning},
            {"draft_columns", drafts.columns},
            {"draft_rules", drafts.rules},
            {"draft_measures", drafts.measures}}},
          {"can_publish", IsAdmin(call)},
          {"model",
           {{"provider", provider ? provider->label : ""},
            {"cloud", provider ? provider->cloud : false}}}};
}

void Server::DictSource(Call& call) { WriteJson(call, 200, DictPage(call, PathId(call, "id"))); }

// Takes no Call and so makes no check of who may see the source; whoever calls it has to settle
// that first.
nlohmann::ordered_json Server::DictTablesJson(int64_t source_id) {
  return TablesOf(*app().store, source_id).tables;
}

void Server::DictSources(Call& call) {
  store::Store& store = *app().store;
  const std::vector<store::Source> all = store::Sources(store);
  std::map<int64_t, store::SourceSnapshot> snapshots;
  try {
    snapshots = store::Snapshots(store);
  } catch (const std::exception&) {
    // Best effort: the list still names every source, each shown as not yet tested.
  }
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  // Filters the full list by the person; without a signed-in user the filter gets a null pointer.
  for (const store::Source& source :
       access::VisibleSources(call.user ? &*call.user : nullptr, all)) {
    // Also false for every source when the snapshot read failed above, in which case the
    // catalogues are not read at all.
    const bool tested = snapshots.contains(source.id);
    nlohmann::ordered_json entry = {{"id", source.id},
                                    {"name", source.name},
                                    {"plugin", source.plugin},
                                    {"status", source.status},
                                    {"tested", tested}};
    if (const plugin::Plugin* kind = plugin::Get(source.plugin))
      entry["kind"] = kind->Describe().kind;
    if (tested) {
      try {
        // Both figures are set only after TablesOf has returned, so an entry carries either both
        // or neither. A missing figure thus means "not known", not zero.
        const DictTables tables = TablesOf(store, source.id);
        entry["columns"] = tables.columns;
        entry["no_meaning"] = tables.no_meaning;
      } catch (const std::exception&) {
        // Best effort: one source whose catalogue does not read must not hide the others.
      }
    }
    const store::DraftCounts drafts = store::CountDrafts(store, source.id);
    // One sum over the three kinds; it is read for untested sources too, as rules and measures
    // need no catalogue.
    entry["drafts"] = drafts.columns + drafts.rules + drafts.measures;
    list.push_back(std::move(entry));
  }
  WriteJson(call, 200, {{"sources", std::move(list)}});
}

void Server::DictSaveColumn(Call& call) {
  const int64_t id = PathId(call, "id");
  // Comes before the body is decoded, so a source outside the person's view is answered without a
  // word about its columns.
  VisibleSource(call, id);
  const nlohmann::json body = Decode(call, {"table", "column", "fields"});
  const std::string table = TextField(body, "table");
  const std::string column = TextField(body, "column");
  const plugin::Catalog catalog = CatalogOf(*app().store, id);
  const plugin::Table* found = TableIn(catalog, table);
  // The pair must exist in the last-tested catalogue or among the published views; a draft for an
  // unknown column would have no place on the page.
  const bool known =
      found != nullptr && std::any_of(found->columns.begin(), found->columns.end(),
                                      [&](const plugin::Column& c) { return c.name == column; });
  if (!known) {
    throw ks::Fail("KS3-5002", StrCat("no column ", column, " in ", table))
        .WithExtra("field", "column");
  }
  // An absent "fields" becomes an empty object and is accepted, whereas an explicit null is
  // returned as null and fails the test below.
  nlohmann::json fields = body.value("fields", nlohmann::json::object());
  if (!fields.is_object()) throw BadBody("fields must be an object");
  // Overwrites whatever the browser sent under this key, so a suggestion that a person saves no
  // longer counts as one.
  fields["suggested"] = false;  // a person wrote them
  try {
    // The store refuses unsuitable field values with InvalidArgument, whose text is passed on to
    // the person. A user id of 0 stands for nobody signed in.
    store::SaveDictDraft(*app().store, id, table, column, call.user ? call.user->id : 0, fields);
  } catch (const InvalidArgument& e) {
    throw ks::Fail("KS3-5002", e.what());
  }
  Audit(call, "dictionary.draft", StrCat(table, ".", column),
        {{"source_id", id},
         {"chat_name", fields.value("chat_name", "")},
         {"shown_in_chat", fields.value("shown_in_chat", true)},
         {"personal", fields.value("personal", false)}});
  WriteJson(call, 200, DictPage(call, id));
}

void Server::DictPublish(Call& call) {
  const int64_t id = PathId(call, "id");
  const store::Source source = VisibleSource(call, id);
  const int64_t user_id = call.user ? call.user->id : 0;
  // Counts what belongs to this source; rules for every source are published by the next call and
  // counted apart, because they also concern the other sources' briefs.
  const store::DraftCounts published = store::PublishSource(*app().store, id, user_id);
  const int64_t global = store::PublishGlobalRules(*app().store, user_id);
  AppObject().sources().Forget(id);
  app::BriefScheduler& briefs = AppObject().briefs();
  if (published.columns + published.rules + published.measures > 0) {
    briefs.Changed(call.context, id, "dictionary_published");
  }
  if (global > 0) {
    // A rule of every source can change every source's figures.
    std::vector<store::Source> others;
    try {
      others = store::Sources(*app().store);
    } catch (const std::exception&) {
      // Best effort: the publish is stored; the other sources' briefs refresh on their next change.
    }
    for (const store::Source& other : others) {
      if (other.id != id) briefs.Changed(call.context, other.id, "dictionary_published");
    }
  }
  // Rules of both scopes are added up in the entry: 2 of this source and 1 for every source are
  // recorded as 3.
  Audit(call, "dictionary.publish", source.name,
        {{"columns", published.columns},
         {"rules", published.rules + global},
         {"measures", published.measures}});
  WriteJson(call, 200, DictPage(call, id));
}

void Server::DictDiscard(Call& call) {
  const int64_t id = PathId(call, "id");
  const store::Source source = VisibleSource(call, id);
  // The source is checked first, and the number returned is recorded as columns.
  const int64_t removed = store::DiscardDictDrafts(*app().store, id);
  Audit(call, "dictionary.discard", source.name, {{"columns", removed}});
  WriteJson(call, 200, DictPage(call, id));
}

// Saves a new rule or changes a stored one, always as a draft step of the dictionary. Everything
// about the form is checked before the store is asked about an existing rule, and the permission
// checks end before the save.
void Server::DictSaveRule(Call& call) {
  const int64_t id = PathId(call, "id");
  VisibleSource(call, id);
  const nlohmann::json body = Decode(call, {"id", "sentence", "machine", "all_sources"});
  store::Rule rule;
  rule.id = IntField(body, "id");
  rule.sentence = TextField(body, "sentence");
  if (absl::StripAsciiWhitespace(rule.sentence).empty()) {
    throw ks::Fail("KS3-5002", "write the rule as a sentence").WithExtra("field", "sentence");
  }
  // A rule without a machine form is stored with an empty object, so the column always holds JSON
  // text.
  rule.machine = "{}";
  if (auto machine = body.find("machine"); machine != body.end() && !machine->is_null()) {
    // The form may arrive as an object or as its JSON text.
    nlohmann::json form = *machine;
    if (form.is_string()) {
      const std::string text = form.get<std::string>();
      try {
        // Empty text gives an empty object. The text "null" parses to null and is turned into an
        // empty object further down, while "[1]" parses but fails the object test.
        form = text.empty() ? nlohmann::json::object() : DecodeText(text);
      } catch (const Error&) {
        throw ks::Fail("KS3-5002", "machine must be a JSON object");
      }
      if (form.is_null()) form = nlohmann::json::object();
    }
    if (!form.is_object()) throw ks::Fail("KS3-5002", "machine must be a JSON object");
    // An empty object needs no kind: the rule is then a sentence alone. Any other object must name
    // one of the four kinds; a kind that is not text is treated as an empty name and refused.
    if (!form.empty()) {
      const auto kind = form.find("kind");
      const std::string name =
          kind != form.end() && kind->is_string() ? kind->get<std::string>() : "";
      if (name != "word" && name != "default_filter" && name != "default_period" &&
          name != "date_column") {
        throw ks::Fail("KS3-5002", StrCat("unknown kind of rule ", name))
            .WithExtra("field", "machine");
      }
    }
    rule.machine = form.dump();
  }
  rule.source_id = id;
  // The source id 0 marks a rule for every source, which is why asking for it needs an
  // administrator.
  if (BoolField(body, "all_sources")) {
    if (!IsAdmin(call))
      throw ks::Fail("KS3-1003", "only an administrator writes rules for every source");
    rule.source_id = 0;
  }
  // An id of 0 means a new rule. For a stored one its present scope is checked as well as the
  // requested one: without this, a person could leave out "all_sources" and pull a rule for every
  // source into their own. A rule of another source is answered as if it did not exist.
  if (rule.id != 0) {
    const std::optional<store::RuleRow> stored = store::RuleRowById(*app().store, rule.id);
    if (!stored || (stored->rule.source_id != 0 && stored->rule.source_id != id))
      throw ks::Fail("KS3-5004", "no such rule");
    // The test above looked at the scope asked for, this one at the scope the rule has now.
    if (stored->rule.source_id == 0 && !IsAdmin(call))
      throw ks::Fail("KS3-1003", "only an administrator changes rules for every source");
  }
  int64_t saved = 0;
  try {
    saved = store::SaveRuleRow(*app().store, call.user ? call.user->id : 0, rule);
  } catch (const NotFound& e) {
    // The rule was removed since it was checked above.
    throw ks::Fail("KS3-5002", e.what());
  }
  // The source id is the one the rule was saved under, so 0 in the trail shows a rule for every
  // source.
  Audit(call, "dictionary.rule_draft", rule.sentence,
        {{"source_id", rule.source_id}, {"rule_id", saved}});
  WriteJson(call, 200, DictPage(call, id));
}

void Server::DictRetireRule(Call& call) {
  const int64_t rule_id = PathId(call, "rule");
  const int64_t id = PathId(call, "id");
  // The source is checked before anything changes: a rule for every source is never retired
  // through an id that names no source.
  VisibleSource(call, id);
  const std::optional<store::RuleRow> stored = store::RuleRowById(*app().store, rule_id);
  // A rule passes if it belongs to this source or to every source; one of another source gets the
  // same reply as a missing one.
  if (!stored || (stored->rule.source_id != 0 && stored->rule.source_id != id))
    throw ks::Fail("KS3-5004", "no such rule");
  // Gives the row a new status, and the sentence for the trail comes from the copy read before.
  store::SetRuleStatus(*app().store, rule_id, "retired");
  Audit(call, "dictionary.rule_retire", stored->rule.sentence, {{"rule_id", rule_id}});
  WriteJson(call, 200, DictPage(call, id));
}

// Runs the expression once against the real data. Returns the text for the person and the text for
// the audit trail; both are empty when the trial worked, so a caller must test for that and not
// for an exception.
std::pair<std::string, std::string> Server::TryMeasure(const Call& call, int64_t source_id,
                                                       std::string_view table_ref,
                                                       std::string_view expression) {
  app::App& application = AppObject();
  app::OpenedSource opened;
  try {
    opened = application.sources().Open(call.context, source_id);
  } catch (const std::exception& e) {
    // The trial's answer: a source that does not open fails it with the source's own reason.
    return {e.what(), e.what()};
  }
  // The expression runs only through the source's own query path (the files gate), which
  // refuses anything beyond one read of this source's tables.
  const std::string sql =
      absl::StrFormat("SELECT %s AS value FROM %s", expression, QuoteRef(table_ref));
  // Made only after the source is open, so a slow opening does not eat into the time for the
  // query.
  const Context trial = call.context.WithTimeout(kTrialTime);
  try {
    // One row is enough, as only success or failure matters and the value is discarded. call.user
    // is dereferenced here without a test, so this must run for a signed-in person.
    app::RunQuery(application, trial, &*call.user, SessionKeyOf(call), opened, sql, 1);
    return {};
  } catch (const std::exception& e) {
    // The trial's answer: any failure of the expression is what the person is shown.
    if (const auto* refused = As<plugin::Refused>(e)) return {refused->reason(), refused->reason()};
    const std::string audit = answer::ScrubDbErrorNames(e.what(), sql, std::nullopt);
    // Database errors can name things of the source. An administrator sees the full text, others a
    // fixed hint, and the trail gets the scrubbed form.
    return {IsAdmin(call) ? std::string(e.what()) : "check the column names and types", audit};
  }
}

void Server::DictSaveMeasure(Call& call) {
  const int64_t id = PathId(call, "id");
  const store::Source source = VisibleSource(call, id);
  // The body may also carry source_id, status and published_at, but they are not read: the source
  // comes from the path, and a caller cannot publish a measure by sending a status.
  const nlohmann::json body =
      Decode(call, {"id", "name", "expression", "table_ref", "description", "format", "currency",
                    "synonyms", "source_id", "status", "published_at"});
  store::Measure measure;
  measure.id = IntField(body, "id");
  measure.source_id = id;
  measure.name = TextField(body, "name");
  measure.expression = TextField(body, "expression");
  measure.table_ref = TextField(body, "table_ref");
  measure.description = TextField(body, "description");
  measure.format = TextField(body, "format");
  measure.currency = TextField(body, "currency");
  // Absent or null leaves the list empty; one entry that is not text refuses the whole request.
  if (auto synonyms = body.find("synonyms"); synonyms != body.end() && !synonyms->is_null()) {
    if (!synonyms->is_array()) throw BadBody("synonyms must be a list of texts");
    for (const nlohmann::json& word : *synonyms) {
      if (!word.is_string()) throw BadBody("synonyms must be a list of texts");
      measure.synonyms.push_back(word.get<std::string>());
    }
  }
  // A measure may be saved without a table, in which case neither this check nor the trial below
  // applies. The catalogue is a temporary that lives until the comparison is done.
  if (!measure.table_ref.empty() &&
      TableIn(CatalogOf(*app().store, id), measure.table_ref) == nullptr) {
    throw ks::Fail("KS3-5002", StrCat("no column  in ", measure.table_ref))
        .WithExtra("field", "column");
  }
  // Only a "files" source is tried out, and only when there is both a table and an expression; for
  // other plugins the expression is stored without having been run.
  if (source.plugin == "files" && !measure.table_ref.empty() &&
      !absl::StripAsciiWhitespace(measure.expression).empty()) {
    const auto [shown, audited] = TryMeasure(call, id, measure.table_ref, measure.expression);
    // Either text marks a failure. Checking both covers an exception whose message for one reader
    // happens to be empty.
    if (!shown.empty() || !audited.empty()) {
      // Recorded before the throw, because a failed trial stops the save and would otherwise leave
      // no trace.
      Audit(call, "dictionary.measure_draft", measure.name,
            {{"source_id", id},
             {"expression", measure.expression},
             {"trial", "failed"},
             {"error", audited}});
      throw ks::Fail("KS3-5002", StrCat("the expression does not work on this data: ", shown))
          .WithExtra("field", "expression");
    }
  }
  int64_t saved = 0;
  try {
    // Nothing has been written up to here, so each refusal above leaves the stored measure as it
    // was. A taken name is tied to the "name" field so that the form can point at it.
    saved = store::SaveMeasureRow(*app().store, call.user ? call.user->id : 0, measure);
  } catch (const AlreadyExists&) {
    throw ks::Fail("KS3-5002", "a measure with that name already exists")
        .WithExtra("field", "name");
  } catch (const InvalidArgument& e) {
    throw ks::Fail("KS3-5002", e.what());
  } catch (const NotFound& e) {
    // The measure was removed since the page was shown.
    throw ks::Fail("KS3-5002", e.what());
  }
  Audit(call, "dictionary.measure_draft", measure.name,
        {{"source_id", id}, {"measure_id", saved}, {"expression", measure.expression}});
  WriteJson(call, 200, DictPage(call, id));
}

void Server::DictDeleteMeasure(Call& call) {
  const int64_t id = PathId(call, "id");
  const int64_t measure_id = PathId(call, "measure");
  VisibleSource(call, id);
  // Looks only through this source's measures. Anyone who can see the source may delete a draft; a
  // published one needs an administrator.
  for (const store::MeasureRow& row : store::MeasureRows(*app().store, id)) {
    if (row.measure.id == measure_id && row.measure.status == "published" && !IsAdmin(call))
      throw ks::Fail("KS3-1003", "only an administrator removes a published measure");
  }
  // The source id goes along with the measure's, so an id that the loop did not find here is still
  // looked for under this source alone.
  store::DeleteMeasureRow(*app().store, id, measure_id);
  Audit(call, "dictionary.measure_delete", std::to_string(measure_id), {{"source_id", id}});
  WriteJson(call, 200, DictPage(call, id));
}

}  // namespace ks::api

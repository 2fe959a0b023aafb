/*
 * Matches industry packs to a source's catalogue, applies one, and can later undo, decline, pause
 * or resume it. ApplyLocked first works out a Plan in memory, table by table, trying each measure
 * on the data; WritePlan then stores the result in one transaction together with the record. That
 * record, kept in the settings, is what the other operations work from: Undo and SetEnabled touch
 * just the measures and columns it lists, and its presence stops AutoApply. Methods that write a
 * record hold the source's mutex from SourceLock while they read, decide and commit.
 */
#include "industry/service.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/time/clock.h>

#include <algorithm>
#include <set>

#include "base/ascii.h"
#include "base/errors.h"
#include "base/strings.h"
#include "base/time.h"
#include "errcodes/error.h"
#include "packs/packs.h"

namespace ks::industry {
namespace {

constexpr std::string_view kQueryLabel = "industry-pack";
constexpr std::string_view kApplied = "applied";
constexpr std::string_view kReasonNameTaken =
    "a measure of that name is already here: yours is kept";
constexpr std::string_view kReasonRepeatedKey =
    "a figure at a date, and the same one appears on more than one row";

// Lower-cased, so "sales.Orders" with "Amount" and "SALES.orders" with "amount" share the key
// "sales.orders|amount". The table part has to be in the form TableRef gives, or lookups miss the
// entry.
std::string DictKey(std::string_view table, std::string_view column) {
  return AsciiLower(StrCat(table, "|", column));
}

std::string TableRef(const CatalogTable& table) {
  return table.schema.empty() ? table.name : StrCat(table.schema, ".", table.name);
}

// Schema and name are quoted one by one; quoting the joined "sales.Orders" would make a single
// identifier with a dot in it.
std::string QuotedTable(const OpenSource& source, const CatalogTable& table) {
  if (table.schema.empty()) return source.Ident(table.name);
  return StrCat(source.Ident(table.schema), ".", source.Ident(table.name));
}

std::string ActorName(const std::optional<User>& user) { return user ? user->user_name : "system"; }

std::string Now() { return FormatRFC3339Nano(absl::Now()); }

Record NewRecord(std::string_view pack_id, std::string_view state, std::string_view by) {
  Record record;
  record.pack = pack_id;
  record.state = state;
  record.by = by;
  record.at = Now();
  return record;
}

size_t LargestMatch(const std::vector<packs::Match>& matches) {
  size_t largest = 0;
  for (const packs::Match& m : matches) largest = std::max(largest, m.roles.size());
  return largest;
}

// Whether the table's key column is unique; none when the key test failed or there is no key.
std::optional<bool> KeyIsUnique(OpenSource& source, const User& runner,
                                const std::string& quoted_table, const std::string& key_column) {
  const std::string sql = absl::StrFormat("SELECT COUNT(*), COUNT(DISTINCT %s) FROM %s",
                                          source.Ident(key_column), quoted_table);
  try {
    const auto rows = source.RunQuery(sql, kQueryLabel, 1, runner);
    // The counts are compared as text. COUNT(DISTINCT) leaves nulls out, so 1200 rows with one
    // null key and otherwise distinct keys give 1200 against 1199, not unique; an empty table
    // gives 0 and 0, unique.
    return rows.size() == 1 && rows[0].size() == 2 && rows[0][0] == rows[0][1];
  } catch (const std::exception&) {
    // A source that cannot count its key is treated as one whose key may repeat.
    return std::nullopt;
  }
}

std::string CurrencyOf(const std::map<std::string, DictEntry>& dictionary, const std::string& table,
                       const packs::Match& match, const packs::PackMeasure& measure) {
  // The first needed role, in the measure's own order, whose column has a currency in the
  // dictionary decides; later ones are not compared with it. The result is empty when none has
  // one.
  for (const std::string& need : measure.needs) {
    const auto column = match.roles.find(need);
    if (column == match.roles.end()) continue;
    const auto entry = dictionary.find(DictKey(table, column->second));
    if (entry != dictionary.end() && !entry->second.currency.empty()) return entry->second.currency;
  }
  return {};
}

// A dictionary entry the pack changes, with what it changed.
struct Change {
  DictEntry entry;
  Marked marked;
};

// What applying a pack to one source writes, worked out table by table before anything is
// stored.
struct Plan {
  // Tables and skipped measures are noted while planning; the lists of measures and columns stay
  // empty until WritePlan, since a measure has no id before it is stored.
  Record record;
  std::set<std::string> taken_names;            // lower-cased names of the source's measures
  std::map<std::string, DictEntry> dictionary;  // by DictKey, with the pack's changes so far
  std::vector<NewMeasure> candidates;           // ran on the data, wait to be stored
  std::vector<Change> changes;
};

// What every table of one application shares.
struct PlanInputs {
  // These are references, so the pack, the open source and both users must outlive the planning.
  // `user` is none when the system applies the pack, while `runner` is a real user in either case.
  const packs::Industry& pack;
  OpenSource& source;
  const User& runner;  // on whose behalf the pack's queries run
  const std::optional<User>& user;
};

std::set<std::string> TakenNames(Backend& backend, int64_t source_id) {
  std::set<std::string> names;
  for (const MeasureRow& row : backend.Measures(source_id)) names.insert(AsciiLower(row.name));
  return names;
}

std::map<std::string, DictEntry> DictionaryByKey(Backend& backend, int64_t source_id) {
  std::map<std::string, DictEntry> dictionary;
  for (DictEntry& entry : backend.Dictionary(source_id)) {
    std::string key = DictKey(entry.table, entry.column);
    dictionary.insert_or_assign(std::move(key), std::move(entry));
  }
  return dictionary;
}

// The table's note: its matched roles and whether its key appears once per row.
TableNote NoteOn(const PlanInputs& in, const std::string& table_ref,
                 const std::string& quoted_table, const packs::Match& match) {
  TableNote note;
  note.table = table_ref;
  note.roles = match.roles;
  // With no key column, or when the key test fails, `once` stays false and the note empty:
  // uniqueness has to be shown before PlanMeasures offers figures at a date.
  const packs::KeyColumn key = packs::Key(match, in.pack);
  if (key.role == nullptr) return note;
  if (const std::optional<bool> unique =
          KeyIsUnique(in.source, in.runner, quoted_table, key.column)) {
    note.once = *unique;
    if (!*unique) {
      note.note = StrCat(
          "the same ", AsciiLower(key.role->label),
          " appears on more than one row (one row per month, perhaps): figures at a date are "
          "not added, so that nothing is ever counted twice");
    }
  }
  return note;
}

// Tries each of the pack's measures that the table can fill on the data; the ones that run
// become candidates, the others are noted as skipped with the reason.
void PlanMeasures(const PlanInputs& in, const std::string& table_ref,
                  const std::string& quoted_table, const packs::Match& match, const TableNote& note,
                  Plan& plan) {
  for (const packs::PackMeasure& measure : in.pack.measures) {
    const std::optional<std::string> formula = packs::Fill(
        match, measure, [&](std::string_view column) { return in.source.Ident(column); });
    if (!formula) continue;
    const std::string name = packs::Name(measure);
    // Also catches a measure that an earlier table of this catalogue already supplied, so the
    // first table in catalogue order keeps it.
    if (plan.taken_names.contains(AsciiLower(name))) {
      plan.record.skipped.push_back({name, table_ref, std::string(kReasonNameTaken)});
      continue;
    }
    // Adding such figures over repeated keys would inflate them: an account with a balance of 100
    // on each of three monthly rows would come to 300.
    if ((measure.at == "date" || measure.once) && !note.once) {
      plan.record.skipped.push_back({name, table_ref, std::string(kReasonRepeatedKey)});
      continue;
    }
    try {
      in.source.RunQuery(absl::StrFormat("SELECT %s AS value FROM %s", *formula, quoted_table),
                         kQueryLabel, 1, in.runner);
    } catch (const std::exception& e) {
      // The query path's text is written for people; a measure that does not run is skipped.
      plan.record.skipped.push_back(
          {name, table_ref, StrCat("it does not run on this data: ", e.what())});
      continue;
    }
    // Taken only after the trial query succeeded, so a measure that fails on this table can still
    // come from a later one.
    plan.taken_names.insert(AsciiLower(name));
    NewMeasure added;
    added.name = name;
    added.expression = *formula;
    added.table = table_ref;
    added.description = absl::StrFormat("%s as the %s pack defines it: %s.", name, in.pack.title,
                                        measure.definition);
    added.format = measure.format;
    if (measure.format == "money")
      added.currency = CurrencyOf(plan.dictionary, table_ref, match, measure);
    added.synonyms = measure.synonyms;
    added.status = "published";
    if (in.user) added.created_by = in.user->id;
    plan.candidates.push_back(std::move(added));
  }
}

// Fills in the meaning, chat name and personal mark of each matched column where a person left
// them empty, remembering what was there so that an undo can put it back.
void PlanColumns(const packs::Industry& pack, const std::string& table_ref,
                 const packs::Match& match, Plan& plan) {
  for (const packs::Role& role : pack.roles) {
    const auto column = match.roles.find(role.id);
    if (column == match.roles.end()) continue;
    const std::string key = DictKey(table_ref, column->second);
    const auto found = plan.dictionary.find(key);
    const bool created = found == plan.dictionary.end();
    DictEntry entry;
    if (created) {
      entry.table = table_ref;
      entry.column = column->second;
    } else {
      entry = found->second;
    }
    Marked marked;
    marked.table = table_ref;
    marked.column = column->second;
    marked.role = role.id;
    // Copied before anything is filled in; for a new entry these are empty texts and false, which
    // is what Undo writes back.
    marked.was_meaning = entry.meaning;
    marked.was_personal = entry.personal;
    marked.was_chat_name = entry.chat_name;
    marked.created = created;
    bool changed = false;
    // Texts are filled only where empty, and the personal mark is only ever turned on. With
    // meaning "Net price" present, no chat name and a role that is not personal, just the chat
    // name can change, and meaning and was_meaning both hold "Net price".
    if (entry.meaning.empty() && !role.meaning.empty())
      entry.meaning = role.meaning, changed = true;
    if (entry.chat_name.empty() && !role.label.empty())
      entry.chat_name = role.label, changed = true;
    if (role.personal && !entry.personal) entry.personal = true, changed = true;
    if (!changed) continue;
    // All three final values are kept, changed or not, since Undo compares each with the
    // dictionary to tell whether a person has edited the entry.
    marked.meaning = entry.meaning;
    marked.personal = entry.personal;
    marked.chat_name = entry.chat_name;
    // The dictionary takes its copy before the entry is moved into the change, so a later role
    // that meets the same column sees what was filled in.
    plan.dictionary.insert_or_assign(key, entry);
    plan.changes.push_back({std::move(entry), std::move(marked)});
  }
}

// Plans one table of the catalogue; a table that matches too little of the pack is left alone.
void PlanTable(const PlanInputs& in, const CatalogTable& table, Plan& plan) {
  const std::string table_ref = TableRef(table);
  const packs::Match match = packs::MatchTable(in.pack, table_ref, table.columns);
  // An unclear match needs suggest_match roles and at least one: at suggest_match 3 a match of two
  // roles is passed over, and at 0 one role is still required.
  if (!packs::Clear(match, in.pack) &&
      match.roles.size() < static_cast<size_t>(std::max(in.pack.suggest_match, 1))) {
    return;
  }
  const std::string quoted_table = QuotedTable(in.source, table);
  const TableNote note = NoteOn(in, table_ref, quoted_table, match);
  plan.record.tables.push_back(note);
  PlanMeasures(in, table_ref, quoted_table, match, note, plan);
  PlanColumns(in.pack, table_ref, match, plan);
}

// Writes the planned measures and dictionary entries in `tx`. A measure whose name was taken
// meanwhile is skipped with the store's reason; any other failure propagates, and the
// uncommitted transaction takes every earlier write with it.
void WritePlan(Transaction& tx, int64_t source_id, Plan& plan) {
  for (const NewMeasure& candidate : plan.candidates) {
    try {
      const int64_t id = tx.PutMeasure(source_id, candidate);
      plan.record.measures.push_back({id, candidate.name, candidate.table, candidate.expression});
    } catch (const AlreadyExists& e) {
      plan.record.skipped.push_back({candidate.name, candidate.table, e.what()});
    }
  }
  for (Change& change : plan.changes) {
    tx.PutDictEntry(source_id, change.entry);
    plan.record.columns.push_back(std::move(change.marked));
  }
}

}  // namespace

nlohmann::ordered_json StatusJson(const Status& status) {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  if (status.record) j["record"] = RecordJson(*status.record);
  if (!status.pack.empty()) j["pack"] = status.pack;
  if (!status.title.empty()) j["title"] = status.title;
  j["suggest"] = status.suggest;
  if (!status.roles.empty()) j["roles"] = status.roles;
  return j;
}

nlohmann::ordered_json PackUseJson(const PackUse& use) {
  nlohmann::ordered_json sources = nlohmann::ordered_json::array();
  for (const SourceUse& source : use.sources) {
    nlohmann::ordered_json s = {{"id", source.id}, {"name", source.name}, {"state", source.state}};
    if (source.paused) s["paused"] = true;
    s["measures"] = source.measures;
    sources.push_back(std::move(s));
  }
  return {{"id", use.id},           {"title", use.title},       {"summary", use.summary},
          {"enabled", use.enabled}, {"measures", use.measures}, {"sources", std::move(sources)}};
}

// locks_mu_ is held just for the map lookup, so waiting on one source does not hold up the others.
// Callers keep the shared pointer in a local declared before their lock_guard, so the mutex
// outlives the guard. The mutex is not recursive: a method already holding it must call
// ApplyLocked, not Apply.
std::shared_ptr<std::mutex> Service::SourceLock(int64_t source_id) {
  std::lock_guard lock(locks_mu_);
  auto& source_lock = source_locks_[source_id];
  if (!source_lock) source_lock = std::make_shared<std::mutex>();
  return source_lock;
}

std::optional<Record> Service::Read(int64_t source_id) {
  return ParseRecord(backend_.Setting(RecordKey(source_id)));
}

std::optional<Fit> Service::FitOf(int64_t source_id) { return FitOfLocked(source_id); }

std::optional<Fit> Service::FitOfLocked(int64_t source_id) {
  const std::vector<CatalogTable> catalog = backend_.Catalog(source_id);
  const std::set<std::string> disabled = packs::Disabled(backend_.Setting("packs.disabled"));
  std::optional<Fit> best;
  size_t best_largest = 0;
  for (const packs::Industry* pack : packs::Industries()) {
    if (disabled.contains(pack->id)) continue;
    Fit fit;
    fit.pack = pack;
    for (const CatalogTable& table : catalog) {
      packs::Match match = packs::MatchTable(*pack, TableRef(table), table.columns);
      if (match.roles.empty()) continue;
      fit.clear = fit.clear || packs::Clear(match, *pack);
      fit.matches.push_back(std::move(match));
    }
    const size_t largest = LargestMatch(fit.matches);
    // The test for more than zero keeps a pack whose suggest_match is 0 from being suggested with
    // no matching table.
    fit.suggest = fit.clear || (largest > 0 && largest >= static_cast<size_t>(pack->suggest_match));
    // Packs are ranked by their single best table, not by how many tables match: tables of 5 and 1
    // roles beat three tables of 4. The comparison is strict, so on a tie the earlier pack stays,
    // and a pack that matches nothing is never chosen.
    if (largest > best_largest) {
      best_largest = largest;
      best = std::move(fit);
    }
  }
  return best;
}

Status Service::StatusOf(int64_t source_id) {
  Status status;
  // A readable record settles the answer whatever its state: no fit is computed and no roles are
  // listed.
  if (std::optional<Record> record = Read(source_id)) {
    status.pack = record->pack;
    if (const packs::Industry* pack = packs::FindIndustry(record->pack)) status.title = pack->title;
    status.record = std::move(record);
    return status;
  }
  const std::optional<Fit> fit = FitOf(source_id);
  if (!fit) return status;
  status.pack = fit->pack->id;
  status.title = fit->pack->title;
  status.suggest = fit->suggest;
  const packs::Match* best = nullptr;
  for (const packs::Match& m : fit->matches) {
    if (best == nullptr || m.roles.size() > best->roles.size()) best = &m;
  }
  for (const packs::Role& role : fit->pack->roles) {
    if (best != nullptr && best->roles.contains(role.id)) status.roles.push_back(role.label);
  }
  return status;
}

// The lock spans both the check for a record and the apply, so two calls at once cannot both apply
// a pack. The best fit must be clear; one that is merely worth suggesting is left for a person to
// apply. Failures of ApplyLocked, such as no administrator being found, reach the caller.
std::optional<Record> Service::AutoApply(int64_t source_id) {
  const auto source_lock = SourceLock(source_id);
  std::lock_guard lock(*source_lock);
  if (Read(source_id))
    return std::nullopt;  // applied, undone or declined once: never again by itself
  if (backend_.Setting("packs.auto") == "off") return std::nullopt;
  const std::optional<Fit> fit = FitOfLocked(source_id);
  if (!fit || !fit->clear) return std::nullopt;
  return ApplyLocked(source_id, *fit->pack, std::nullopt);
}

// Unlike AutoApply, this ignores the "packs.auto" setting and an earlier undone or declined
// record, and the fit need not be clear.
Record Service::Apply(int64_t source_id, std::string_view pack_id,
                      const std::optional<User>& user) {
  const packs::Industry* pack = packs::FindIndustry(pack_id);
  if (pack == nullptr) throw Fail("KS3-5004", "no such industry pack");
  if (packs::Disabled(backend_.Setting("packs.disabled")).contains(pack->id)) {
    throw Fail("KS3-5002", StrCat("the ", pack->title,
                                  " pack is switched off: switch it on in Admin → Packs first"));
  }
  const auto source_lock = SourceLock(source_id);
  std::lock_guard lock(*source_lock);
  return ApplyLocked(source_id, *pack, user);
}

Record Service::ApplyLocked(int64_t source_id, const packs::Industry& pack,
                            const std::optional<User>& user) {
  // An applied record is returned as it stands, whichever pack it names, and nothing is written or
  // audited. An undone or declined one does not stop here and is replaced.
  if (std::optional<Record> record = Read(source_id); record && record->state == kApplied)
    return *record;
  // Queries run for the user who asked or, for the system, the first administrator; the record and
  // the audit still name "system" in that case.
  const std::optional<User> runner = user ? user : backend_.FirstAdmin();
  if (!runner) throw Fail("KS3-5002", "no administrator to run the pack's queries for");
  const std::string by = ActorName(user);

  std::unique_ptr<OpenSource> source = backend_.Open(source_id);
  const std::vector<CatalogTable> catalog = backend_.Catalog(source_id);
  Plan plan{.record = NewRecord(pack.id, kApplied, by),
            .taken_names = TakenNames(backend_, source_id),
            .dictionary = DictionaryByKey(backend_, source_id)};
  const PlanInputs inputs{.pack = pack, .source = *source, .runner = *runner, .user = user};
  for (const CatalogTable& table : catalog) PlanTable(inputs, table, plan);

  // Measures, dictionary entries and the record are written together: a failure anywhere leaves
  // none of them behind.
  std::unique_ptr<Transaction> tx = backend_.Begin();
  WritePlan(*tx, source_id, plan);
  // Checked after WritePlan because the store may refuse every candidate by name. Throwing here
  // destroys the uncommitted transaction, which rolls it back.
  if (plan.record.measures.empty() && plan.record.columns.empty()) {
    throw Fail("KS3-5002", StrCat("nothing of the ", pack.title, " pack fits this source"));
  }
  tx->SetSetting(RecordKey(source_id), ToJson(plan.record), by);
  tx->Commit();
  // Done after Commit: forgetting earlier could let another thread reopen the source before the
  // changes are visible.
  backend_.Forget(source_id);
  backend_.Audit(by, "industry.apply", pack.id,
                 {{"source_id", source_id},
                  {"measures", plan.record.measures.size()},
                  {"columns", plan.record.columns.size()},
                  {"skipped", plan.record.skipped.size()}});
  return std::move(plan.record);
}

std::optional<Record> Service::Undo(int64_t source_id, const std::optional<User>& user) {
  const auto source_lock = SourceLock(source_id);
  std::lock_guard lock(*source_lock);
  std::optional<Record> record = Read(source_id);
  if (!record || record->state != kApplied) return record;

  const std::vector<DictEntry> dictionary = backend_.Dictionary(source_id);
  std::unique_ptr<Transaction> tx = backend_.Begin();
  for (const Added& added : record->measures) {
    // The result is ignored: a measure renamed or rewritten since no longer matches and stays.
    // Status is not compared, so a measure retired by a pause is deleted too.
    tx->DeleteMeasure(source_id, added.id, added.name, added.expression);
  }
  for (const Marked& marked : record->columns) {
    // Copied, because the entry is edited below; starting from the current entry keeps its
    // currency and in_chat as they are.
    for (DictEntry entry : dictionary) {
      if (DictKey(entry.table, entry.column) != DictKey(marked.table, marked.column)) continue;
      if (entry.meaning != marked.meaning || entry.personal != marked.personal ||
          entry.chat_name != marked.chat_name) {
        continue;  // changed by a person since
      }
      // An entry the pack created gets its empty texts and false mark back but is not removed.
      entry.meaning = marked.was_meaning;
      entry.personal = marked.was_personal;
      entry.chat_name = marked.was_chat_name;
      tx->PutDictEntry(source_id, entry);
    }
  }
  const std::string by = ActorName(user);
  // The lists of measures and columns stay in the stored record; the state alone says they no
  // longer apply, and having a record at all keeps AutoApply away.
  record->state = "undone";
  record->by = by;
  record->at = Now();
  tx->SetSetting(RecordKey(source_id), ToJson(*record), by);
  tx->Commit();
  backend_.Forget(source_id);
  backend_.Audit(by, "industry.undo", record->pack, {{"source_id", source_id}});
  return record;
}

void Service::Decline(int64_t source_id, std::string_view pack_id,
                      const std::optional<User>& user) {
  const auto source_lock = SourceLock(source_id);
  std::lock_guard lock(*source_lock);
  const std::string by = ActorName(user);
  // Holds no measures or columns; its presence is what stops AutoApply for this source.
  const Record record = NewRecord(pack_id, "declined", by);
  std::unique_ptr<Transaction> tx = backend_.Begin();
  tx->SetSetting(RecordKey(source_id), ToJson(record), by);
  tx->Commit();
  backend_.Audit(by, "industry.decline", pack_id, {{"source_id", source_id}});
}

std::vector<PackUse> Service::Overview() {
  std::map<std::string, std::vector<SourceUse>> uses;
  for (const SourceRef& source : backend_.Sources()) {
    const std::optional<Record> record = Read(source.id);
    if (!record) continue;
    // Undone and declined records are listed too, with their state. A record whose pack is not
    // among Industries() is collected here but does not reach the result.
    uses[record->pack].push_back(
        {source.id, source.name, record->state, record->paused, record->measures.size()});
  }
  const std::set<std::string> disabled = packs::Disabled(backend_.Setting("packs.disabled"));
  std::vector<PackUse> overview;
  for (const packs::Industry* pack : packs::Industries()) {
    PackUse use;
    use.id = pack->id;
    use.title = pack->title;
    use.summary = pack->summary;
    use.enabled = !disabled.contains(pack->id);
    use.measures = pack->measures.size();
    if (const auto it = uses.find(pack->id); it != uses.end()) use.sources = std::move(it->second);
    overview.push_back(std::move(use));
  }
  return overview;
}

void Service::SetAuto(bool on, const std::optional<User>& user) {
  const std::string by = ActorName(user);
  // AutoApply stops only on "off", so an absent setting means on.
  const std::string value = on ? "on" : "off";
  std::unique_ptr<Transaction> tx = backend_.Begin();
  tx->SetSetting("packs.auto", value, by);
  tx->Commit();
  backend_.Audit(by, "packs.auto", value, nlohmann::json::object());
}

std::vector<int64_t> Service::SetEnabled(std::string_view pack_id, bool on,
                                         const std::optional<User>& user) {
  const packs::Industry* pack = packs::FindIndustry(pack_id);
  if (pack == nullptr) throw Fail("KS3-5004", "no such industry pack");
  const std::string by = ActorName(user);
  // Held to the end, so that two switches cannot both read the old list and lose one change, nor
  // interleave their passes over the sources. It is taken before a source's lock; code taking them
  // in the other order could deadlock.
  std::lock_guard switches_lock(switches_mu_);
  std::set<std::string> disabled = packs::Disabled(backend_.Setting("packs.disabled"));
  // The list names what is disabled, so being on it and `on` are opposites: enabling a pack that
  // is not listed compares false with true and returns at once.
  if (disabled.contains(pack->id) != on) return {};  // already in the wanted state
  if (on) {
    disabled.erase(pack->id);
  } else {
    disabled.insert(pack->id);
  }
  {
    // The switch is stored before the sources are visited, so an Apply that checks the setting
    // from here on is refused when the pack is being disabled.
    std::unique_ptr<Transaction> tx = backend_.Begin();
    tx->SetSetting("packs.disabled", absl::StrJoin(disabled, ","), by);
    tx->Commit();
  }
  const std::string_view from = on ? "retired" : "published";
  const std::string_view to = on ? "published" : "retired";
  std::vector<int64_t> changed;
  for (const SourceRef& source : backend_.Sources()) {
    const auto source_lock = SourceLock(source.id);
    std::lock_guard lock(*source_lock);
    std::optional<Record> record = Read(source.id);
    if (!record || record->pack != pack->id || record->state != kApplied) continue;
    // One transaction per source keeps that source's measure statuses and its `paused` flag in
    // step.
    std::unique_ptr<Transaction> tx = backend_.Begin();
    for (const Added& added : record->measures) {
      // Moves a measure only while it is still in `from` with the recorded expression, so one a
      // person has rewritten keeps its status.
      tx->SwitchMeasure(source.id, added.id, added.expression, from, to);
    }
    record->paused = !on;
    tx->SetSetting(RecordKey(source.id), ToJson(*record), by);
    tx->Commit();
    changed.push_back(source.id);
  }
  backend_.Audit(by, on ? "packs.enable" : "packs.disable", pack->id,
                 {{"sources", changed.size()}});
  return changed;
}

}  // namespace ks::industry

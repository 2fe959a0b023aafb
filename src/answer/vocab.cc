#include "answer/vocab.h"

#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_replace.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "answer/accents.h"
#include "answer/ascii.h"
#include "answer/prompt_quote.h"
#include "answer/text_date_forms.h"
#include "answer/text_duration_forms.h"
#include "answer/text_number_forms.h"
#include "answer/text_rank_forms.h"
#include "answer/total_rows.h"
#include "base/errors.h"
#include "base/text.h"

namespace ks::answer {
namespace {

using Json = nlohmann::json;

bool IsQuoteMark(char c) { return c == '"' || c == '`' || c == '[' || c == ']'; }

// Whether a lower-cased name holds a share of a whole ("market_share"); a figure per share
// ("earnings_per_share"), a count of shares and a shareholder are no share.
bool NamesShare(std::string_view name) {
  constexpr std::string_view kShare = "share";
  for (size_t at = name.find(kShare); at != std::string_view::npos;
       at = name.find(kShare, at + 1)) {
    const size_t end = at + kShare.size();
    if (end < name.size() && absl::ascii_isalpha(name[end])) continue;
    std::string_view before = name.substr(0, at);
    while (!before.empty() && !absl::ascii_isalnum(before.back())) before.remove_suffix(1);
    if (!before.ends_with("per")) return true;
  }
  return false;
}

// Whether a name's words (see Words) hold percents by the short form "perc" said as a word
// ("perc_white") or run together with what is counted ("percwhite", "percollege"); the English
// words that begin so ("perception", "percussion", "perch") hold no percents.
bool NamesPerc(std::string_view name) {
  static constexpr std::string_view kWords[] = {"perceiv", "percept", "perch",  "percolat",
                                                "percuss", "percal",  "percip", "percy"};
  for (size_t at = 0; at < name.size();) {
    const size_t end = std::min(name.find(' ', at), name.size());
    const std::string_view word = name.substr(at, end - at);
    at = end + 1;
    if (!word.starts_with("perc")) continue;
    if (std::none_of(std::begin(kWords), std::end(kWords),
                     [&](std::string_view english) { return word.starts_with(english); })) {
      return true;
    }
  }
  return false;
}

// White space trimmed, then quote marks, backticks and brackets trimmed from both ends.
std::string_view TrimName(std::string_view text) {
  text = TrimSpace(text);
  while (!text.empty() && IsQuoteMark(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsQuoteMark(text.back())) text.remove_suffix(1);
  return text;
}

std::string WithoutQuoteMarks(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (!IsQuoteMark(c)) out.push_back(c);
  }
  return out;
}

// Reads a text field of a rule's machine form; false when present with another type.
bool ReadText(const Json& object, std::string_view key, std::string& out) {
  for (const auto& [name, value] : object.items()) {
    if (!EqualFold(name, key)) continue;
    if (value.is_null()) return true;
    if (!value.is_string()) return false;
    out = value.get<std::string>();
    return true;
  }
  return true;
}

const std::vector<std::string>* FindSamples(
    const std::unordered_map<std::string, std::vector<std::string>>& samples,
    const std::string& key) {
  if (auto it = samples.find(key); it != samples.end()) return &it->second;
  for (const auto& [name, values] : samples) {
    if (EqualFold(name, key)) return &values;
  }
  return nullptr;
}

std::vector<std::string> SamplesFor(
    const std::unordered_map<std::string, std::vector<std::string>>& samples, const VTable& table,
    const std::string& column) {
  for (const std::string& key :
       {absl::StrCat(table.ref, ".", column), absl::StrCat(table.name, ".", column)}) {
    if (const auto* found = FindSamples(samples, key)) return *found;
  }
  return {};
}

// A text column whose values read as dates in a known form is a date column, read through that
// form; its samples are texts that no date condition takes.
void ReadAsDate(const std::unordered_map<std::string, std::string>& text_dates,
                const std::string& ref, VColumn& column) {
  const auto found = text_dates.find(absl::StrCat(ref, ".", column.name));
  if (column.personal || found == text_dates.end() || !KnownTextDateForm(found->second)) return;
  column.kind = plugin::kColumnDate;
  column.text_date = found->second;
  column.samples.clear();
}

// A text column whose values read as figures is a number column, read through its unit; its
// samples are texts that no number condition takes.
void ReadAsNumber(const std::unordered_map<std::string, std::string>& text_numbers,
                  const std::string& ref, VColumn& column) {
  const auto found = text_numbers.find(absl::StrCat(ref, ".", column.name));
  if (column.personal || found == text_numbers.end() || !column.text_date.empty() ||
      !KnownTextNumberUnit(found->second)) {
    return;
  }
  column.kind = plugin::kColumnNumber;
  const std::string_view reading = found->second;
  column.text_number = std::string(FiguresUnitWord(reading));
  column.text_number_noted = reading.ends_with(kNoteAsideMark);
  column.text_number_bracketed =
      reading.substr(0, reading.size() - (column.text_number_noted ? kNoteAsideMark.size() : 0))
          .ends_with(kBracketAsideMark);
  column.samples.clear();
}

int DateRank(const VColumn& column) {
  if (column.role == "date") return column.is_main ? 0 : 1;
  const std::string name = Lower(column.name);
  if (Contains(name, "order") || Contains(name, "sale")) return 2;
  if (Contains(name, "invoice")) return 3;
  return 4;
}

}  // namespace

std::optional<RuleMachine> ParseRuleMachine(std::string_view text) {
  Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  RuleMachine machine;
  if (!ReadText(json, "kind", machine.kind) || !ReadText(json, "table", machine.table) ||
      !ReadText(json, "word", machine.word) || !ReadText(json, "column", machine.column) ||
      !ReadText(json, "measure", machine.measure) || !ReadText(json, "phrase", machine.phrase)) {
    return std::nullopt;
  }
  for (const auto& [name, value] : json.items()) {
    if (!EqualFold(name, "filter") || value.is_null()) continue;
    // The filter is read by the choices reader, so a rule's filter obeys the same rules.
    try {
      Choices holder = ParseChoices(Json{{"filters", Json::array({value})}}.dump());
      machine.filter = holder.filters.front();
    } catch (const InvalidArgument&) {  // a filter the choices reader refuses makes no rule
      return std::nullopt;
    }
  }
  if (machine.kind.empty()) return std::nullopt;
  return machine;
}

VColumn::Shown VColumn::ColumnFormat() const {
  // Times kept as text are shown as times; a plain "number" format says no more than that.
  if (kind == plugin::kColumnNumber && IsDurationUnit(text_number.value_or("")) &&
      (format.empty() || format == "number")) {
    return {"duration", ""};
  }
  // Figures kept as text with their percent sign are shown with it.
  if (kind == plugin::kColumnNumber && text_number == kPercentUnit &&
      (format.empty() || format == "number")) {
    return {"percent", ""};
  }
  if (!format.empty()) return {format, currency};
  if (kind != plugin::kColumnNumber) return {"number", ""};
  // Cells typed with a currency's sign or code are amounts of it, whatever the name says.
  if (!currency.empty()) return {"money", currency};
  const std::string n = Lower(name);
  if (ContainsAny(n, {"pct", "percent", "rate_pct"}) || NamesShare(n) || NamesPerc(Words(name))) {
    return {"percent", ""};
  }
  if (ContainsAny(n, {"_inr", "inr_", "rupee", "(inr)"}) || n.ends_with("inr")) {
    return {"money", "INR"};
  }
  if (ContainsAny(n, {"usd", "dollar"})) return {"money", "USD"};
  if (ContainsAny(n, {"gbp"})) return {"money", "GBP"};
  if (ContainsAny(n, {"eur"})) return {"money", "EUR"};
  // "payment_days" counts days.
  if (ContainsAny(n, {"days"})) return {"days", ""};
  // A ratio of two amounts ("price to earnings ratio") is in no currency.
  if (ContainsAny(n, {"ratio"})) return {"number", ""};
  // A bare "total" or "value" may as well count points or goals: only the dictionary, or the
  // role guess that saw the figures, makes it money.
  if (MoneyInName(name) == MoneyName::kYes) return {"money", ""};
  return {"number", ""};
}

std::string VColumn::TextNumberReading() const {
  std::string reading = *text_number;
  if (text_number_bracketed) reading += kBracketAsideMark;
  if (text_number_noted) reading += kNoteAsideMark;
  return reading;
}

void VTable::AddColumn(VColumn column) {
  terms_.Forget();
  column.words = FoldedLower(Words(column.name));
  by_name_[Lower(column.name)] = columns_.size();
  columns_.push_back(std::move(column));
}

const VColumn* VTable::Column(std::string_view text) const {
  const std::string_view trimmed = TrimName(text);
  const std::string key = Lower(trimmed);
  if (auto it = by_name_.find(key); it != by_name_.end()) return &columns_[it->second];
  if (size_t dot = key.rfind('.'); dot != std::string::npos) {
    if (auto it = by_name_.find(key.substr(dot + 1)); it != by_name_.end()) {
      return &columns_[it->second];
    }
  }
  for (const VColumn& column : columns_) {
    if (EqualFold(column.chat, trimmed)) return &column;
  }
  return nullptr;
}

std::vector<const VColumn*> VTable::DateColumns() const {
  std::vector<const VColumn*> out;
  for (const VColumn& column : columns_) {
    if (column.kind == plugin::kColumnDate && !column.hidden) out.push_back(&column);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const VColumn* a, const VColumn* b) { return DateRank(*a) < DateRank(*b); });
  return out;
}

std::vector<VTable>& Vocab::MutableTables() {
  for (VTable& table : tables_) table.MutableColumns();
  return tables_;
}

void Vocab::AddTable(VTable table) {
  const Slot slot{.view = false, .index = tables_.size()};
  by_ref_[Lower(table.ref)] = slot;
  by_ref_[Lower(table.name)] = slot;
  tables_.push_back(std::move(table));
}

void Vocab::AddView(VTable view, RefClash clash) {
  const Slot slot{.view = true, .index = views_.size()};
  if (clash == RefClash::kReplace) {
    by_ref_[Lower(view.ref)] = slot;
  } else {
    by_ref_.try_emplace(Lower(view.ref), slot);
  }
  views_.push_back(std::move(view));
}

const VTable* Vocab::TableOrOnly(std::string_view text) const {
  if (!text.empty()) return Table(text);
  return tables_.size() == 1 ? &tables_.front() : nullptr;
}

const VTable* Vocab::Table(std::string_view text) const {
  auto find = [&](const std::string& key) -> const VTable* {
    auto it = by_ref_.find(key);
    if (it == by_ref_.end()) return nullptr;
    return it->second.view ? &views_[it->second.index] : &tables_[it->second.index];
  };
  const std::string_view trimmed = TrimName(text);
  if (const VTable* found = find(Lower(trimmed))) return found;
  if (const VTable* found = find(Lower(WithoutQuoteMarks(TrimSpace(text))))) return found;
  for (const VTable& table : tables_) {
    if (EqualFold(table.label, trimmed)) return &table;
  }
  return nullptr;
}

const StoreMeasure* Vocab::Measure(int64_t id) const {
  for (const StoreMeasure& measure : measures) {
    if (measure.id == id) return &measure;
  }
  return nullptr;
}

const StoreMeasure* Vocab::MeasureNamed(std::string_view name) const {
  for (const StoreMeasure& measure : measures) {
    if (EqualFold(measure.name, name)) return &measure;
    for (const std::string& synonym : measure.synonyms) {
      if (EqualFold(synonym, name)) return &measure;
    }
  }
  return nullptr;
}

std::set<std::string> Vocab::PersonalColumns() const {
  std::set<std::string> out;
  for (const VTable& table : tables_) {
    for (const VColumn& column : table.Columns()) {
      if (column.personal) out.insert(absl::StrCat(table.ref, ".", column.name));
    }
  }
  return out;
}

void Vocab::DescribeTable(const VTable& table, std::string& out, const ValueFilter& filter) const {
  constexpr size_t kMaxValuesShown = 15;
  absl::StrAppend(&out, "Table ", table.ref);
  if (!table.label.empty() && !EqualFold(table.label, Words(table.name))) {
    absl::StrAppend(&out, " (", table.label, ")");
  }
  if (table.rows > 0) absl::StrAppend(&out, ", about ", table.rows, " rows");
  if (!table.comment.empty()) absl::StrAppend(&out, " -- ", OneLine(table.comment));
  if (!table.grain.empty()) absl::StrAppend(&out, " [", table.grain, "]");
  out += "\n";
  for (const VColumn& column : table.Columns()) {
    if (column.hidden) continue;
    absl::StrAppend(&out, "  ", column.name, " (", column.kind);
    if (!column.db_type.empty()) absl::StrAppend(&out, ", ", Lower(column.db_type));
    out += ")";
    std::vector<std::string> notes;
    if (!column.text_date.empty()) {
      notes.push_back(
          absl::StrCat("text; read as a date with strptime form '", column.text_date, "'"));
    }
    if (IsDurationUnit(column.text_number.value_or(""))) {
      notes.push_back("text of times; read as seconds, cells without a time left out");
    } else if (column.text_number == kTiedRankUnit) {
      notes.push_back(
          "text of places; read as numbers, tie marks aside, cells without one left out");
    } else if (column.text_number && column.text_number_noted) {
      notes.push_back(
          "text; read as numbers, the figure before the bracket where a note follows it, cells "
          "without one left out");
    } else if (column.text_number) {
      notes.push_back(column.text_number->empty()
                          ? std::string("text; read as numbers, cells without one left out")
                          : absl::StrCat("text; read as numbers of ", *column.text_number,
                                         ", cells without one left out"));
    }
    if (column.from_dict && !column.chat.empty() && !EqualFold(column.chat, Words(column.name))) {
      notes.push_back(absl::StrCat("called ", column.chat));
    }
    if (std::string said = OneLine(column.meaning.empty() ? column.comment : column.meaning);
        !said.empty()) {
      notes.push_back(std::move(said));
    }
    if (!column.synonyms.empty()) {
      notes.push_back(absl::StrCat("also called ", absl::StrJoin(column.synonyms, ", ")));
    }
    if (column.personal) {
      notes.push_back("personal data: values never shown to you");
    } else if (filter) {
      std::vector<std::string> shown = filter(column);
      if (shown.size() > kMaxValuesShown) shown.resize(kMaxValuesShown);
      if (!shown.empty()) {
        notes.push_back(absl::StrCat("values: ", absl::StrJoin(QuoteAll(shown), ", ")));
      }
    }
    if (!notes.empty()) absl::StrAppend(&out, " -- ", absl::StrJoin(notes, "; "));
    out += "\n";
  }
}

Vocab BuildVocab(const VocabInputs& in) {
  Vocab vocab;
  vocab.source_id = in.source_id;
  vocab.source_name = in.source_name;
  vocab.kind = in.kind;
  vocab.dialect = in.dialect;
  vocab.measures = in.measures;

  std::unordered_map<std::string, const DictEntry*> dictionary;
  for (const DictEntry& entry : in.dictionary) {
    dictionary[Lower(absl::StrCat(entry.table_ref, "|", entry.column))] = &entry;
  }
  auto entry_for = [&](const std::string& key) -> const DictEntry* {
    auto it = dictionary.find(Lower(key));
    return it == dictionary.end() ? nullptr : it->second;
  };

  for (const plugin::Table& source_table : in.snapshot.catalog.tables) {
    VTable table;
    table.ref = plugin::Ref(source_table);
    table.schema = source_table.schema;
    table.name = source_table.name;
    table.label = source_table.label;
    table.comment = source_table.comment;
    table.kind = source_table.kind;
    table.rows = source_table.row_estimate;
    if (const DictEntry* own = entry_for(absl::StrCat(table.ref, "|"))) {
      if (!own->chat_name.empty()) table.label = own->chat_name;
      if (!own->meaning.empty()) table.comment = own->meaning;
    }
    if (table.label.empty()) table.label = Words(table.name);

    for (const plugin::Column& source_column : source_table.columns) {
      VColumn column;
      column.name = source_column.name;
      column.db_type = source_column.db_type;
      column.kind = source_column.kind;
      column.personal = source_column.personal;
      column.comment = source_column.comment;
      column.heading = source_column.heading;
      column.distinct = source_column.distinct_estimate;
      column.filled = source_column.filled_estimate;
      column.least = source_column.least;
      column.most = source_column.most;
      column.first_year = source_column.first_year;
      column.last_year = source_column.last_year;
      column.date_order = source_column.date_order;
      if (const DictEntry* entry = entry_for(absl::StrCat(table.ref, "|", column.name))) {
        column.from_dict = true;
        column.chat = entry->chat_name;
        column.meaning = entry->meaning;
        column.synonyms = entry->synonyms;
        column.role = entry->role;
        column.is_main = entry->is_main;
        column.format = entry->format;
        column.currency = entry->currency;
        column.hidden = !entry->shown_in_chat;
        column.guessed = entry->guessed && !entry->role.empty();
        column.personal = column.personal || entry->personal;
      }
      if (column.chat.empty()) column.chat = Words(column.name);
      // Amounts typed with their currency are shown in it, unless the dictionary names another.
      if (column.currency.empty()) column.currency = source_column.currency;
      if (!column.personal) {
        column.samples = SamplesFor(in.samples, table, column.name);
        column.total_row_labels = source_column.total_row_labels;
      } else {
        // A row of totals among the people ("Total" closing a list of names) is still known, so
        // that no reading ranks or counts it as one of them; only labels whose own words mark
        // totals are kept, as they name no one.
        for (const std::string& label : source_column.total_row_labels) {
          if (LabelsTotalRow(label, column.name)) column.total_row_labels.push_back(label);
        }
      }
      ReadAsDate(in.text_dates, table.ref, column);
      ReadAsNumber(in.text_numbers, table.ref, column);
      table.AddColumn(std::move(column));
    }
    vocab.AddTable(std::move(table));
  }

  for (const StoreRule& stored : in.rules) {
    if (std::optional<RuleMachine> machine = ParseRuleMachine(stored.machine)) {
      vocab.rules.push_back(
          Rule{.id = stored.id, .sentence = stored.sentence, .machine = std::move(*machine)});
    }
  }
  return vocab;
}

MoneyName MoneyInName(std::string_view name) {
  static const absl::flat_hash_set<std::string_view> kMoney = {
      "amount",   "amounts",  "amt",     "sales",    "sale",     "revenue",     "revenues",
      "turnover", "income",   "billing", "billings", "invoiced", "profit",      "profits",
      "spend",    "spending", "cost",    "costs",    "paid",     "payment",     "payments",
      "price",    "prices",   "fee",     "fees",     "budget",   "earnings",    "salary",
      "wage",     "wages",    "credit",  "gst",      "tax",      "outstanding", "inr",
      "usd",      "eur",      "gbp",     "rupee",    "rupees",   "rs",          "dollar",
      "dollars",  "euro",     "euros",   "pounds",   "subtotal"};
  // Words that qualify a figure: money when nothing else is named ("Net", "Total value"), a
  // count or a score beside another noun ("Total points", "Net goals").
  static const absl::flat_hash_set<std::string_view> kQualifiers = {
      "total", "net", "gross", "value", "target", "margin", "sum", "grand"};
  const std::string words = Words(name);
  const std::vector<std::string> split = absl::StrSplit(words, ' ', absl::SkipEmpty());
  if (std::any_of(split.begin(), split.end(),
                  [](const std::string& word) { return kMoney.contains(word); })) {
    return MoneyName::kYes;
  }
  const bool qualifiers_only =
      !split.empty() && std::all_of(split.begin(), split.end(), [](const std::string& word) {
        return kQualifiers.contains(word);
      });
  return qualifiers_only ? MoneyName::kQualifierOnly : MoneyName::kNo;
}

std::string Words(std::string_view name) {
  // One pass, as it runs for every column of every question read: a blank before a capital
  // that follows a small letter or a digit, "_", "-" and "." read as blanks, runs of blanks
  // made one, the ends trimmed, ASCII letters lower-cased.
  std::string words;
  words.reserve(name.size() + 4);
  bool blank = false;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (i > 0 && absl::ascii_isupper(c)) {
      const auto before = static_cast<unsigned char>(name[i - 1]);
      blank = blank || absl::ascii_islower(before) || absl::ascii_isdigit(before);
    }
    if (c == '_' || c == '-' || c == '.' || c == ' ' || (c >= '\t' && c <= '\r')) {
      blank = true;
      continue;
    }
    if (blank && !words.empty()) words.push_back(' ');
    blank = false;
    words.push_back(absl::ascii_tolower(c));
  }
  return words;
}

std::vector<std::string> QuoteAll(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  out.reserve(texts.size());
  for (const std::string& text : texts) {
    out.push_back(QuoteSingle(text));
  }
  return out;
}

std::string OneLine(std::string_view text) {
  return absl::StrJoin(
      absl::StrSplit(ToAbsl(text), absl::ByAnyChar(" \t\n\r\f\v"), absl::SkipEmpty()), " ");
}

}  // namespace ks::answer

#include "files/quality/profile.h"

#include <absl/strings/ascii.h>
#include <absl/time/clock.h>
#include <absl/time/time.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <thread>

#include "base/number_text.h"
#include "base/text.h"
#include "files/core/number_forms.h"
#include "files/core/text_forms.h"
#include "files/core/unicode.h"
#include "files/quality/distinct.h"
#include "files/quality/fuzzy.h"
#include "files/quality/lenient.h"
#include "files/quality/personal.h"
#include "files/quality/stats.h"
#include "files/quality/unicode_classes.h"

namespace ks::files::quality {
namespace {

constexpr size_t kMaxExamples = 5;
constexpr double kSettleShare = 0.98;
// Distinct-value limits of the spelling variants and of the fuzzy groups.
constexpr size_t kMinVariantDistinct = 2;
constexpr size_t kMaxVariantDistinct = 50000;
constexpr size_t kMinFuzzyDistinct = 3;
constexpr size_t kMaxFuzzyDistinct = 5000;
// Cells profiled at once, over all the columns in flight: a column's working
// lists take some 60 to 130 bytes a row while it is profiled, so a file of
// millions of rows has a few columns profiled at a time rather than all.
constexpr size_t kCellsInFlight = size_t{1} << 23;
constexpr std::string_view kCodeWords[] = {"id",    "code",    "no",  "num",   "number",
                                           "pin",   "pincode", "zip", "phone", "mobile",
                                           "gstin", "pan",     "sku", "hsn"};
constexpr std::string_view kYesNo[] = {"true", "false", "1", "0", "yes", "no", "y", "n"};

std::string_view TrimWhiteSpace(std::string_view text) {
  while (!text.empty()) {
    const core::DecodedChar d = core::DecodeUtf8(text, 0);
    if (!IsWhiteSpace(d.ch)) break;
    text.remove_prefix(d.len);
  }
  while (!text.empty()) {
    const core::DecodedChar d = core::DecodeLastUtf8(text, text.size());
    if (!IsWhiteSpace(d.ch)) break;
    text.remove_suffix(d.len);
  }
  return text;
}

bool IsHiddenChar(char32_t c) {
  return (c <= 0x08) || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F) || c == 0x7F ||
         c == 0xA0 || c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF;
}

bool HasHiddenChar(std::string_view text) {
  // Printable ASCII, tab, line feed and carriage return hide nothing; most
  // cells hold nothing else.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r';
  });
  if (plain) return false;
  for (size_t pos = 0; pos < text.size();) {
    const core::DecodedChar d = core::DecodeUtf8(text, pos);
    if (IsHiddenChar(d.ch)) return true;
    pos += d.len;
  }
  return false;
}

bool ReadsAsYesNo(std::string_view trimmed) {
  if (trimmed.size() > 5) return false;
  const std::string lower = LowerText(trimmed);
  return std::find(std::begin(kYesNo), std::end(kYesNo), lower) != std::end(kYesNo);
}

std::string ValueKind(std::string_view type) {
  if (type == "DATE") return "date";
  if (type == "BIGINT") return "integer";
  if (type == "DOUBLE") return "decimal";
  if (type == "BOOLEAN") return "boolean";
  return "text";
}

double Pct(int64_t part, int64_t whole) {
  if (whole == 0) return 0.0;
  return core::RoundHalfEven(2, static_cast<double>(part) * 100 / static_cast<double>(whole));
}

core::Date LocalToday() {
  const absl::CivilDay day = absl::ToCivilDay(absl::Now(), absl::LocalTimeZone());
  return {static_cast<int>(day.year()), day.month(), day.day()};
}

std::string TypeNote(std::string_view first_rows, std::string_view settled, int64_t not_numbers,
                     std::string_view first_not_number, std::optional<size_t> first_fraction_row) {
  if (first_rows == settled) return "";
  if ((first_rows == "BIGINT" || first_rows == "DOUBLE") && settled == "VARCHAR") {
    std::string example;
    if (not_numbers >= 1) example = " (e.g. '" + std::string(first_not_number) + "')";
    return "Looked like numbers in the first rows, but " + Thousands(not_numbers) +
           " values further down are not" + example + " \u2014 kept as text so no rows are lost.";
  }
  if (first_rows == "BIGINT" && settled == "DOUBLE") {
    std::string place;
    if (first_fraction_row)
      place = " (row " + Thousands(static_cast<int64_t>(*first_fraction_row + 1)) + ")";
    return "Whole numbers in the first rows, but decimals appear later" + place +
           " \u2014 typed as decimal so they are not cut to whole numbers.";
  }
  if (first_rows == "DATE" && settled == "VARCHAR") {
    return "Looked like dates in the first rows, but many values further down are not dates \u2014 "
           "kept as text.";
  }
  if (first_rows == "VARCHAR")
    return "Typed from every row of the file as " + std::string(settled) + ".";
  return "";
}

// The columns profiled at once: one per processor, within kCellsInFlight.
size_t ProfileWorkers(size_t columns, size_t rows) {
  const size_t by_memory = kCellsInFlight / std::max<size_t>(rows, 1);
  return std::clamp<size_t>(
      std::min<size_t>({columns, std::thread::hardware_concurrency(), by_memory}), 1,
      std::max<size_t>(columns, 1));
}

// Spelling variants and fuzzy groups of a text column, within their limits.
void AddTextGroups(nlohmann::json& p, const std::string& name,
                   std::span<const std::string_view> trimmed, const Mask& filled, size_t distinct,
                   Internals& internals) {
  std::vector<std::string_view> values;
  for (size_t row = 0; row < trimmed.size(); ++row) {
    if (filled[row]) values.push_back(trimmed[row]);
  }
  if (distinct >= kMinVariantDistinct && distinct <= kMaxVariantDistinct) {
    VariantResult variants = Variants(values);
    p["variants"] = std::move(variants.summary);
    internals.variant_maps[name] = std::move(variants.mapping);
  }
  const nlohmann::json& personal = p["personal_data"];
  const bool is_personal = personal.is_object() && personal.value("personal", false);
  if (distinct < kMinFuzzyDistinct || distinct > kMaxFuzzyDistinct ||
      p["looks_like_code"].get<bool>() || is_personal) {
    return;
  }
  std::vector<FuzzyGroup> groups = FuzzyGroups(values);
  if (groups.empty()) return;
  nlohmann::json examples = nlohmann::json::array();
  std::vector<std::map<std::string, std::string>> maps;
  for (FuzzyGroup& g : groups) {
    examples.push_back({{"keep", g.keep}, {"variants", g.variants}, {"rows", g.rows}});
    maps.push_back(std::move(g.mapping));
  }
  p["fuzzy_variants"] = {{"groups", groups.size()}, {"examples", std::move(examples)}};
  internals.fuzzy_maps[name] = std::move(maps);
}

// The places in `counted` of its n most frequent values, the first seen
// first among equal counts.
std::vector<size_t> TopIndexes(const std::vector<std::pair<std::string_view, int64_t>>& counted,
                               size_t n) {
  std::vector<size_t> order(counted.size());
  for (size_t idx = 0; idx < order.size(); ++idx) order[idx] = idx;
  const size_t kept = std::min(n, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(),
                    [&](size_t a, size_t b) {
                      if (counted[a].second != counted[b].second)
                        return counted[a].second > counted[b].second;
                      return a < b;
                    });
  order.resize(kept);
  return order;
}

// One column's cells read in place in the rows, not copied out of them.
class ColumnCells {
 public:
  ColumnCells(const core::Rows& rows, std::string_view name) : rows_(rows), col_(rows.Col(name)) {}
  size_t size() const { return rows_.Len(); }
  // Empty when the rows have no column of that name.
  std::string_view operator[](size_t row) const {
    return col_ < 0 ? std::string_view() : rows_.data[row][static_cast<size_t>(col_)];
  }

 private:
  const core::Rows& rows_;
  int col_;
};

struct ColumnInput {
  std::string name;
  ColumnCells raw;
  core::ColumnGuess* guess;
  const std::set<std::string, std::less<>>* tokens;
  const std::map<std::string, std::string>* native_types;
  core::Date today;
};

// What one pass over a column's cells finds.
struct CellScan {
  std::vector<std::string_view> trimmed;
  DistinctCells distinct;  // of the trimmed cells
  Mask filled, whitespace, hidden;
  int64_t empty = 0, missing_words = 0, filled_count = 0;
  // The filled values in first-appearance order with their counts.
  std::vector<std::pair<std::string_view, int64_t>> counted;
  int64_t min_length = 0, max_length = 0;  // in characters, over the filled values
};

CellScan ScanCells(const ColumnInput& in) {
  const size_t n = in.raw.size();
  CellScan scan;
  scan.trimmed.resize(n);
  scan.filled.assign(n, false);
  scan.whitespace.assign(n, false);
  scan.hidden.assign(n, false);
  for (size_t row = 0; row < n; ++row) {
    scan.trimmed[row] = TrimWhiteSpace(in.raw[row]);
    scan.hidden[row] = HasHiddenChar(in.raw[row]);
  }
  // The readings below are made once per distinct text.
  scan.distinct = DistinctOf(scan.trimmed);
  const DistinctCells& distinct = scan.distinct;
  std::vector<bool> is_token(distinct.texts.size(), false);
  if (in.tokens != nullptr) {
    for (size_t idx = 0; idx < distinct.texts.size(); ++idx) {
      is_token[idx] = in.tokens->contains(distinct.texts[idx]);
    }
  }
  // The place of each distinct text among the counted values.
  std::vector<int64_t> counted_at(distinct.texts.size(), -1);
  bool any_length = false;
  for (size_t row = 0; row < n; ++row) {
    const std::string_view raw = in.raw[row];
    const std::string_view cell = scan.trimmed[row];
    if (cell.empty()) {
      ++scan.empty;
      continue;
    }
    scan.whitespace[row] = cell.size() != raw.size() || raw.find("  ") != std::string_view::npos;
    const uint32_t text = distinct.of_row[row];
    if (is_token[text]) {
      ++scan.missing_words;
      continue;
    }
    scan.filled[row] = true;
    int64_t& at = counted_at[text];
    if (at < 0) {
      at = static_cast<int64_t>(scan.counted.size());
      scan.counted.emplace_back(cell, 0);
      const auto length = static_cast<int64_t>(ks::CountRunes(cell));
      scan.min_length = any_length ? std::min(scan.min_length, length) : length;
      scan.max_length = any_length ? std::max(scan.max_length, length) : length;
      any_length = true;
    }
    ++scan.counted[static_cast<size_t>(at)].second;
  }
  scan.filled_count = static_cast<int64_t>(n) - scan.empty - scan.missing_words;
  return scan;
}

// How the filled cells read; the other rows read as nothing.
struct CellReadings {
  Floats numbers;
  Mask reads_number, reads_date, reads_yes_no;
  int64_t n_numbers = 0, n_dates = 0, n_yes_no = 0;
  bool any_fraction = false;
  std::optional<size_t> first_fraction_row, first_not_number_row;
  // Read only when some filled value is not a number.
  bool read_dates = false;
  DateColumn dates;
};

// The number and yes/no readings, made once per distinct text.
void ReadNumbersAndYesNo(const CellScan& scan, CellReadings& r) {
  const size_t n = scan.trimmed.size();
  const DistinctCells& distinct = scan.distinct;
  const Floats distinct_numbers = Numbers(distinct.texts, Mask(distinct.texts.size(), true));
  std::vector<bool> distinct_yes_no(distinct.texts.size());
  for (size_t idx = 0; idx < distinct.texts.size(); ++idx) {
    distinct_yes_no[idx] = ReadsAsYesNo(distinct.texts[idx]);
  }
  r.numbers = {std::vector<double>(n, 0.0), Mask(n, false)};
  for (size_t row = 0; row < n; ++row) {
    if (!scan.filled[row]) continue;
    r.numbers.v[row] = distinct_numbers.v[distinct.of_row[row]];
    r.numbers.ok[row] = distinct_numbers.ok[distinct.of_row[row]];
  }
  r.reads_number.assign(n, false);
  r.reads_yes_no.assign(n, false);
  for (size_t row = 0; row < n; ++row) {
    if (!scan.filled[row]) continue;
    r.reads_number[row] = r.numbers.ok[row];
    if (r.numbers.ok[row]) {
      ++r.n_numbers;
      if (std::trunc(r.numbers.v[row]) != r.numbers.v[row]) {
        r.any_fraction = true;
        if (!r.first_fraction_row) r.first_fraction_row = row;
      }
    } else if (!r.first_not_number_row) {
      r.first_not_number_row = row;
    }
    r.reads_yes_no[row] = distinct_yes_no[distinct.of_row[row]];
    r.n_yes_no += r.reads_yes_no[row] ? 1 : 0;
  }
}

CellReadings ReadCells(const CellScan& scan) {
  const size_t n = scan.trimmed.size();
  CellReadings r;
  ReadNumbersAndYesNo(scan, r);
  r.reads_date.assign(n, false);
  r.read_dates = r.n_numbers != scan.filled_count;
  if (r.read_dates) {
    r.dates = Dates(scan.trimmed, scan.filled, scan.distinct);
    for (size_t row = 0; row < n; ++row) {
      r.reads_date[row] = scan.filled[row] && r.dates.dates.ok[row];
      r.n_dates += r.reads_date[row] ? 1 : 0;
    }
  }
  return r;
}

// The column's type from every row: one reading that holds for all filled
// values, else one that holds for kSettleShare of them; a type the file
// declares has the last word.
std::string SettleType(const ColumnInput& in, const CellReadings& r, int64_t filled_count) {
  const std::string number_type = r.any_fraction ? "DOUBLE" : "BIGINT";
  const double share = kSettleShare * static_cast<double>(filled_count);
  std::string type;
  if (filled_count == 0)
    type = "VARCHAR";
  else if (r.n_dates == filled_count)
    type = "DATE";
  else if (r.n_numbers == filled_count)
    type = number_type;
  else if (r.n_yes_no == filled_count)
    type = "BOOLEAN";
  else if (static_cast<double>(r.n_dates) >= share && r.n_dates >= r.n_numbers)
    type = "DATE";
  else if (static_cast<double>(r.n_numbers) >= share)
    type = number_type;
  else
    type = "VARCHAR";
  if (in.native_types != nullptr) {
    if (auto it = in.native_types->find(in.name); it != in.native_types->end()) {
      type = NormaliseNativeType(it->second, type);
    }
  }
  return type;
}

// The filled rows that do not read as `type`; none for text.
Mask InvalidRows(std::string_view type, const CellScan& scan, const CellReadings& r,
                 int64_t& invalid_count) {
  const size_t n = scan.trimmed.size();
  Mask invalid(n, false);
  invalid_count = 0;
  const Mask* valid = nullptr;
  if (type == "DATE")
    valid = &r.reads_date;
  else if (type == "BIGINT" || type == "DOUBLE")
    valid = &r.reads_number;
  else if (type == "BOOLEAN")
    valid = &r.reads_yes_no;
  if (valid == nullptr) return invalid;
  for (size_t row = 0; row < n; ++row) {
    invalid[row] = scan.filled[row] && !(*valid)[row];
    invalid_count += invalid[row] ? 1 : 0;
  }
  return invalid;
}

// The keys every column has, whatever its type.
void AddCommonKeys(nlohmann::json& p, const ColumnInput& in, const CellScan& scan) {
  const size_t n = scan.trimmed.size();
  p["rows"] = n;
  p["filled"] = scan.filled_count;
  p["empty"] = scan.empty;
  p["missing_words"] = scan.missing_words;
  p["filled_pct"] = Pct(scan.filled_count, static_cast<int64_t>(n));
  p["distinct"] = scan.counted.size();
  p["distinct_pct"] = Pct(static_cast<int64_t>(scan.counted.size()), scan.filled_count);
  nlohmann::json top = nlohmann::json::array();
  for (size_t at : TopIndexes(scan.counted, kMaxExamples)) {
    top.push_back(
        {{"value", std::string(scan.counted[at].first)}, {"count", scan.counted[at].second}});
  }
  p["top_values"] = std::move(top);
  auto personal = DetectPersonal(in.name, scan.trimmed, scan.filled, scan.distinct);
  p["personal_data"] = personal ? std::move(*personal) : nlohmann::json(nullptr);
  int64_t whitespace_count = 0, hidden_count = 0;
  nlohmann::json hidden_examples = nlohmann::json::array();
  for (size_t row = 0; row < n; ++row) {
    whitespace_count += scan.whitespace[row] ? 1 : 0;
    if (!scan.hidden[row]) continue;
    ++hidden_count;
    if (hidden_examples.size() < kMaxExamples) {
      hidden_examples.push_back({{"row", row + 1}, {"value", core::ReprText(in.raw[row])}});
    }
  }
  p["whitespace_issues"] = whitespace_count;
  p["hidden_characters"] = hidden_count;
  p["hidden_examples"] = std::move(hidden_examples);
  p["looks_like_code"] = LooksLikeCode(in.name);
  p["min_length"] = scan.min_length;
  p["max_length"] = scan.max_length;
}

// The number keys, with the rows written with a leading zero or plus sign.
void AddNumberKeys(nlohmann::json& p, const ColumnInput& in, const CellScan& scan,
                   const CellReadings& r, const std::string& type, Internals& internals) {
  const size_t n = scan.trimmed.size();
  const DistinctCells& distinct = scan.distinct;
  Mask leading_zero(n, false), leading_plus(n, false);
  std::vector<std::optional<std::pair<bool, bool>>> text_marks(distinct.texts.size());
  int64_t plus_count = 0;
  for (size_t row = 0; row < n; ++row) {
    if (!r.reads_number[row]) continue;
    // Each distinct text is looked at once.
    const uint32_t text = distinct.of_row[row];
    if (!text_marks[text]) {
      const bool plus = HasLeadingPlus(distinct.texts[text]);
      text_marks[text] = {plus, plus || HasLeadingZero(distinct.texts[text])};
    }
    leading_plus[row] = text_marks[text]->first;
    leading_zero[row] = text_marks[text]->second;
    plus_count += leading_plus[row] ? 1 : 0;
  }
  AddNumberStats(p, in.name, scan.trimmed, r.numbers, type, r.reads_number, leading_zero,
                 internals);
  if (plus_count > 0) p["leading_plus"] = plus_count;
}

void AddDateKeys(nlohmann::json& p, const ColumnInput& in, const CellScan& scan, CellReadings& r,
                 Internals& internals) {
  if (!r.read_dates) {
    // Every value read as a number, yet the file declares dates: no row reads as one.
    const size_t n = scan.trimmed.size();
    r.dates.dates = {std::vector<core::Date>(n), Mask(n, false)};
    r.dates.order.day_first_mask.assign(n, false);
    r.dates.order.month_first_mask.assign(n, false);
    r.dates.order.either_mask.assign(n, false);
  }
  AddDateStats(p, in.name, scan.trimmed, r.dates, r.reads_date, in.today, internals);
}

nlohmann::json ProfileColumn(const ColumnInput& in, Internals& internals) {
  CellScan scan = ScanCells(in);
  CellReadings readings = ReadCells(scan);
  const std::string type = SettleType(in, readings, scan.filled_count);
  const std::string first_rows_type = in.guess->duck_db_type;
  const std::string note =
      TypeNote(first_rows_type, type, scan.filled_count - readings.n_numbers,
               readings.first_not_number_row ? scan.trimmed[*readings.first_not_number_row]
                                             : std::string_view(),
               readings.first_fraction_row);
  if (!note.empty()) internals.type_notes[in.name] = note;

  int64_t invalid_count = 0;
  Mask invalid = InvalidRows(type, scan, readings, invalid_count);
  in.guess->duck_db_type = type;
  in.guess->value_kind = ValueKind(type);
  in.guess->nullable = scan.filled_count < static_cast<int64_t>(scan.trimmed.size());

  nlohmann::json p = nlohmann::json::object();
  p["name"] = in.name;
  p["type"] = type;
  p["first_rows_type"] = first_rows_type;
  AddCommonKeys(p, in, scan);
  p["conforming_pct"] =
      scan.filled_count == 0 ? 100.0 : Pct(scan.filled_count - invalid_count, scan.filled_count);
  p["invalid"] = invalid_count;
  p["invalid_examples"] = MaskExamples(invalid, scan.trimmed);
  if (type == "BIGINT" || type == "DOUBLE") {
    AddNumberKeys(p, in, scan, readings, type, internals);
  } else if (type == "DATE") {
    AddDateKeys(p, in, scan, readings, internals);
  } else if (type == "VARCHAR") {
    AddTextGroups(p, in.name, scan.trimmed, scan.filled, scan.counted.size(), internals);
  }

  internals.filled[in.name] = std::move(scan.filled);
  internals.invalid[in.name] = std::move(invalid);
  internals.whitespace[in.name] = std::move(scan.whitespace);
  internals.hidden[in.name] = std::move(scan.hidden);
  return p;
}

// Moves one column's evidence into the file's; a later column of the same
// name replaces an earlier one's.
void MergeEvidence(Internals& from, Internals& into) {
  auto move_all = [](auto& src, auto& dst) {
    for (auto& [name, value] : src) dst.insert_or_assign(name, std::move(value));
  };
  move_all(from.filled, into.filled);
  move_all(from.numbers, into.numbers);
  move_all(from.dates, into.dates);
  move_all(from.invalid, into.invalid);
  move_all(from.whitespace, into.whitespace);
  move_all(from.hidden, into.hidden);
  move_all(from.future, into.future);
  move_all(from.ancient, into.ancient);
  move_all(from.date_order, into.date_order);
  move_all(from.variant_maps, into.variant_maps);
  move_all(from.fuzzy_maps, into.fuzzy_maps);
  move_all(from.type_notes, into.type_notes);
}

}  // namespace

std::vector<std::string_view> TopValues(
    const std::vector<std::pair<std::string_view, int64_t>>& counted, size_t n) {
  std::vector<std::string_view> out;
  for (size_t at : TopIndexes(counted, n)) out.push_back(counted[at].first);
  return out;
}

std::optional<std::set<std::string, std::less<>>> TokensOf(const core::OMap* missing_tokens,
                                                           std::string_view column) {
  if (missing_tokens == nullptr) return std::nullopt;
  const nlohmann::ordered_json* entry = missing_tokens->Get(column);
  if (entry == nullptr) return std::nullopt;
  std::set<std::string, std::less<>> out;
  if (entry->is_object()) {
    for (const auto& [token, value] : entry->items()) out.insert(token);
  }
  return out;
}

std::vector<std::string> TokenList(const core::OMap* missing_tokens, std::string_view column) {
  std::vector<std::string> out;
  if (missing_tokens == nullptr) return out;
  const nlohmann::ordered_json* entry = missing_tokens->Get(column);
  if (entry == nullptr || !entry->is_object()) return out;
  for (const auto& [token, value] : entry->items()) out.push_back(token);
  return out;
}

bool LooksLikeCode(std::string_view name) {
  std::string lowered;
  for (size_t pos = 0; pos < name.size();) {
    size_t len;
    const char32_t c = ks::DecodeRune(name.substr(pos), &len);
    ks::AppendUtf8(lowered, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
    pos += len;
  }
  // Trim by the wider space class, then spaces become "_".
  std::u32string chars;
  const std::string_view trimmed = core::TrimSpace(lowered);
  for (size_t pos = 0; pos < trimmed.size();) {
    size_t len;
    char32_t c = ks::DecodeRune(trimmed.substr(pos), &len);
    chars += c == ' ' ? U'_' : c;
    pos += len;
  }
  for (std::string_view word : kCodeWords) {
    const std::u32string target(word.begin(), word.end());
    for (size_t at = chars.find(target); at != std::u32string::npos;
         at = chars.find(target, at + 1)) {
      const size_t end = at + target.size();
      const bool start_ok = at == 0 || chars[at - 1] == '_' || WordBoundary(chars, at);
      const bool end_ok = end == chars.size() || chars[end] == '_' || WordBoundary(chars, end);
      if (start_ok && end_ok) return true;
    }
  }
  return false;
}

std::string NormaliseNativeType(std::string_view native_type, std::string_view settled) {
  std::string upper(native_type);
  for (char& c : upper) c = absl::ascii_toupper(static_cast<unsigned char>(c));
  if (const size_t paren = upper.find('('); paren != std::string::npos) upper.resize(paren);
  const std::string_view t = core::TrimSpace(upper);
  if (t.starts_with("DECIMAL")) return "DOUBLE";
  for (std::string_view integer : {"TINYINT", "SMALLINT", "INTEGER", "BIGINT", "HUGEINT",
                                   "UTINYINT", "USMALLINT", "UINTEGER", "UBIGINT"}) {
    if (t == integer) return "BIGINT";
  }
  if (t == "FLOAT" || t == "REAL" || t == "DOUBLE") return "DOUBLE";
  if (t == "DATE") return "DATE";
  if (t == "VARCHAR") return settled == "DATE" ? "DATE" : "VARCHAR";
  if (t == "BOOLEAN") return "VARCHAR";
  return std::string(settled);
}

std::vector<std::string> ProfileNames(const nlohmann::ordered_json& profile) {
  std::vector<std::string> out;
  if (!profile.is_object() || !profile.contains("columns") || !profile["columns"].is_object())
    return out;
  for (const auto& [name, column] : profile["columns"].items()) out.push_back(name);
  return out;
}

ProfileResult ProfileRows(const core::Rows& rows, std::vector<core::ColumnGuess>& guesses,
                          const core::OMap* missing_tokens,
                          const std::map<std::string, std::string>* native_types,
                          core::Progress* progress, std::optional<core::Date> today) {
  // The evidence's own copy is made while the columns are profiled; until
  // then they read `rows` in place.
  auto copy =
      std::async(std::launch::async, [&rows] { return std::make_shared<const core::Rows>(rows); });
  ProfileResult result =
      ProfileRows(std::shared_ptr<const core::Rows>(std::shared_ptr<const void>(), &rows), guesses,
                  missing_tokens, native_types, progress, today);
  result.internals.rows = copy.get();
  return result;
}

ProfileResult ProfileRows(std::shared_ptr<const core::Rows> shared_rows,
                          std::vector<core::ColumnGuess>& guesses, const core::OMap* missing_tokens,
                          const std::map<std::string, std::string>* native_types,
                          core::Progress* progress, std::optional<core::Date> today) {
  const core::Rows& rows = *shared_rows;
  core::Progress& report = progress != nullptr ? *progress : core::NullProgress();
  report.Stage("profile", static_cast<int64_t>(guesses.size()));
  const core::Date day = today ? *today : LocalToday();
  rows.Col("");  // builds the name index, after which workers may read the rows at once

  // Columns are independent: workers take them in order, each into its own
  // slot, and this thread merges the slots in guess order.
  struct Slot {
    nlohmann::json profile;
    Internals evidence;
    std::exception_ptr error;
    bool done = false;
  };
  std::vector<Slot> slots(guesses.size());
  std::mutex mu;
  std::condition_variable ready;
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  auto work = [&] {
    for (size_t idx = next++; idx < guesses.size() && !stop; idx = next++) {
      Slot& slot = slots[idx];
      try {
        core::ColumnGuess& guess = guesses[idx];
        const auto tokens = TokensOf(missing_tokens, guess.original_name);
        ColumnInput in{guess.original_name,
                       ColumnCells(rows, guess.original_name),
                       &guess,
                       tokens ? &*tokens : nullptr,
                       native_types,
                       day};
        slot.profile = ProfileColumn(in, slot.evidence);
      } catch (...) {  // a worker thread: its failure is rethrown on the merging thread
        slot.error = std::current_exception();
      }
      std::lock_guard lock(mu);
      slot.done = true;
      ready.notify_all();
    }
  };
  const size_t worker_count = ProfileWorkers(guesses.size(), rows.Len());
  ProfileResult result;
  core::OMap columns;
  {
    std::vector<std::jthread> workers;
    // Stops the workers when progress reporting throws, before they are joined.
    struct StopOnExit {
      std::atomic<bool>& stop;
      ~StopOnExit() { stop = true; }
    } stop_on_exit{stop};
    for (size_t idx = 0; idx < worker_count; ++idx) workers.emplace_back(work);
    for (size_t idx = 0; idx < guesses.size(); ++idx) {
      report.Update(static_cast<int64_t>(idx), "");
      {
        std::unique_lock lock(mu);
        ready.wait(lock, [&] { return slots[idx].done; });
      }
      Slot& slot = slots[idx];
      if (slot.error) std::rethrow_exception(slot.error);
      MergeEvidence(slot.evidence, result.internals);
      // The column's keys come out sorted, as a plain map writes them.
      columns.Set(guesses[idx].original_name, nlohmann::ordered_json::parse(slot.profile.dump()));
      slot = Slot{.done = true};
    }
  }
  report.Update(static_cast<int64_t>(guesses.size()), "");
  result.internals.rows = std::move(shared_rows);
  result.profile = nlohmann::ordered_json::object();
  result.profile["rows"] = rows.Len();
  result.profile["columns"] = columns.ToValue();
  return result;
}

}  // namespace ks::files::quality

// Finding the changeable parts of an expert's query and making its template.
#include "answer/expert_template.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

#include "answer/ascii.h"
#include "answer/expert_sql.h"
#include "answer/sql_scan.h"

namespace ks::answer {
namespace {

using Run = std::span<const SqlTok>;

// A plain string longer than this is a time stamp or a text, not a day.
constexpr size_t kMaxDayStringChars = 20;

std::string_view Trim(std::string_view text) {
  return ToStd(absl::StripAsciiWhitespace(ToAbsl(text)));
}

bool IsSymbol(const SqlTok& tok, std::string_view symbol) {
  return tok.kind == TokKind::kSymbol && tok.text == symbol;
}

bool IsComparison(const SqlTok& tok) {
  if (tok.kind != TokKind::kSymbol) return false;
  for (std::string_view symbol : {"=", "<>", "!=", "<", "<=", ">", ">="}) {
    if (tok.text == symbol) return true;
  }
  return false;
}

// The day a text begins with: ten characters YYYY-MM-DD, then the end, a blank or "T".
std::optional<std::string> ReadsAsDay(std::string_view text) {
  // The size test comes first, so the ten-character cut is full length before it is parsed.
  // "2024-01-05 10:00" gives "2024-01-05", with the time dropped, while "2024-01-055" gives none
  // because its eleventh character is a digit.
  if (text.size() < 10 || !ParseDay(text.substr(0, 10))) return std::nullopt;
  if (text.size() > 10 && text[10] != ' ' && text[10] != 'T') return std::nullopt;
  return std::string(text.substr(0, 10));
}

// A date literal may span several tokens, so the index of the last one tells Walk where to resume.
struct DateAt {
  std::string day;
  size_t last = 0;  // index of the literal's last token
};

// Tries the keyword forms first and a bare string last. A keyword that does not open a date
// literal gives none at once: in "date >= '2024-01-05'" the word date is followed by no string,
// and the string is read by itself when the walk reaches it.
std::optional<DateAt> DateLiteralAt(Run tokens, size_t i) {
  const size_t n = tokens.size();
  const SqlTok& tok = tokens[i];
  auto string_day = [&](size_t at) -> std::optional<std::string> {
    if (at >= n || tokens[at].kind != TokKind::kString) return std::nullopt;
    return ReadsAsDay(tokens[at].Value());
  };
  if (tok.Is("DATE") || tok.Is("TIMESTAMP")) {
    if (std::optional<std::string> day = string_day(i + 1)) return DateAt{*day, i + 1};
    return std::nullopt;
  }
  // CAST ( '...' AS type ) is six tokens, so the closing parenthesis must stand at i + 5; the
  // bound on i + 5 covers the other index reads too.
  if (tok.Is("CAST") && i + 5 < n && IsSymbol(tokens[i + 1], "(") && tokens[i + 3].Is("AS") &&
      IsSymbol(tokens[i + 5], ")")) {
    if (std::optional<std::string> day = string_day(i + 2)) return DateAt{*day, i + 5};
    return std::nullopt;
  }
  if (tok.Is("TO_DATE") && i + 2 < n && IsSymbol(tokens[i + 1], "(")) {
    std::optional<std::string> day = string_day(i + 2);
    if (!day) return std::nullopt;
    // The closing parenthesis is the one at the depth of TO_DATE itself, so parentheses nested in
    // the later arguments do not end the literal early.
    for (size_t at = i + 3; at < n; ++at) {
      if (IsSymbol(tokens[at], ")") && tokens[at].depth == tok.depth) return DateAt{*day, at};
    }
    return std::nullopt;
  }
  if (tok.kind == TokKind::kString) {
    const std::string value = tok.Value();
    // Exactly 20 characters is already too long. "2024-01-05 10:00:00" has 19 and counts as a day;
    // a trailing "Z" makes it 20 and it does not. The limit applies to bare strings, not to those
    // behind DATE, TIMESTAMP, CAST or TO_DATE.
    if (value.size() >= kMaxDayStringChars) return std::nullopt;
    if (std::optional<std::string> day = ReadsAsDay(value)) return DateAt{*day, i};
  }
  return std::nullopt;
}

// The column reference of `length` tokens ending just before `end`; none when out of range.
std::string ColumnBefore(Run tokens, size_t end, size_t length) {
  // Both values are unsigned, so without this test end - length would wrap round near the start of
  // the query.
  if (end < length) return "";
  std::optional<QualifiedName> column = QualifiedColumn(tokens.subspan(end - length, length));
  return column ? column->name : "";
}

struct Comparison {
  std::string column;
  std::string op;
};

// The column and operator just before a literal at token i ("amount >= 10").
std::optional<Comparison> ComparisonBefore(Run tokens, size_t i) {
  if (i < 2 || !IsComparison(tokens[i - 1])) return std::nullopt;
  // Three tokens read "s.amount" and one reads a bare "amount". "dbo.sales.amount" is already
  // settled by its last three tokens, since the schema and qualifier are not kept.
  for (size_t length : {3, 1, 5}) {
    std::string column = ColumnBefore(tokens, i - 1, length);
    if (!column.empty()) return Comparison{std::move(column), tokens[i - 1].text};
  }
  return std::nullopt;
}

// The column and operator of a string inside "column [NOT] IN (...)".
std::optional<Comparison> InListBefore(Run tokens, size_t i) {
  // Steps back over strings and commas to the first entry of the list. A number or anything else
  // in between stops the walk short of the parenthesis, and the string is then not taken as a list
  // value.
  size_t at = i;
  while (at > 0 && (tokens[at - 1].kind == TokKind::kString || IsSymbol(tokens[at - 1], ","))) {
    --at;
  }
  if (at < 2 || !IsSymbol(tokens[at - 1], "(") || !tokens[at - 2].Is("IN")) return std::nullopt;
  // `before` is the exclusive end of the column reference. In region NOT IN ('a', 'b') with i at
  // 'b' (token 6), at becomes 4 and before 2, the place of IN; NOT moves it to 1, and the one
  // token before that is region.
  size_t before = at - 2;
  std::string op = "in";
  if (before > 0 && tokens[before - 1].Is("NOT")) {
    op = "not_in";
    --before;
  }
  for (size_t length : {3, 1}) {
    std::string column = ColumnBefore(tokens, before, length);
    if (!column.empty()) return Comparison{std::move(column), op};
  }
  return std::nullopt;
}

// One date literal tied to a column. The half-open range a to b counts characters in the trimmed
// query and covers the whole literal, including a DATE keyword or a CAST call.
struct DateLit {
  std::string col;
  std::string op;  // empty inside BETWEEN
  std::string val;
  size_t a = 0;
  size_t b = 0;
  int between = 0;  // 1: BETWEEN's lower bound, 2: its upper bound
  bool used = false;

  // A date compared with "=", "<>" or "!=" is neither bound, so it cannot join a period and ends
  // up as a single day.
  bool Lower() const { return between == 1 || op == ">=" || op == ">"; }
  bool Upper() const { return between == 2 || op == "<" || op == "<="; }
};

// What one walk over the tokens collects.
struct Found {
  std::vector<DateLit> dates;
  std::vector<Placeholder> tops;
  std::map<std::string, Placeholder> values;  // by "column|op", lower case
};

void NoteDate(Run tokens, size_t i, const DateAt& literal, Found& found) {
  DateLit date{.val = literal.day, .a = tokens[i].pos, .b = tokens[literal.last].end};
  if (std::optional<Comparison> comparison = ComparisonBefore(tokens, i)) {
    date.col = comparison->column;
    date.op = comparison->op;
  } else {
    // No comparison stands directly before the literal, so look for a BETWEEN. The upper bound of
    // BETWEEN CAST('...' AS DATE) AND CAST('...' AS DATE) starts exactly eight tokens after
    // BETWEEN; a smaller window would miss it.
    for (size_t back = 1; back <= 8 && back <= i; ++back) {
      const size_t at = i - back;
      if (!tokens[at].Is("BETWEEN")) continue;
      date.col = ColumnBefore(tokens, at, 3);
      if (date.col.empty()) date.col = ColumnBefore(tokens, at, 1);
      // The token right after BETWEEN starts the lower bound; a literal further on is taken as the
      // upper one.
      date.between = back == 1 ? 1 : 2;
      break;
    }
  }
  // A date with no column is dropped, so it stays as written in the template.
  if (!date.col.empty()) found.dates.push_back(std::move(date));
}

void NoteValue(Run tokens, size_t i, Found& found) {
  std::optional<Comparison> comparison = ComparisonBefore(tokens, i);
  if (!comparison) comparison = InListBefore(tokens, i);
  if (!comparison) return;
  const std::string& op = comparison->op;
  // Strings compared by order, such as name < 'M', do not become changeable values.
  if (op != "=" && op != "<>" && op != "!=" && op != "in" && op != "not_in") return;
  // Region = 'a' and region = 'b' share one part, but "=" and "in" on the same column make two,
  // because the operator is in the key.
  const std::string key = Lower(comparison->column) + "|" + op;
  auto [it, made] = found.values.try_emplace(key);
  Placeholder& part = it->second;
  if (made) {
    part = Placeholder{.kind = "value",
                       .column = comparison->column,
                       .op = op,
                       .suggested = op == "=" || op == "in"};
  }
  const std::string value = tokens[i].Value();
  // The value list is free of duplicates regardless of case, while every occurrence still adds a
  // span. For 'North' and later 'north' there is one value and two spans, so both places get the
  // marker.
  const bool known = std::any_of(part.values.begin(), part.values.end(),
                                 [&](const std::string& had) { return EqualFold(had, value); });
  if (!known) part.values.push_back(value);
  part.spans.push_back({.role = "value", .a = tokens[i].pos, .b = tokens[i].end});
}

void NoteTop(Run tokens, size_t i, Found& found) {
  const bool after_limit = i >= 1 && (tokens[i - 1].Is("TOP") || tokens[i - 1].Is("LIMIT"));
  const bool after_fetch = i >= 2 && (tokens[i - 1].Is("FIRST") || tokens[i - 1].Is("NEXT")) &&
                           tokens[i - 2].Is("FETCH");
  int64_t n = 0;
  // Besides the position after the keyword, the number must be a positive whole one that fits 64
  // bits: LIMIT 0 and LIMIT 10.5 are left alone.
  if (!(after_limit || after_fetch) || !absl::SimpleAtoi(ToAbsl(tokens[i].text), &n) || n <= 0) {
    return;
  }
  found.tops.push_back(
      Placeholder{.kind = "top",
                  .n = n,
                  .suggested = true,
                  .spans = {{.role = "top", .a = tokens[i].pos, .b = tokens[i].end}}});
}

Found Walk(Run tokens) {
  Found found;
  for (size_t i = 0; i < tokens.size(); ++i) {
    // Dates are tried before plain strings, so a string that reads as a day is never noted as a
    // value, even when NoteDate drops it.
    if (std::optional<DateAt> literal = DateLiteralAt(tokens, i)) {
      NoteDate(tokens, i, *literal, found);
      // Jumps to the literal's last token, and the loop's ++i then leaves it. Otherwise the string
      // inside DATE '...' would be read a second time.
      i = literal->last;
    } else if (tokens[i].kind == TokKind::kString) {
      NoteValue(tokens, i, found);
    } else if (tokens[i].kind == TokKind::kNumber) {
      NoteTop(tokens, i, found);
    }
  }
  return found;
}

// Pairs the noted date literals of one column into periods; the rest become single days.
void PairPeriods(std::vector<DateLit>& dates, std::vector<Placeholder>& periods,
                 std::vector<Placeholder>& days) {
  // Each round takes the first unused date and looks ahead for the bound it lacks on the same
  // column name, ignoring case. With d >= A, d < B, d >= C, d < D it pairs A with B, then C with
  // D, as used dates are skipped.
  for (size_t first = 0; first < dates.size(); ++first) {
    if (dates[first].used) continue;
    std::optional<size_t> lower, upper;
    if (dates[first].Lower()) lower = first;
    if (dates[first].Upper()) upper = first;
    for (size_t later = first + 1; later < dates.size() && !(lower && upper); ++later) {
      const DateLit& date = dates[later];
      if (date.used || !EqualFold(date.col, dates[first].col)) continue;
      if (!lower && date.Lower()) {
        lower = later;
      } else if (!upper && date.Upper()) {
        upper = later;
      }
    }
    if (!lower || !upper) continue;
    DateLit& low = dates[*lower];
    DateLit& high = dates[*upper];
    low.used = high.used = true;
    Placeholder period{.kind = "period", .column = low.col, .suggested = true};
    // Periods are kept half-open, from start up to but not including end, and the flags record
    // which bound was shifted. BETWEEN '2024-01-01' AND '2024-01-31' is stored with end 2024-02-01
    // and end_inclusive set; > '2023-12-31' is stored with start 2024-01-01 and start_strict set.
    period.start_strict = low.op == ">";
    period.start = period.start_strict ? NextDay(low.val) : low.val;
    period.end_inclusive = high.op == "<=" || high.between == 2;
    period.end = period.end_inclusive ? NextDay(high.val) : high.val;
    // Equal periods share one part even on different columns, and the first column's name is kept.
    // The flags must match too: <= '2024-01-31' and < '2024-02-01' have the same end, but a shared
    // marker would put the same text in both places, where the two operators need different days.
    auto same = std::find_if(periods.begin(), periods.end(), [&](const Placeholder& had) {
      return had.start == period.start && had.end == period.end &&
             had.start_strict == period.start_strict && had.end_inclusive == period.end_inclusive;
    });
    // Insertion may move the vector's storage, so the iterator it returns is the one to use below.
    if (same == periods.end()) same = periods.insert(periods.end(), std::move(period));
    same->spans.push_back({.role = "start", .a = low.a, .b = low.b});
    same->spans.push_back({.role = "end", .a = high.a, .b = high.b});
  }
  for (const DateLit& date : dates) {
    if (date.used) continue;
    // Single days are merged by the day alone, whatever their column or operator; the part carries
    // the first one's column.
    auto same = std::find_if(days.begin(), days.end(),
                             [&](const Placeholder& had) { return had.day == date.val; });
    if (same == days.end()) {
      same = days.insert(
          days.end(),
          Placeholder{.kind = "date", .column = date.col, .day = date.val, .suggested = true});
    }
    same->spans.push_back({.role = "day", .a = date.a, .b = date.b});
  }
}

std::string PlaceholderLabel(const Calendar& calendar, const Placeholder& part) {
  if (part.kind == "top") return absl::StrCat("the number of rows: ", part.n);
  if (part.kind == "date")
    return absl::StrCat("the day: ", part.day, " (", Words(part.column), ")");
  if (part.kind == "value") {
    return absl::StrCat(Words(part.column), " = ", absl::StrJoin(part.values, ", "));
  }
  if (part.kind == "period") {
    const Period period{.start = part.start, .end = part.end};
    return absl::StrCat("the period: ", calendar.Label(period), " (", Words(part.column), ")");
  }
  return part.kind;
}

// Gives "{{p1.start}}", "{{p1.end}}" or "{{p2.day}}" for dates, and "{{p3}}" for values and row
// limits. CollapseInLists merges only the form without a role.
std::string MarkerOf(const Placeholder& part, const LitSpan& span) {
  if (span.role == "value" || span.role == "top") return "{{" + part.name + "}}";
  return "{{" + part.name + "." + span.role + "}}";
}

// The length of a marker without a role ("{{p12}}") at `at`, or 0.
size_t PlainMarkerAt(std::string_view text, size_t at) {
  // `at` may equal the text's size, where substr gives an empty view, but must not exceed it,
  // where substr throws.
  if (text.substr(at, 3) != "{{p") return 0;
  size_t end = at + 3;
  while (end < text.size() && absl::ascii_isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end == at + 3 || text.substr(end, 2) != "}}") return 0;
  return end + 2 - at;
}

// "{{p4}}, {{p4}}" becomes "{{p4}}"; a run that mixes markers stays.
std::string CollapseInLists(std::string_view text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t length = PlainMarkerAt(text, at);
    if (length == 0) {
      out.push_back(text[at++]);
      continue;
    }
    const std::string_view first = text.substr(at, length);
    size_t run_end = at + length;
    bool mixed = false;
    for (;;) {
      // White space and the comma are looked past on trial. run_end moves only once another marker
      // is found, so a separator before anything else is copied unchanged.
      size_t next = run_end;
      while (next < text.size() && absl::ascii_isspace(static_cast<unsigned char>(text[next])))
        ++next;
      if (next >= text.size() || text[next] != ',') break;
      ++next;
      while (next < text.size() && absl::ascii_isspace(static_cast<unsigned char>(text[next])))
        ++next;
      const size_t more = PlainMarkerAt(text, next);
      if (more == 0) break;
      mixed = mixed || text.substr(next, more) != first;
      run_end = next + more;
    }
    // One differing marker keeps the whole run: "{{p4}}, {{p4}}, {{p5}}" is copied in full,
    // separators included.
    out += mixed ? text.substr(at, run_end - at) : first;
    at = run_end;
  }
  return out;
}

}  // namespace

// Steps over month and year ends, so 2024-01-31 gives 2024-02-01. Text that is not a day comes
// back unchanged.
std::string NextDay(std::string_view day) {
  std::optional<absl::CivilDay> parsed = ParseDay(day);
  return parsed ? FormatDay(*parsed + 1) : std::string(day);
}

std::string PrevDay(std::string_view day) {
  std::optional<absl::CivilDay> parsed = ParseDay(day);
  return parsed ? FormatDay(*parsed - 1) : std::string(day);
}

std::vector<Placeholder> FindPlaceholders(std::string_view sql, const Calendar& calendar) {
  if (sql.size() > kMaxExpertSqlChars) return {};
  // Token positions, and so all spans, count from the start of the trimmed text. MakeTemplate
  // trims in the same way; changing one without the other would shift every marker.
  const std::vector<SqlTok> tokens = ScanSql(Trim(sql));
  Found found = Walk(tokens);
  std::vector<Placeholder> parts;
  std::vector<Placeholder> days;
  PairPeriods(found.dates, parts, days);
  for (Placeholder& day : days) parts.push_back(std::move(day));
  for (Placeholder& top : found.tops) parts.push_back(std::move(top));
  for (auto& [key, value] : found.values) parts.push_back(std::move(value));
  // Names follow the order built above: periods, single days, row limits, then values sorted by
  // key. A query with one period, one LIMIT and one value gets p1, p2 and p3, wherever they stand
  // in the text.
  for (size_t i = 0; i < parts.size(); ++i) {
    parts[i].name = absl::StrCat("p", i + 1);
    parts[i].label = PlaceholderLabel(calendar, parts[i]);
  }
  return parts;
}

// Needs the query text the parts were found in, since spans are plain offsets. For example, d >=
// '2024-01-01' AND d < '2024-02-01' becomes d >= {{p1.start}} AND d < {{p1.end}}. Bad spans throw
// TemplateError before any text is replaced.
std::string MakeTemplate(std::string_view sql, const std::vector<Placeholder>& parts) {
  sql = Trim(sql);
  struct Rep {
    size_t a = 0;
    size_t b = 0;
    std::string text;
  };
  std::vector<Rep> reps;
  for (const Placeholder& part : parts) {
    if (part.spans.empty()) {
      throw TemplateError(
          absl::StrFormat("the changeable part %s has no place in the query", part.name));
    }
    for (const LitSpan& span : part.spans) {
      // Parts can also be read from JSON, so their offsets are checked here. An empty or reversed
      // range is refused, as is one that runs past the end.
      if (span.a >= span.b || span.b > sql.size()) {
        throw TemplateError(absl::StrFormat(
            "the changeable part %s is out of place: run the query again", part.name));
      }
      reps.push_back({span.a, span.b, MarkerOf(part, span)});
    }
  }
  std::sort(reps.begin(), reps.end(), [](const Rep& x, const Rep& y) { return x.a < y.a; });
  for (size_t i = 1; i < reps.size(); ++i) {
    // After sorting by start, comparing neighbours is enough to find an overlap. Spans that merely
    // touch are allowed.
    if (reps[i].a < reps[i - 1].b) throw TemplateError("two changeable parts overlap");
  }
  std::string text(sql);
  // Replaces from the back, because a marker rarely has the literal's length and an early
  // replacement would move all later offsets.
  for (auto rep = reps.rbegin(); rep != reps.rend(); ++rep) {
    text.replace(rep->a, rep->b - rep->a, rep->text);
  }
  return CollapseInLists(text);
}

void to_json(nlohmann::json& json, const LitSpan& span) {
  json = {{"role", span.role}, {"a", span.a}, {"b", span.b}};
}

// Missing keys take the defaults, and a span without "a" and "b" becomes the empty range 0 to 0,
// which MakeTemplate refuses. A value of the wrong JSON type throws.
void from_json(const nlohmann::json& json, LitSpan& span) {
  span.role = json.value("role", "");
  span.a = json.value("a", size_t{0});
  span.b = json.value("b", size_t{0});
}

void to_json(nlohmann::json& json, const Placeholder& part) {
  json = {{"name", part.name}, {"kind", part.kind}};
  // Empty texts are left out, as are empty lists, a zero n and false flags below. from_json fills
  // in the same defaults, so a part survives the round trip; a changed default must be changed on
  // both sides.
  auto text = [&](const char* key, const std::string& value) {
    if (!value.empty()) json[key] = value;
  };
  text("column", part.column);
  text("start", part.start);
  text("end", part.end);
  text("day", part.day);
  if (!part.values.empty()) json["values"] = part.values;
  text("op", part.op);
  if (part.n != 0) json["n"] = part.n;
  if (part.end_inclusive) json["end_inclusive"] = true;
  if (part.start_strict) json["start_strict"] = true;
  json["suggested"] = part.suggested;
  json["label"] = part.label;
  if (!part.spans.empty()) json["spans"] = part.spans;
}

void from_json(const nlohmann::json& json, Placeholder& part) {
  part.name = json.value("name", "");
  part.kind = json.value("kind", "");
  part.column = json.value("column", "");
  part.start = json.value("start", "");
  part.end = json.value("end", "");
  part.day = json.value("day", "");
  part.values = json.value("values", std::vector<std::string>{});
  part.op = json.value("op", "");
  // The default's type decides the type read: a plain 0 would read the number as int and could cut
  // a large one short.
  part.n = json.value("n", int64_t{0});
  part.end_inclusive = json.value("end_inclusive", false);
  part.start_strict = json.value("start_strict", false);
  part.suggested = json.value("suggested", false);
  part.label = json.value("label", "");
  part.spans = json.value("spans", std::vector<LitSpan>{});
}

}  // namespace ks::answer

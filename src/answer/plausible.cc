/*
 * Looks for signs that an answer, though computed without error, is not what the question meant,
 * and words each as a message for the user. CheckChoices works from structured choices and their
 * shaped result; CheckSql works from query text and its rows. For SQL, SqlTokens cuts the text
 * into simple tokens, which MixedAndOr reads with a stack of nesting levels and UnknownValues
 * reads in windows of three. Both entry points share the messages for a share of 0 or 100. In
 * doubt, such as an ambiguous column or an incomplete sample, the checks stay silent.
 */
#include "answer/plausible.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <re2/re2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>

#include "answer/ascii.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

constexpr char kAllMessage[] =
    "The share came out at exactly 100%: the condition meant to pick out the part matched every "
    "row. Please check the condition, and the values it compares with.";
constexpr char kNoneMessage[] =
    "The share came out at exactly 0%: the condition meant to pick out the part matched no rows. "
    "Please check the condition, and the values it compares with.";
constexpr size_t kSamplesShown = 4;

re2::StringPiece Piece(std::string_view text) { return {text.data(), text.size()}; }

// Group 1 is the whole phrase and the inner groups capture nothing, so AsksArithmetic receives
// "subtracted" and not just its ending.
const RE2& ArithmeticWords() {
  static const RE2 kPattern(
      R"((?i)\b(minus|subtract(?:ed|ing)?|deduct(?:ed|ing)?|difference\s+between|multiplied\s+by|divided\s+by)\b)");
  return kPattern;
}
// Captures the word before "times", which decides whether the phrase multiplies: "price times
// quantity" does, "how many times the" does not.
const RE2& Multiplication() {
  static const RE2 kPattern(R"((?i)\b([\p{L}]+)\s+times\s+(?:the\s+)?[\p{L}]+)");
  return kPattern;
}
const RE2& ShareQuestion() {
  // The percent sign stands outside the word boundaries: in "50% of sales" it is followed by a
  // space, where \b could not match.
  static const RE2 kPattern(R"((?i)\b(share|percent(age)?|proportion|ratio|what\s+part)\b|%)");
  return kPattern;
}

// Words that, just before "times", count occasions rather than multiply.
const absl::flat_hash_set<std::string_view>& NotTimesWords() {
  static const auto* const kWords = new absl::flat_hash_set<std::string_view>{
      "many", "how",      "several", "two",  "three", "four", "five",  "ten",
      "few",  "multiple", "more",    "some", "all",   "at",   "other", "same"};
  return *kWords;
}

// Keyword -> the clause name of an "and_or" message; "" ends a part without renaming it.
const absl::flat_hash_map<std::string_view, std::string_view>& ClauseNames() {
  // A comma ends a part so that neighbouring items are judged apart: "a AND b, c OR d" mixes
  // nothing. Keys are in capitals, as SqlTokens writes unquoted words.
  static const auto* const kNames =
      new absl::flat_hash_map<std::string_view, std::string_view>{{"SELECT", "select list"},
                                                                  {"FROM", ""},
                                                                  {"WHERE", "WHERE clause"},
                                                                  {"HAVING", "HAVING clause"},
                                                                  {"ON", "join condition"},
                                                                  {"WHEN", "CASE condition"},
                                                                  {"THEN", ""},
                                                                  {"ELSE", ""},
                                                                  {"END", ""},
                                                                  {"JOIN", ""},
                                                                  {"GROUP", ""},
                                                                  {"ORDER", ""},
                                                                  {"LIMIT", ""},
                                                                  {"UNION", ""},
                                                                  {"FETCH", ""},
                                                                  {"QUALIFY", "QUALIFY clause"},
                                                                  {",", ""}};
  return *kNames;
}

// Three decimals absorb floating-point noise, so that 99.99999999 compares equal to 100 in the
// share checks.
double Round3(double value) { return std::round(value * 1000) / 1000; }

// Uses Unicode case folding, so "É" equals "é", which lower-casing ASCII letters alone would miss.
bool FoldEqual(std::string_view a, std::string_view b) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())))
             .caseCompare(icu::UnicodeString::fromUTF8(
                              icu::StringPiece(b.data(), static_cast<int32_t>(b.size()))),
                          U_FOLD_CASE_DEFAULT) == 0;
}

// Falls back to the words of the raw column name both when the table has no such column and when
// the column has no chat name.
std::string ChatName(const VTable& table, std::string_view column) {
  const VColumn* found = table.Column(column);
  if (found != nullptr && !found->chat.empty()) return found->chat;
  return Words(column);
}

// "a", "a and b", "a, b and c".
std::string JoinWith(const std::vector<std::string>& texts, std::string_view word) {
  if (texts.size() <= 1) return texts.empty() ? "" : texts[0];
  std::vector<std::string> head(texts.begin(), texts.end() - 1);
  return StrCat(absl::StrJoin(head, ", "), " ", word, " ", texts.back());
}

// Bytes from 0x80 up belong to UTF-8 sequences, and counting them as word bytes keeps a name with
// accented letters in one token.
bool IsWordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return absl::ascii_isalnum(byte) || c == '_' || byte >= 0x80;
}

bool IsOperatorByte(char c) { return c == '!' || c == '<' || c == '>' || c == '='; }

char ClosingQuote(char open) { return open == '[' ? ']' : open; }

}  // namespace

// Returns the first arithmetic phrase in lower case, or "times" for a multiplication, or an empty
// string when the question asks for neither. The explicit phrases are tried first, so "price times
// quantity minus cost" gives "minus".
std::string AsksArithmetic(std::string_view question) {
  std::string word;
  if (RE2::PartialMatch(Piece(question), ArithmeticWords(), &word)) {
    // "divided   by" reads as "divided by", so that later tests of the word hold.
    static const RE2 kBlanks(R"(\s+)");
    RE2::GlobalReplace(&word, kBlanks, " ");
    return Lower(word);
  }
  re2::StringPiece rest = Piece(question);
  // Each match is consumed, so a harmless "how many times the" does not hide a real multiplication
  // later in the question.
  while (RE2::FindAndConsume(&rest, Multiplication(), &word)) {
    // The pattern's letters may be outside ASCII; only ASCII words can be in the set.
    if (!NotTimesWords().contains(Lower(word))) return "times";
  }
  return "";
}

// Only a single-row result can be one share. Takes the first column whose name or label speaks of
// a share and whose cell reads as a number; a cell that does not is passed over for the next such
// column.
std::optional<double> ShareValue(const CheckedTable& table) {
  if (table.rows.size() != 1) return std::nullopt;
  const std::vector<Cell>& row = table.rows[0];
  for (size_t index = 0; index < table.columns.size() && index < row.size(); ++index) {
    const std::string text =
        Lower(StrCat(table.columns[index].name, " ", table.columns[index].label));
    if (!ContainsAny(text, {"share", "%", "percent", "pct"})) continue;
    if (const std::optional<double> value = ToFloat(row[index])) return Round3(*value);
  }
  return std::nullopt;
}

std::vector<AnswerCheck> CheckChoices(const Choices& choices, const Vocab& vocab,
                                      std::string_view question, const CheckedTable* shaped) {
  std::vector<AnswerCheck> checks;
  const VTable* table = vocab.Table(choices.table);
  if (table == nullptr) return checks;

  const std::string word = AsksArithmetic(question);
  // Stays true only when each measure is a bare column. One counting rows, one with a non-zero
  // measure_id, or no measure at all withholds the calculation warning.
  bool plain_total = !choices.measures.empty();
  for (const Measure& measure : choices.measures) {
    if (measure.measure_id != 0 || measure.column.empty() || measure.column == "*") {
      plain_total = false;
    }
    // A measure with a `per` already divides, so a question saying "divided by" has its
    // calculation. The exact comparison relies on AsksArithmetic returning lower case with single
    // blanks.
    if (word == "divided by" && !measure.per.empty()) plain_total = false;
  }
  if (!word.empty() && plain_total && choices.output != "list") {
    std::vector<std::string> names;
    for (const Measure& measure : choices.measures)
      names.push_back(ChatName(*table, measure.column));
    checks.push_back(
        {"calculation",
         absl::StrFormat("Your question asks for a calculation (“%s”), but this answer adds up %s "
                         "as it is. Please check it is the figure you asked for.",
                         word, JoinWith(names, "and"))});
  }
  if ((choices.output == "share" || !choices.share_of.empty()) && shaped != nullptr) {
    const std::optional<double> share = ShareValue(*shaped);
    // The exact comparison of doubles works because ShareValue has rounded: 0 and 100 are whole
    // numbers that a double holds exactly.
    if (share && (*share == 0 || *share == 100)) {
      checks.push_back({"all_or_nothing", *share == 0 ? kNoneMessage : kAllMessage});
    }
  }
  return checks;
}

std::vector<AnswerCheck> CheckSql(std::string_view sql, const Vocab* vocab,
                                  std::string_view question,
                                  const std::vector<std::string>& column_names,
                                  const std::vector<std::vector<Cell>>& rows) {
  std::vector<AnswerCheck> checks;
  // Findings are added in a fixed order: mixed conditions, then a share of all or nothing, then
  // unknown values.
  if (const std::string clause = MixedAndOr(sql); !clause.empty()) {
    checks.push_back(
        {"and_or", StrCat("The query combines AND and OR in its ", clause,
                          " without parentheses, so AND is applied first — which may not be the "
                          "conditions you meant. Please check the conditions (the query is under "
                          "“How this was worked out”).")});
  }
  if (rows.size() == 1 && RE2::PartialMatch(Piece(question), ShareQuestion())) {
    const std::vector<Cell>& row = rows[0];
    for (size_t index = 0; index < column_names.size() && index < row.size(); ++index) {
      const std::string name = Lower(column_names[index]);
      if (!ContainsAny(name, {"share", "pct", "percent", "ratio"})) continue;
      const std::optional<double> value = ToFloat(row[index]);
      if (!value) continue;
      const double rounded = Round3(*value);
      // A ratio may run from 0 to 1, so 1 means the whole there, while 1 in a column named "pct"
      // may be one percent and is left alone. The loop stops at the first finding, so one row
      // gives at most one such message.
      if (rounded == 0 || rounded == 100 || (rounded == 1 && Contains(name, "ratio"))) {
        checks.push_back({"all_or_nothing", rounded == 0 ? kNoneMessage : kAllMessage});
        break;
      }
    }
  }
  for (std::string& message : UnknownValues(sql, vocab)) {
    checks.push_back({"unknown_value", std::move(message)});
  }
  return checks;
}

// Comments, blanks and other signs leave no token. Unquoted words come out in capitals, quoted
// names in lower case after a zero byte, and string literals in `str` with `lit` set and an empty
// word. Only what the two readers need is told apart; this is no full SQL parser.
std::vector<CheckToken> SqlTokens(std::string_view sql) {
  std::vector<CheckToken> tokens;
  size_t at = 0;
  while (at < sql.size()) {
    const char c = sql[at];
    const std::string_view rest = sql.substr(at);
    if (rest.starts_with("--")) {
      const size_t line_end = sql.find('\n', at);
      at = line_end == std::string_view::npos ? sql.size() : line_end + 1;
    } else if (rest.starts_with("/*")) {
      const size_t close = sql.find("*/", at + 2);
      if (close == std::string_view::npos) break;
      at = close + 2;
    } else if (c == '"' || c == '`' || c == '[') {
      const size_t close = sql.find(ClosingQuote(c), at + 1);
      if (close == std::string_view::npos) {
        // The zero byte keeps a quoted name from passing for a keyword: a column written "or"
        // becomes \0or and never equals OR. With no closing quote, the rest of the text cannot be
        // read and the scan ends.
        tokens.push_back({.word = std::string(1, '\0')});
        break;
      }
      tokens.push_back(
          {.word = StrCat(std::string(1, '\0'), Lower(sql.substr(at + 1, close - at - 1)))});
      at = close + 1;
    } else if (c == '\'') {
      std::string content;
      ++at;
      while (at < sql.size()) {
        if (sql[at] != '\'') {
          // A doubled quote stands for one quote inside the literal: 'O''Brien' gives O'Brien. A
          // literal left open runs to the end of the text and is still added.
          content += sql[at++];
        } else if (at + 1 < sql.size() && sql[at + 1] == '\'') {
          content += '\'';
          at += 2;
        } else {
          ++at;
          break;
        }
      }
      tokens.push_back({.str = std::move(content), .lit = true});
    } else if (c == '(' || c == ')' || c == ',') {
      tokens.push_back({.word = std::string(1, c)});
      ++at;
    } else if (IsWordByte(c)) {
      const size_t start = at;
      while (at < sql.size() && (IsWordByte(sql[at]) || sql[at] == '.' || sql[at] == '$')) ++at;
      // Dots stay inside the word, so t.status is one token, T.STATUS, and KnownColumn takes the
      // part after the last dot.
      tokens.push_back({.word = absl::AsciiStrToUpper(ToAbsl(sql.substr(start, at - start)))});
    } else if (IsOperatorByte(c)) {
      const size_t start = at;
      while (at < sql.size() && IsOperatorByte(sql[at])) ++at;
      tokens.push_back({.word = std::string(sql.substr(start, at - start))});
    } else {
      ++at;
    }
  }
  return tokens;
}

// Names the first clause found to hold AND and OR at one nesting level, or returns an empty
// string. "a OR b AND c" is mixed; "(a OR b) AND c" is not, since the OR belongs to the inner
// level and the AND to the outer one.
std::string MixedAndOr(std::string_view sql) {
  struct Level {
    std::string clause;
    bool and_seen = false;
    bool or_seen = false;
    bool between = false;
  };
  // The outermost level is never popped, even by a stray closing parenthesis, so stack.back() is
  // valid throughout.
  std::vector<Level> stack(1);
  int open_cases = 0;
  std::string result;
  auto test = [&](const Level& level) {
    if (result.empty() && level.and_seen && level.or_seen) {
      result = level.clause.empty() ? "conditions" : level.clause;
    }
  };
  for (const CheckToken& token : SqlTokens(sql)) {
    const std::string& word = token.word;
    if (token.lit) continue;
    if (word == "(") {
      // The inner level starts with the outer clause's name, so a mix inside parentheses in a
      // WHERE is still reported there. A subquery renames only its own level, and the outer name
      // returns when it closes.
      stack.push_back({.clause = stack.back().clause});
    } else if (word == ")") {
      test(stack.back());
      if (stack.size() > 1) stack.pop_back();
    } else if (word == "OR") {
      stack.back().or_seen = true;
    } else if (word == "AND") {
      // The first AND after BETWEEN joins its two bounds and is no logical operator: "x BETWEEN 1
      // AND 5 OR y = 2" must not count as mixed.
      if (stack.back().between) {
        stack.back().between = false;
      } else {
        stack.back().and_seen = true;
      }
    } else if (word == "BETWEEN") {
      stack.back().between = true;
    } else if (word == "CASE") {
      // A CASE gets its own level, as parentheses do, so an AND within its WHEN does not mix with
      // an OR outside it.
      stack.push_back({.clause = "CASE condition"});
      ++open_cases;
    } else if (word == "END") {
      test(stack.back());
      // Only an END with an open CASE pops a level; any other END leaves the nesting as it is.
      if (open_cases > 0 && stack.size() > 1) {
        stack.pop_back();
        --open_cases;
      }
    } else if (auto found = ClauseNames().find(word); found != ClauseNames().end()) {
      Level& top = stack.back();
      // The part just ended is tested before its flags are cleared and before the new name is set,
      // so a mix is reported under the clause it stood in.
      test(top);
      top.and_seen = top.or_seen = top.between = false;
      if (!found->second.empty()) top.clause = std::string(found->second);
    }
  }
  // Levels still open when the text ends, the outermost among them, have had no closing token to
  // test them.
  for (const Level& level : stack) test(level);
  return result;
}

// Returns a column only when its samples can prove a value absent. Tables sharing the column name
// are accepted if their samples are equal; if they differ, the name alone cannot tell which is
// meant, and the result is null.
const VColumn* KnownColumn(const Vocab& vocab, std::string_view name) {
  if (!name.empty() && name.front() == '\0') name.remove_prefix(1);
  if (const size_t dot = name.rfind('.'); dot != std::string_view::npos)
    name = name.substr(dot + 1);
  const VColumn* known = nullptr;
  for (const VTable& table : vocab.Tables()) {
    const VColumn* column = table.Column(name);
    if (column == nullptr) continue;
    if (known != nullptr && known->samples != column->samples) return nullptr;  // ambiguous
    if (known == nullptr) known = column;
  }
  if (known == nullptr || known->kind != "text" || known->samples.empty()) return nullptr;
  if (vocab.kind == plugin::kKindFile) return known;
  // Outside files, the samples must cover all distinct values: 5 samples of 5 will do, 5 of 200
  // will not, as an unlisted value may well exist. A `distinct` of zero or less never qualifies.
  const bool all_sampled =
      known->distinct > 0 && static_cast<int64_t>(known->samples.size()) >= known->distinct;
  return all_sampled ? known : nullptr;
}

// Reads just the sequence name, operator, string literal. IN lists, LIKE and a literal on the left
// give no message.
std::vector<std::string> UnknownValues(std::string_view sql, const Vocab* vocab) {
  std::vector<std::string> messages;
  if (vocab == nullptr) return messages;
  const std::vector<CheckToken> tokens = SqlTokens(sql);
  absl::flat_hash_set<std::pair<std::string, std::string>> reported;
  // Adding 2 to the index, rather than taking 2 from the size, keeps the unsigned sum from
  // wrapping when there are fewer than three tokens.
  for (size_t index = 0; index + 2 < tokens.size(); ++index) {
    const std::string& name = tokens[index].word;
    const std::string& op = tokens[index + 1].word;
    const CheckToken& literal = tokens[index + 2];
    // A closing parenthesis before the operator means an expression, as in LOWER(status) = 'x',
    // whose result need not be among the samples. An empty word is a literal.
    if (name.empty() || name == "(" || name == ")" || name == ",") continue;
    if ((op != "=" && op != "!=" && op != "<>") || !literal.lit) continue;
    const VColumn* column = KnownColumn(*vocab, name);
    if (column == nullptr) continue;
    bool known_value = false;
    for (const std::string& sample : column->samples) {
      if (FoldEqual(sample, literal.str)) known_value = true;
    }
    // The pair is recorded without its operator, so one column and value are reported once, even
    // when compared with both = and <>.
    if (known_value || !reported.insert({column->name, literal.str}).second) continue;
    std::vector<std::string> shown;
    for (size_t at = 0; at < column->samples.size() && at < kSamplesShown; ++at) {
      shown.push_back(StrCat("“", column->samples[at], "”"));
    }
    messages.push_back(absl::StrFormat(
        "The query compares %s with “%s”, which is not one of its values (they are like %s), so "
        "that condition %s. Please check the condition.",
        Words(column->name), literal.str, absl::StrJoin(shown, ", "),
        op == "=" ? "keeps no row" : "leaves out no row: it keeps every row"));
  }
  return messages;
}

}  // namespace ks::answer

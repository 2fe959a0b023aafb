#include "answer/assembly/scrub.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <cctype>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer {
namespace {

constexpr std::string_view kMask = "…";
constexpr std::string_view kCastingSuffix = " when casting from source column ";
constexpr size_t kMaxHintNames = 5;

using WordSet = std::set<std::string, std::less<>>;

const WordSet& PlanningKinds() {
  static const WordSet kSet = {"Parser",     "Binder",          "Catalog",
                               "Syntax",     "Not implemented", "Missing Extension",
                               "Permission", "Dependency"};
  return kSet;
}

const WordSet& ClauseWords() {
  static const WordSet kSet = {"field list",    "where clause", "order clause", "group statement",
                               "having clause", "on clause",    "from clause"};
  return kSet;
}

const WordSet& Keywords() {
  static const WordSet kSet = {
      "select",    "from",    "where",     "group",   "order",    "by",    "having",    "limit",
      "offset",    "fetch",   "join",      "inner",   "left",     "right", "full",      "outer",
      "cross",     "natural", "on",        "and",     "or",       "not",   "as",        "union",
      "intersect", "except",  "minus",     "all",     "distinct", "case",  "when",      "then",
      "else",      "end",     "in",        "is",      "null",     "like",  "ilike",     "between",
      "exists",    "with",    "recursive", "using",   "window",   "over",  "partition", "rows",
      "range",     "first",   "next",      "only",    "top",      "asc",   "desc",      "nulls",
      "last",      "filter",  "within",    "lateral", "values",   "cast",  "interval"};
  return kSet;
}

const WordSet& FunctionWords() {
  static const WordSet kSet = {"true",
                               "false",
                               "unknown",
                               "sum",
                               "count",
                               "avg",
                               "min",
                               "max",
                               "coalesce",
                               "date",
                               "time",
                               "timestamp",
                               "year",
                               "month",
                               "day",
                               "hour",
                               "minute",
                               "second",
                               "integer",
                               "int",
                               "bigint",
                               "smallint",
                               "numeric",
                               "decimal",
                               "varchar",
                               "char",
                               "text",
                               "real",
                               "double",
                               "precision",
                               "boolean",
                               "float",
                               "number",
                               "varchar2",
                               "nvarchar",
                               "escape",
                               "collate",
                               "at",
                               "zone",
                               "current_date",
                               "current_timestamp",
                               "extract",
                               "substring",
                               "trim",
                               "leading",
                               "trailing",
                               "both",
                               "position",
                               "overlay",
                               "localtime",
                               "localtimestamp",
                               "current_time",
                               "similar",
                               "to",
                               "of",
                               "dual",
                               "set"};
  return kSet;
}

const std::set<int>& MySQLNameErrors() {
  static const std::set<int> kSet = {1044, 1052, 1054, 1055, 1060, 1064, 1066, 1111,
                                     1140, 1142, 1143, 1146, 1222, 1235, 1241, 1247,
                                     1248, 1305, 1582, 1583, 1584, 1630, 3065};
  return kSet;
}

const std::set<int>& SqlServerNameErrors() {
  static const std::set<int> kSet = {102, 105,  130,  147,  156,  170,  174, 189, 195,
                                     207, 208,  209,  229,  230,  262,  297, 300, 319,
                                     916, 1033, 4104, 4108, 4145, 8120, 8155};
  return kSet;
}

const std::set<int>& OracleNameErrors() {
  static const std::set<int> kSet = {902, 903, 904, 905, 906, 907,  909,  911,   913,
                                     917, 918, 920, 921, 923, 924,  925,  930,   932,
                                     933, 934, 935, 936, 937, 938,  939,  942,   947,
                                     957, 964, 969, 979, 998, 1031, 6553, 30483, 41900};
  return kSet;
}

#define KS_CONTEXT_CHAIN "((?:[a-z][a-z ,'-]*: )*)"

const RE2& AnalyticalPattern() {
  static const RE2 kRe("^([A-Z][A-Za-z]*(?: [A-Za-z]+){0,3}) Error: ");
  return kRe;
}
const RE2& CastingPattern() {
  static const RE2 kRe("when casting from source column ([^\\n]+)");
  return kRe;
}
const RE2& PostgresPattern() {
  static const RE2 kRe("(?s)^" KS_CONTEXT_CHAIN
                       "(ERROR|FATAL): (.*) \\(SQLSTATE ([0-9A-Z]{5})\\)$");
  return kRe;
}
const RE2& MySQLPattern() {
  static const RE2 kRe("(?s)^" KS_CONTEXT_CHAIN "Error ([0-9]+)( \\([0-9A-Z]{5}\\))?: (.*)$");
  return kRe;
}
const RE2& OraclePattern() {
  static const RE2 kRe("(?s)^" KS_CONTEXT_CHAIN "(ORA-([0-9]{5})): ([^\\n]*)");
  return kRe;
}
const RE2& SqlServerPattern() {
  static const RE2 kRe("(?s)^" KS_CONTEXT_CHAIN "(mssql: .*)$");
  return kRe;
}
const RE2& SqlServerPartPattern() {
  static const RE2 kRe("(?s)^mssql: (.*) \\(([0-9]+)\\)$");
  return kRe;
}
const RE2& DigitWordPattern() {
  static const RE2 kRe("([A-Za-z_$#]*[0-9][0-9A-Za-z_$#]*)");
  return kRe;
}

#undef KS_CONTEXT_CHAIN

bool IsQuote(char c) { return c == '"' || c == '\'' || c == '`'; }

// Length of the quoted run starting at s[pos] (an opening quote), or 0 when it never closes.
size_t QuotedRunLength(std::string_view s, size_t pos) {
  const size_t close = s.find(s[pos], pos + 1);
  return close == std::string_view::npos ? 0 : close - pos + 1;
}

bool IsLetter(unsigned char c) { return std::isalpha(c) || c >= 0x80; }

// Everything the planning scrub knows of the query.
struct QueryFacts {
  WordSet words;
  WordSet numbers;
  const std::optional<NameSet>& names;

  bool Known(std::string_view text) const {
    const std::string lower = AsciiLower(TrimSpace(text));
    if (Keywords().contains(lower)) return true;
    return lower.size() > 1 && names && names->contains(lower) && words.contains(lower);
  }

  std::string DottedCheck(std::string_view text) const {
    std::vector<std::string> parts = absl::StrSplit(ToAbsl(text), '.');
    bool any_known = false;
    for (std::string& part : parts) {
      if (Known(part)) {
        any_known = true;
      } else {
        part = kMask;
      }
    }
    return any_known ? absl::StrJoin(parts, ".") : std::string(kMask);
  }
};

QueryFacts FactsOf(std::string_view sql, const std::optional<NameSet>& names) {
  QueryFacts facts{{}, {}, names};
  const std::string lower = AsciiLower(sql);
  std::string field;
  std::string digits;
  auto flush_field = [&] {
    if (field.empty()) return;
    facts.words.insert(field);
    for (absl::string_view part : absl::StrSplit(field, '.')) facts.words.insert(std::string(part));
    field.clear();
  };
  for (char c : lower) {
    const auto u = static_cast<unsigned char>(c);
    if (IsLetter(u) || std::isdigit(u) || c == '_' || c == '.' || c == '$' || c == '#') {
      field += c;
    } else {
      flush_field();
    }
    if (std::isdigit(u)) {
      digits += c;
    } else if (!digits.empty()) {
      facts.numbers.insert(digits);
      digits.clear();
    }
  }
  flush_field();
  if (!digits.empty()) facts.numbers.insert(digits);
  return facts;
}

bool IsRunChar(char c) {
  if (std::isspace(static_cast<unsigned char>(c)) || IsQuote(c)) return false;
  switch (c) {
    case '(':
    case ')':
    case ',':
    case ';':
    case ':':
    case '[':
    case ']':
      return false;
    default:
      return true;
  }
}

// Whether a run has a "." or "@" standing between two characters that are neither.
bool IsDottedRun(std::string_view run) {
  for (size_t index = 1; index + 1 < run.size(); ++index) {
    auto plain = [](char c) { return c != '.' && c != '@'; };
    if (!plain(run[index]) && plain(run[index - 1]) && plain(run[index + 1])) return true;
  }
  return false;
}

std::string ScrubPlanning(std::string_view message, const QueryFacts& facts) {
  // Quoted runs.
  std::string quoted_done;
  for (size_t pos = 0; pos < message.size();) {
    const size_t length = IsQuote(message[pos]) ? QuotedRunLength(message, pos) : 0;
    if (length == 0) {
      quoted_done += message[pos++];
      continue;
    }
    const char quote = message[pos];
    const std::string_view inner = message.substr(pos + 1, length - 2);
    const std::string trimmed = AsciiLower(TrimSpace(inner));
    if (trimmed.empty() || ClauseWords().contains(trimmed)) {
      quoted_done.append(message.substr(pos, length));
    } else if (inner.find(' ') != std::string_view::npos ||
               inner.find('@') != std::string_view::npos) {
      quoted_done.append({quote}).append(kMask).append({quote});
    } else {
      quoted_done.append({quote}).append(facts.DottedCheck(inner)).append({quote});
    }
    pos += length;
  }
  // Dotted runs outside the quoted runs.
  std::string dotted_done;
  const std::string_view text = quoted_done;
  for (size_t pos = 0; pos < text.size();) {
    if (IsQuote(text[pos])) {
      const size_t length = QuotedRunLength(text, pos);
      if (length > 0) {
        dotted_done.append(text.substr(pos, length));
        pos += length;
        continue;
      }
    }
    if (!IsRunChar(text[pos])) {
      dotted_done += text[pos++];
      continue;
    }
    size_t end = pos;
    while (end < text.size() && IsRunChar(text[end])) ++end;
    const std::string_view run = text.substr(pos, end - pos);
    if (!IsDottedRun(run)) {
      dotted_done.append(run);
    } else if (run.find('@') != std::string_view::npos) {
      dotted_done.append(kMask);
    } else {
      dotted_done.append(facts.DottedCheck(run));
    }
    pos = end;
  }
  // Numbers that the query does not hold.
  std::string out;
  re2::StringPiece input(dotted_done);
  re2::StringPiece word;
  const char* copied = input.data();
  while (RE2::FindAndConsume(&input, DigitWordPattern(), &word)) {
    out.append(copied, word.data() - copied);
    bool has_letter = false;
    for (char c : word) has_letter = has_letter || std::isalpha(static_cast<unsigned char>(c));
    if (!has_letter && !facts.numbers.contains(std::string(word))) {
      out.append(kMask);
    } else {
      out.append(word.data(), word.size());
    }
    copied = word.data() + word.size();
  }
  out.append(copied, dotted_done.data() + dotted_done.size() - copied);
  return out;
}

struct Token {
  enum class Kind { kWord, kQuoted, kString, kNumber, kPunct } kind;
  std::string text;  // a quoted identifier without its quotes
};

// The query's tokens for `engine`, or nothing when a quote or comment never closes.
std::optional<std::vector<Token>> Tokens(std::string_view sql, std::string_view engine) {
  std::vector<Token> tokens;
  const bool backticks = engine == "mysql";
  const bool brackets = engine == "mssql";
  size_t pos = 0;
  while (pos < sql.size()) {
    const char c = sql[pos];
    const auto u = static_cast<unsigned char>(c);
    if (std::isspace(u)) {
      ++pos;
    } else if (sql.substr(pos, 2) == "--") {
      const size_t end = sql.find('\n', pos);
      pos = end == std::string_view::npos ? sql.size() : end;
    } else if (sql.substr(pos, 2) == "/*") {
      const size_t end = sql.find("*/", pos + 2);
      if (end == std::string_view::npos) return std::nullopt;
      pos = end + 2;
    } else if (c == '\'' || c == '"' || c == '`' || (c == '[' && brackets)) {
      const char close = c == '[' ? ']' : c;
      std::string inner;
      size_t end = pos + 1;
      while (true) {
        if (end >= sql.size()) return std::nullopt;
        if (sql[end] == close) {
          if (end + 1 < sql.size() && sql[end + 1] == close) {  // a doubled quote
            inner += close;
            end += 2;
            continue;
          }
          break;
        }
        inner += sql[end++];
      }
      const bool identifier = (c == '"' && !backticks) || (c == '`' && backticks) || c == '[';
      tokens.push_back({identifier ? Token::Kind::kQuoted : Token::Kind::kString, inner});
      pos = end + 1;
    } else if (std::isdigit(u)) {
      size_t end = pos;
      while (end < sql.size() &&
             (std::isalnum(static_cast<unsigned char>(sql[end])) || sql[end] == '.'))
        ++end;
      tokens.push_back({Token::Kind::kNumber, std::string(sql.substr(pos, end - pos))});
      pos = end;
    } else if (IsLetter(u) || c == '_') {
      size_t end = pos;
      while (end < sql.size()) {
        const auto e = static_cast<unsigned char>(sql[end]);
        if (!(IsLetter(e) || std::isdigit(e) || e == '_' || e == '$' || e == '#')) break;
        ++end;
      }
      tokens.push_back({Token::Kind::kWord, std::string(sql.substr(pos, end - pos))});
      pos = end;
    } else {
      tokens.push_back({Token::Kind::kPunct, std::string(1, c)});
      ++pos;
    }
  }
  return tokens;
}

size_t CodePoints(std::string_view s) {
  size_t count = 0;
  for (char c : s) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

std::string WithNameHint(std::string message, std::string_view sql, std::string_view engine,
                         const std::optional<NameSet>& names) {
  if (!names) return message;
  const bool masked = message.find("\"…\"") != std::string::npos ||
                      message.find("'…'") != std::string::npos ||
                      message.find("`…`") != std::string::npos;
  if (!masked) return message;
  std::optional<std::vector<Token>> tokens = Tokens(sql, engine);
  if (!tokens) return message;
  std::vector<std::string> listed;
  WordSet listed_lower;
  for (size_t index = 0; index < tokens->size() && listed.size() < kMaxHintNames; ++index) {
    const Token& token = (*tokens)[index];
    if (token.kind != Token::Kind::kWord && token.kind != Token::Kind::kQuoted) continue;
    if (index + 1 < tokens->size() && (*tokens)[index + 1].text == "(" &&
        (*tokens)[index + 1].kind == Token::Kind::kPunct) {
      continue;  // a function call
    }
    if (index > 0 && (*tokens)[index - 1].kind == Token::Kind::kWord &&
        AsciiLower((*tokens)[index - 1].text) == "as") {
      continue;  // an alias
    }
    const std::string lower = AsciiLower(token.text);
    bool known = CodePoints(lower) == 1 || names->contains(lower) || listed_lower.contains(lower);
    if (token.kind == Token::Kind::kWord) {
      known = known || Keywords().contains(lower) || FunctionWords().contains(lower);
    }
    if (known) continue;
    listed.push_back(token.text);
    listed_lower.insert(lower);
  }
  if (listed.empty()) return message;
  return message +
         " [names in the query that are not in the database: " + absl::StrJoin(listed, ", ") + "]";
}

int ToInt(const std::string& digits) { return std::stoi(digits); }

}  // namespace

std::string ScrubDbErrorNames(std::string_view message, std::string_view sql,
                              const std::optional<NameSet>& names) {
  const QueryFacts facts = FactsOf(sql, names);
  const re2::StringPiece text(message.data(), message.size());
  std::string kind;
  std::string match;
  if (RE2::PartialMatch(text, AnalyticalPattern(), &kind)) {
    if (PlanningKinds().contains(kind)) {
      return WithNameHint(ScrubPlanning(message, facts), sql, "postgres", names);
    }
    std::string out = kind + " Error: " + std::string(kValueSentence);
    std::string column;
    if (RE2::PartialMatch(text, CastingPattern(), &column) &&
        AsciiLower(sql).find(AsciiLower(column)) != std::string::npos) {
      out += std::string(kCastingSuffix) + column;
    }
    return out;
  }
  std::string chain, severity, body, state, number, optional_state;
  if (RE2::FullMatch(text, PostgresPattern(), &chain, &severity, &body, &state)) {
    const std::string prefix = chain + severity + ": ";
    if (state.starts_with("42")) {
      return WithNameHint(prefix + ScrubPlanning(body, facts) + " (SQLSTATE " + state + ")", sql,
                          "postgres", names);
    }
    return prefix + std::string(kValueSentence) + " (SQLSTATE " + state + ")";
  }
  if (RE2::FullMatch(text, MySQLPattern(), &chain, &number, &optional_state, &body)) {
    const std::string prefix = chain + "Error " + number + optional_state + ": ";
    if (number.size() < 9 && MySQLNameErrors().contains(ToInt(number))) {
      return WithNameHint(prefix + ScrubPlanning(body, facts), sql, "mysql", names);
    }
    return prefix + std::string(kValueSentence);
  }
  std::string code;
  if (RE2::PartialMatch(text, OraclePattern(), &chain, &code, &number, &body)) {
    const std::string prefix = chain + code + ": ";
    if (OracleNameErrors().contains(ToInt(number))) {
      return WithNameHint(prefix + ScrubPlanning(body, facts), sql, "oracle", names);
    }
    return prefix + std::string(kValueSentence);
  }
  std::string captured;
  if (RE2::FullMatch(text, SqlServerPattern(), &chain, &captured)) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
      const size_t cut = captured.find("\nmssql: ", start);
      pieces.push_back(
          captured.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
      if (cut == std::string::npos) break;
      start = cut + 1;
    }
    for (std::string& piece : pieces) {
      if (!piece.starts_with("mssql: ")) piece = "mssql: " + piece;
      std::string piece_body, piece_number;
      if (!RE2::FullMatch(piece, SqlServerPartPattern(), &piece_body, &piece_number)) {
        return chain + "mssql: " + std::string(kValueSentence);
      }
      if (piece_number.size() >= 9 || !SqlServerNameErrors().contains(ToInt(piece_number))) {
        return chain + "mssql: " + std::string(kValueSentence) + " (" + piece_number + ")";
      }
      piece = "mssql: " + ScrubPlanning(piece_body, facts) + " (" + piece_number + ")";
    }
    return WithNameHint(chain + absl::StrJoin(pieces, "\n"), sql, "mssql", names);
  }
  return std::string(kUnknownFormSentence);
}

std::string ScrubDbError(std::string_view message, std::string_view sql) {
  return ScrubDbErrorNames(message, sql, std::nullopt);
}

std::string ScrubQuotedValues(std::string_view message, std::string_view text) {
  const std::string haystack = AsciiLower(text);
  std::string out;
  for (size_t pos = 0; pos < message.size();) {
    const size_t length = IsQuote(message[pos]) ? QuotedRunLength(message, pos) : 0;
    if (length == 0) {
      out += message[pos++];
      continue;
    }
    const std::string inner = AsciiLower(TrimSpace(message.substr(pos + 1, length - 2)));
    if (!inner.empty() && haystack.find(inner) == std::string::npos) {
      out.append({message[pos]}).append(kMask).append({message[pos]});
    } else {
      out.append(message.substr(pos, length));
    }
    pos += length;
  }
  return out;
}

}  // namespace ks::answer

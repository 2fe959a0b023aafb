// The text stage of the gate: one statement, a reading first word, no write
// word, no clause lost to a line comment, and only dataset tables or the
// query's own common table expressions after FROM, JOIN, PIVOT and UNPIVOT.
#include <absl/strings/str_format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"
#include "files/ask/gate_internal.h"
#include "files/ask/lexer.h"
#include "files/ask/pycompat.h"

namespace ks::files::ask {
namespace {

constexpr std::string_view kWriteWords[] = {
    "INSERT",  "UPDATE", "DELETE", "DROP",   "ALTER",  "CREATE", "TRUNCATE",
    "ATTACH",  "DETACH", "COPY",   "EXPORT", "IMPORT", "PRAGMA", "SET",
    "INSTALL", "LOAD",   "CALL",   "GRANT",  "REVOKE", "VACUUM", "CHECKPOINT",
};

constexpr std::string_view kTargetWords[] = {"FROM", "JOIN", "PIVOT", "UNPIVOT"};

constexpr std::string_view kNonCallWords[] = {
    "FROM", "JOIN", "IN", "UNION", "ALL", "EXCEPT", "INTERSECT",
    "AS",   "AND",  "OR", "NOT",   "ON",  "WHERE",
};

template <size_t N>
bool OneOf(std::string_view word, const std::string_view (&set)[N]) {
  return std::find(std::begin(set), std::end(set), word) != std::end(set);
}

const RE2& ClauseWord() {
  static const auto kRe =
      PyRe(R"(\A(?i:AND|OR|WHERE|GROUP\s+BY|ORDER\s+BY|HAVING|LIMIT|JOIN|UNION)\B)");
  return *kRe;
}

const RE2& StringBlank() {
  static const auto kRe = std::make_unique<const RE2>("'[^']*'");
  return *kRe;
}

const RE2& DatasetName() {
  static const auto kRe = PyRe(R"(^(?i:ds_\d+_[a-z0-9_]*)\n?\z)");
  return *kRe;
}

const RE2& RecursiveWord() {
  static const auto kRe = PyRe(R"(\A\s+(?i:RECURSIVE)\s)");
  return *kRe;
}

const RE2& CteHead() {
  static const auto kRe =
      PyRe(R"re(\A\s*(?i:"([A-Za-z_][A-Za-z0-9_]*)"|([A-Za-z_][A-Za-z0-9_]*))\s+(?i:AS)\s*\()re");
  return *kRe;
}

const RE2& ProcedureCall() {
  static const auto kRe = std::make_unique<const RE2>(R"((?:^|[^\w$])CALL\s+[\w$.\"]+\s*\()");
  return *kRe;
}

// A comment as DuckDB reads one too ("--" or "/*"); the gate's lexer also
// takes "# " for a comment, which DuckDB does not.
bool IsDuckComment(const SqlTok& tok) {
  switch (tok.t) {
    case TokKind::kCommentSingle:
    case TokKind::kCommentSingleHint:
    case TokKind::kCommentMultiline:
    case TokKind::kCommentMultilineHint:
      return tok.v.starts_with("--") || tok.v.starts_with("/*");
    default:
      return false;
  }
}

// Whether the text after "--" is a clause cut off rather than a note: it
// opens with a clause word ("-- AND b > 2", "-- ORDER BY total"), or holds one
// together with a comparison ("-- b = 2 AND c = 3"). A note that merely uses
// such a word ("-- load date and amount") is no clause.
bool SwallowsClause(std::string_view rest) {
  const std::optional<Match> clause = SearchLeadB(ClauseWord(), rest, 0);
  if (!clause) return false;
  if (TrimSpace(rest.substr(0, clause->begin)).empty()) return true;
  return rest.find_first_of("=<>") != std::string_view::npos;
}

// The first `n` characters of `text`.
std::string_view CutChars(std::string_view text, size_t n) {
  size_t pos = 0;
  for (size_t count = 0; count < n && pos < text.size(); ++count) {
    pos += DecodeRune(text.substr(pos)).second;
  }
  return text.substr(0, pos);
}

bool EqualFoldAscii(std::string_view a, std::string_view upper) {
  if (a.size() != upper.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    char c = a[k];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[k]) return false;
  }
  return true;
}

}  // namespace

UnsafeQueryError NotDataset(std::string_view name) {
  return UnsafeQueryError(absl::StrFormat(
      "Query references '%s', which is not an ingested dataset. Queries may only read "
      "tables created by ingesting your data.",
      name));
}

UnsafeQueryError ReadsOutside(std::string_view function) {
  return UnsafeQueryError(
      absl::StrFormat("Query uses '%s', which reads outside your data. Only read-only queries over "
                      "ingested datasets are permitted.",
                      function));
}

UnsafeQueryError CouldNotRead(std::string_view duckdb_message) {
  return UnsafeQueryError(absl::StrFormat("The query could not be read: %s", duckdb_message));
}

bool IsDatasetName(std::string_view name) { return RE2::PartialMatch(name, DatasetName()); }

Verdict ValidatePython(std::string_view query) {
  Verdict v;
  const std::vector<SqlStatement> statements = NonEmptyStatements(query);
  if (statements.empty()) {
    v.refusal.emplace(kMsgNoStatement);
    return v;
  }
  if (statements.size() > 1) {
    v.refusal.emplace(kMsgMultiple);
    return v;
  }
  const SqlStatement& st = statements[0];
  const std::string text = st.String();
  std::string_view cleaned = TrimSpace(text);
  while (!cleaned.empty() && cleaned.back() == ';') cleaned.remove_suffix(1);

  size_t word_end = 0;
  while (word_end < cleaned.size()) {
    auto [c, len] = DecodeRune(cleaned.substr(word_end));
    if (IsSpace(c)) break;
    word_end += len;
  }
  const std::string first_word = PyUpper(cleaned.substr(0, word_end));
  if (first_word != "SELECT" && first_word != "WITH") {
    v.refusal.emplace(absl::StrFormat(
        "Only SELECT queries are allowed; generated statement starts with '%s'.", first_word));
    return v;
  }

  std::string scan;
  scan.reserve(text.size());
  for (const SqlTok& tok : st.tokens) {
    if (tok.t == TokKind::kLiteralStringSingle || tok.t == TokKind::kLiteralStringSymbol) {
      continue;
    }
    // A note in a comment ("-- load date") writes nothing; a space keeps the
    // words on either side apart, as they are for DuckDB.
    if (IsDuckComment(tok)) {
      scan.push_back(' ');
      continue;
    }
    scan.append(tok.v);
  }
  scan = PyUpper(scan);
  for (std::string_view word : kWriteWords) {
    // A column may be named "call"; only CALL of a procedure is a statement.
    const bool found =
        HasWord(scan, word) && (word != "CALL" || RE2::PartialMatch(scan, ProcedureCall()));
    if (found) {
      v.refusal.emplace(absl::StrFormat(
          "Query contains a disallowed operation: %s. Only read-only SELECT queries are "
          "permitted.",
          word));
      return v;
    }
  }
  if (auto r = RejectClauseSwallowingComment(cleaned)) {
    v.refusal = std::move(r);
    return v;
  }
  if (auto r = ValidateTableTargets(cleaned)) {
    v.refusal = std::move(r);
    return v;
  }
  v.cleaned = std::string(cleaned);
  return v;
}

Refusal RejectClauseSwallowingComment(std::string_view cleaned) {
  for (std::string_view raw_line : PySplitlines(cleaned)) {
    // Invalid bytes become U+FFFD so that patterns see one character there.
    std::string line = ks::ToValidUtf8(raw_line);
    RE2::GlobalReplace(&line, StringBlank(), "''");
    const size_t dash = line.find("--");
    if (dash == std::string::npos) continue;
    const std::string_view rest = std::string_view(line).substr(dash + 2);
    if (SwallowsClause(rest)) {
      return UnsafeQueryError(absl::StrFormat(
          "The generated query has a comment that swallowed part of it: everything after "
          "'--' on that line was ignored, including '%s'. The query would have run and "
          "returned a plausible but wrong answer, so it was rejected instead.",
          CutChars(TrimSpace(rest), 60)));
    }
  }
  return std::nullopt;
}

CteSet CteNames(std::string_view text) {
  CteSet names;
  re2::StringPiece sub[3];
  size_t i = 0;
  while (i < text.size()) {
    std::optional<size_t> start;
    if (text[i] == ',') {
      start = i + 1;
    } else if (i + 4 <= text.size() && EqualFoldAscii(text.substr(i, 4), "WITH") &&
               !WordBefore(text, i) && !WordAt(text, i + 4)) {
      start = i + 4;
      // WITH RECURSIVE names its expressions like WITH does.
      re2::StringPiece word;
      const std::string_view after = text.substr(*start);
      if (RecursiveWord().Match(after, 0, after.size(), RE2::ANCHOR_START, &word, 1)) {
        *start += word.size() - 1;  // leave the white space for the head pattern
      }
    }
    if (start) {
      const std::string_view rest = text.substr(*start);
      if (CteHead().Match(rest, 0, rest.size(), RE2::ANCHOR_START, sub, 3)) {
        const re2::StringPiece& name = sub[1].data() != nullptr ? sub[1] : sub[2];
        names.insert(FoldName(std::string_view(name.data(), name.size())));
        i = *start + sub[0].size();
        continue;
      }
    }
    ++i;
  }
  return names;
}

std::vector<std::string> TableTargets(std::string_view text) {
  std::vector<std::string> targets;
  const std::vector<SqlStatement> statements = SqlparseParse(text);
  if (statements.empty()) return targets;
  std::vector<SqlTok> toks;
  for (const SqlTok& tok : statements[0].tokens) {
    if (!tok.IsWhitespace()) toks.push_back(tok);
  }
  std::vector<bool> parens;  // true: the parenthesis opens a call
  for (size_t idx = 0; idx < toks.size(); ++idx) {
    const SqlTok& tok = toks[idx];
    if (tok.v == "(") {
      bool call = false;
      if (idx > 0 && (toks[idx - 1].t == TokKind::kName || toks[idx - 1].t == TokKind::kKeyword)) {
        call = !OneOf(PyUpper(toks[idx - 1].v), kNonCallWords);
      }
      parens.push_back(call);
      continue;
    }
    if (tok.v == ")") {
      if (!parens.empty()) parens.pop_back();
      continue;
    }
    if (tok.t != TokKind::kKeyword || !OneOf(PyUpper(tok.v), kTargetWords)) continue;
    if (!parens.empty() && parens.back()) continue;
    for (size_t next = idx + 1; next < toks.size(); ++next) {
      const SqlTok& t = toks[next];
      if (t.v == "(" || t.t == TokKind::kKeyword) break;
      if (t.t == TokKind::kName || t.t == TokKind::kLiteralStringSymbol) {
        std::string_view name = t.v;
        while (!name.empty() && name.front() == '"') name.remove_prefix(1);
        while (!name.empty() && name.back() == '"') name.remove_suffix(1);
        targets.emplace_back(name);
        break;
      }
    }
  }
  return targets;
}

Refusal ValidateTableTargets(std::string_view cleaned) {
  const CteSet ctes = CteNames(cleaned);
  for (const std::string& target : TableTargets(cleaned)) {
    if (ctes.count(FoldName(target)) > 0 || IsDatasetName(target)) continue;
    return NotDataset(target);
  }
  return std::nullopt;
}

}  // namespace ks::files::ask

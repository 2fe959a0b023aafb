/*
 * Finds the SQL inside a free-text reply and recognises the one fixed query that means no answer
 * is possible. A fenced block is preferred; failing that, the text from the first thing that looks
 * like a statement, or else the whole reply. Either way, prose after the first statement is then
 * cut off. Nothing here judges whether the SQL is valid.
 */
#include "answer/engine/sql_reply.h"

#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <set>
#include <vector>

#include "base/text.h"

namespace ks::answer {
namespace {

const std::set<std::string>& StatementKeywords() {
  static const std::set<std::string> keywords = {
      "SELECT",   "WITH",     "INSERT",  "UPDATE",   "DELETE", "DROP",   "ALTER",      "CREATE",
      "TRUNCATE", "ATTACH",   "DETACH",  "COPY",     "EXPORT", "IMPORT", "PRAGMA",     "SET",
      "INSTALL",  "LOAD",     "CALL",    "GRANT",    "REVOKE", "VACUUM", "CHECKPOINT", "BEGIN",
      "COMMIT",   "ROLLBACK", "EXPLAIN", "DESCRIBE", "SHOW"};
  return keywords;
}

// Bytes from 0x80 up count as letters, so a keyword right after an accented UTF-8 letter does not
// start a word.
bool WordChar(char c) {
  return absl::ascii_isalnum(static_cast<unsigned char>(c)) || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The first place where a word starts with SELECT or WITH name AS (.
size_t StatementStart(std::string_view text) {
  static const RE2 select(R"((?i)^SELECT\b)");
  // "With" is common in prose, so it counts only when a name and AS ( follow; "with this query" is
  // passed over.
  static const RE2 with(R"((?i)^WITH\s+"?[A-Za-z_][A-Za-z0-9_]*"?\s+AS\s*\()");
  for (size_t i = 0; i < text.size(); ++i) {
    if (i > 0 && WordChar(text[i - 1])) continue;
    const re2::StringPiece rest(text.data() + i, text.size() - i);
    if (RE2::PartialMatch(rest, select) || RE2::PartialMatch(rest, with)) return i;
  }
  return std::string_view::npos;
}

// The statements of `sql`, split at semicolons outside quotes and comments.
std::vector<std::string_view> Statements(std::string_view sql) {
  std::vector<std::string_view> parts;
  size_t begin = 0;
  char quote = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote != 0) {
      // A doubled quote closes and reopens at once, so 'it''s; fine' is not split.
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      const size_t end = sql.find('\n', i);
      i = end == std::string_view::npos ? sql.size() : end;
    } else if (c == ';') {
      parts.push_back(sql.substr(begin, i + 1 - begin));
      begin = i + 1;
    }
  }
  if (begin < sql.size()) parts.push_back(sql.substr(begin));
  std::vector<std::string_view> kept;
  for (std::string_view part : parts) {
    if (!TrimSpace(part).empty()) kept.push_back(part);
  }
  return kept;
}

// "SELECT 1; This counts rows." becomes "SELECT 1;". If any later part begins with a statement
// keyword, as in "SELECT 1; DROP TABLE t", the text is returned whole, so the caller sees every
// statement.
std::string StripTrailingProse(std::string_view text) {
  const std::vector<std::string_view> statements = Statements(text);
  if (statements.size() < 2) return std::string(text);
  for (size_t i = 1; i < statements.size(); ++i) {
    std::string_view rest = TrimSpace(statements[i]);
    while (!rest.empty() && rest.front() == ';') rest.remove_prefix(1);
    rest = TrimSpace(rest);
    size_t end = 0;
    while (end < rest.size() && WordChar(rest[end])) ++end;
    if (StatementKeywords().contains(absl::AsciiStrToUpper(std::string(rest.substr(0, end))))) {
      return std::string(text);
    }
  }
  return std::string(TrimSpace(statements[0]));
}

}  // namespace

std::string SqlFromReply(std::string_view reply) {
  // The lazy match ends at the first closing fence, so only the first complete block is used.
  static const RE2 fenced(R"((?is)```(?:sql)?\s*(.*?)```)");
  std::string inner;
  if (RE2::PartialMatch(reply, fenced, &inner)) {
    return StripTrailingProse(TrimSpace(inner));
  }
  const size_t start = StatementStart(reply);
  const std::string_view text = start == std::string_view::npos ? reply : reply.substr(start);
  return StripTrailingProse(TrimSpace(text));
}

bool IsUnanswerableSql(std::string_view sql) {
  // The whole text must match, in any letter case, so a longer query that merely contains the word
  // 'unanswerable' is not taken for a refusal.
  static const RE2 pattern(
      R"((?is)^\s*SELECT\s+'unanswerable'\s+(?:AS\s+)?"?note"?(?:\s+FROM\s+DUAL)?\s*;?\s*$)");
  return RE2::FullMatch(sql, pattern);
}

}  // namespace ks::answer

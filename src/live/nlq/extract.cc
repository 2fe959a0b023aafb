/*
 * Finds the query in a reply by trying a fenced block first and a bare SELECT or WITH second, then
 * trims what was found. The helpers hand back views into the reply, and ExtractSql copies only the
 * final text.
 */
#include "live/nlq/extract.h"

#include <array>

namespace ks::live::nlq {
namespace {

constexpr std::string_view kFence = "```";
constexpr std::array<std::string_view, 6> kTags = {"sql",   "SQL",   "tsql",
                                                   "plsql", "mysql", "postgresql"};

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool FencedBlock(std::string_view reply, std::string_view* inner) {
  const size_t open = reply.find(kFence);
  if (open == std::string_view::npos) return false;
  size_t start = open + kFence.size();
  // At most one tag is skipped; an unknown one stays in the text.
  for (std::string_view tag : kTags) {
    if (reply.substr(start).starts_with(tag)) {
      start += tag.size();
      break;
    }
  }
  while (start < reply.size() && IsSpace(reply[start])) ++start;
  const size_t close = reply.find(kFence, start);
  // An unclosed fence counts as no block, so ExtractSql falls back to BareQuery.
  if (close == std::string_view::npos) return false;
  *inner = reply.substr(start, close - start);
  return true;
}

// Compares whole words, so "selected" does not start a query.
bool BareQuery(std::string_view reply, std::string_view* query) {
  for (size_t pos = 0; pos < reply.size();) {
    if (!IsWordChar(reply[pos])) {
      ++pos;
      continue;
    }
    size_t end = pos;
    while (end < reply.size() && IsWordChar(reply[end])) ++end;
    std::string word(reply.substr(pos, end - pos));
    for (char& c : word) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (word == "SELECT" || word == "WITH") {
      const std::string_view rest = reply.substr(pos);
      *query = rest.substr(0, rest.find("\n\n"));
      return true;
    }
    pos = end;
  }
  return false;
}

std::string_view TrimSpace(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string ExtractSql(std::string_view reply) {
  std::string_view sql;
  if (!FencedBlock(reply, &sql) && !BareQuery(reply, &sql)) return "";
  sql = TrimSpace(sql);
  while (!sql.empty() && sql.back() == ';') sql.remove_suffix(1);
  // Trims again for replies like "SELECT 1 ;", where a space precedes the semicolon.
  return std::string(TrimSpace(sql));
}

}  // namespace ks::live::nlq

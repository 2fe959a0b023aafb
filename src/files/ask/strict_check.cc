// The strict token check: the parse-tree stage's decisions made from tokens,
// for when DuckDB's tree cannot be had. Its tokenizer follows DuckDB's own
// lexical rules (nested block comments, escape strings, dollar quoting).
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "files/ask/gate_internal.h"
#include "files/ask/pycompat.h"
#include "unicode/uchar.h"

namespace ks::files::ask {
namespace {

bool IsAsciiLetter(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
bool IsDigit(unsigned char b) { return b >= '0' && b <= '9'; }
bool IsIdentStart(unsigned char b) { return IsAsciiLetter(b) || b == '_' || b >= 0x80; }
bool IsIdentPart(unsigned char b) { return IsIdentStart(b) || IsDigit(b) || b == '$'; }

// Equal under Unicode simple case folding.
bool FoldEqual(std::string_view a, std::string_view b) {
  const auto ascii = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  if (ascii(a) && ascii(b)) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             const auto lower = [](char c) {
               return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
             };
             return lower(x) == lower(y);
           });
  }
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    auto [ca, la] = DecodeRune(a.substr(i));
    auto [cb, lb] = DecodeRune(b.substr(j));
    if (u_foldCase(static_cast<UChar32>(ca), U_FOLD_CASE_DEFAULT) !=
        u_foldCase(static_cast<UChar32>(cb), U_FOLD_CASE_DEFAULT)) {
      return false;
    }
    i += la;
    j += lb;
  }
  return i == a.size() && j == b.size();
}

template <class Words>
bool IsWordIn(std::string_view v, const Words& words) {
  return std::any_of(std::begin(words), std::end(words),
                     [&](std::string_view w) { return FoldEqual(v, w); });
}

constexpr std::string_view kDescribeWords[] = {"show", "describe",
                                                                    "summarize", "summarise"};
constexpr std::string_view kTargetWords[] = {"from", "join", "pivot",
                                                                  "unpivot"};
constexpr std::string_view kSkippedWords[] = {"lateral", "only"};
constexpr std::string_view kNonCallWords[] = {
    "from",   "join",    "in",    "union", "all",    "except",  "intersect",
    "as",     "and",     "or",    "not",   "on",     "where",   "exists",
    "select", "lateral", "pivot", "unpivot", "using", "any",    "some"};
constexpr std::string_view kClauseEndWords[] = {
    "where",  "group",  "having", "order", "limit", "qualify", "window", "union",
    "except", "intersect", "offset", "select", "fetch", "into", "for"};

// Reads a string body from `pos` (after the opening quote): two quotes stand
// for one; `escapes` lets a backslash take the next byte. Returns the position
// after the closing quote.
std::optional<size_t> ScanString(std::string_view text, size_t pos, bool escapes) {
  while (pos < text.size()) {
    const char c = text[pos];
    if (escapes && c == '\\') {
      pos += 2;
      continue;
    }
    if (c == '\'') {
      if (pos + 1 < text.size() && text[pos + 1] == '\'') {
        pos += 2;
        continue;
      }
      return pos + 1;
    }
    ++pos;
  }
  return std::nullopt;
}

bool IsOp(const DuckTok& t, std::string_view v) { return t.kind == DuckKind::kOp && t.v == v; }
bool IsIdent(const DuckTok& t) { return t.kind == DuckKind::kIdent; }

}  // namespace

std::optional<std::pair<std::string, size_t>> ScanQuoted(std::string_view text, size_t pos) {
  std::string name;
  while (pos < text.size()) {
    if (text[pos] == '"') {
      if (pos + 1 < text.size() && text[pos + 1] == '"') {
        name.push_back('"');
        pos += 2;
        continue;
      }
      return std::make_pair(std::move(name), pos + 1);
    }
    name.push_back(text[pos]);
    ++pos;
  }
  return std::nullopt;
}

DuckTokens DuckTokenize(std::string_view text) {
  DuckTokens out;
  auto fail = [&](const char* msg) {
    out.toks.clear();
    out.error = msg;
    return out;
  };
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = [&](size_t k) -> unsigned char {
      return i + k < n ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '-' && next(1) == '-') {
      while (i < n && text[i] != '\n' && text[i] != '\r') ++i;
      continue;
    }
    if (c == '/' && next(1) == '*') {
      int depth = 1;
      i += 2;
      while (depth > 0) {
        if (i + 1 >= n) return fail("unterminated comment");
        if (text[i] == '/' && text[i + 1] == '*') {
          ++depth;
          i += 2;
        } else if (text[i] == '*' && text[i + 1] == '/') {
          --depth;
          i += 2;
        } else {
          ++i;
        }
      }
      continue;
    }
    const size_t start = i;
    auto string_from = [&](size_t body, bool escapes) -> bool {
      const auto end = ScanString(text, body, escapes);
      if (!end) return false;
      out.toks.push_back({DuckKind::kString, std::string(text.substr(start, *end - start))});
      i = *end;
      return true;
    };
    if (c == '\'') {
      if (!string_from(i + 1, false)) return fail("unterminated string");
      continue;
    }
    if ((c == 'E' || c == 'e') && next(1) == '\'') {
      if (!string_from(i + 2, true)) return fail("unterminated string");
      continue;
    }
    if ((c == 'B' || c == 'b' || c == 'N' || c == 'n' || c == 'X' || c == 'x') &&
        next(1) == '\'') {
      if (!string_from(i + 2, false)) return fail("unterminated string");
      continue;
    }
    if ((c == 'U' || c == 'u') && next(1) == '&' && (next(2) == '\'' || next(2) == '"')) {
      if (next(2) == '\'') {
        if (!string_from(i + 3, false)) return fail("unterminated string");
        continue;
      }
      auto quoted = ScanQuoted(text, i + 3);
      if (!quoted) return fail("unterminated quoted identifier");
      out.toks.push_back({DuckKind::kQident, std::move(quoted->first)});
      i = quoted->second;
      continue;
    }
    if (c == '"') {
      auto quoted = ScanQuoted(text, i + 1);
      if (!quoted) return fail("unterminated quoted identifier");
      out.toks.push_back({DuckKind::kQident, std::move(quoted->first)});
      i = quoted->second;
      continue;
    }
    if (c == '$') {
      if (IsDigit(next(1))) {
        size_t end = i + 1;
        while (end < n && IsDigit(static_cast<unsigned char>(text[end]))) ++end;
        out.toks.push_back({DuckKind::kParam, std::string(text.substr(i, end - i))});
        i = end;
        continue;
      }
      std::optional<size_t> tag_end;
      if (next(1) == '$') {
        tag_end = i + 2;
      } else if (IsIdentStart(next(1))) {
        size_t end = i + 1;
        while (end < n) {
          const auto b = static_cast<unsigned char>(text[end]);
          if (!(IsIdentStart(b) || IsDigit(b))) break;
          ++end;
        }
        if (end < n && text[end] == '$') tag_end = end + 1;
      }
      if (tag_end) {
        const std::string_view tag = text.substr(i, *tag_end - i);
        const size_t close = text.find(tag, *tag_end);
        if (close == std::string_view::npos) return fail("unterminated dollar-quoted string");
        const size_t end = close + tag.size();
        out.toks.push_back({DuckKind::kString, std::string(text.substr(i, end - i))});
        i = end;
        continue;
      }
      out.toks.push_back({DuckKind::kOp, "$"});
      ++i;
      continue;
    }
    if (IsDigit(c) || (c == '.' && IsDigit(next(1)))) {
      size_t end = i + 1;
      while (end < n) {
        const auto b = static_cast<unsigned char>(text[end]);
        if (!(IsIdentPart(b) || b == '.')) break;
        ++end;
      }
      out.toks.push_back({DuckKind::kNumber, std::string(text.substr(i, end - i))});
      i = end;
      continue;
    }
    if (IsIdentStart(c)) {
      size_t end = i + 1;
      while (end < n && IsIdentPart(static_cast<unsigned char>(text[end]))) ++end;
      out.toks.push_back({DuckKind::kIdent, std::string(text.substr(i, end - i))});
      i = end;
      continue;
    }
    out.toks.push_back({DuckKind::kOp, std::string(1, static_cast<char>(c))});
    ++i;
  }
  return out;
}

bool HasWordToken(const std::vector<DuckTok>& toks,
                  std::initializer_list<std::string_view> words) {
  return std::any_of(toks.begin(), toks.end(),
                     [&](const DuckTok& t) { return IsIdent(t) && IsWordIn(t.v, words); });
}

Refusal CheckTokensStrict(std::string_view cleaned,
                          const std::function<void(const std::string&)>& on_table) {
  const DuckTokens lexed = DuckTokenize(cleaned);
  if (lexed.error) return UnsafeQueryError(kMsgSingleSelect);
  const std::vector<DuckTok>& toks = lexed.toks;

  for (size_t idx = 0; idx < toks.size(); ++idx) {
    if (!IsOp(toks[idx], ";")) continue;
    for (size_t after = idx + 1; after < toks.size(); ++after) {
      if (!IsOp(toks[after], ";")) return UnsafeQueryError(kMsgMultiple);
    }
    break;
  }
  for (const DuckTok& t : toks) {
    if (IsIdent(t) && IsWordIn(t.v, kDescribeWords)) return UnsafeQueryError(kMsgDescribe);
  }
  const CteSet ctes = CteNames(cleaned);
  for (size_t idx = 0; idx + 1 < toks.size(); ++idx) {
    const DuckTok& t = toks[idx];
    if ((t.kind == DuckKind::kIdent || t.kind == DuckKind::kQident) &&
        IsOp(toks[idx + 1], "(") && DeniedFunction(t.v)) {
      return ReadsOutside(t.v);
    }
  }

  auto check_target = [&](size_t t) -> Refusal {
    while (t < toks.size() && IsIdent(toks[t]) && IsWordIn(toks[t].v, kSkippedWords)) ++t;
    if (t >= toks.size()) return std::nullopt;
    const DuckTok& tok = toks[t];
    if (tok.kind == DuckKind::kString) return NotDataset(tok.v);
    if (tok.kind != DuckKind::kIdent && tok.kind != DuckKind::kQident) return std::nullopt;
    if (t + 1 < toks.size() && IsOp(toks[t + 1], "(")) {
      if (FoldEqual(tok.v, "unnest")) return std::nullopt;
      return NotDataset(tok.v);
    }
    if (t + 1 < toks.size() && IsOp(toks[t + 1], ".")) return NotDataset(tok.v);
    if (ctes.count(LowerText(tok.v)) > 0) return std::nullopt;
    if (!IsDatasetName(tok.v)) return NotDataset(tok.v);
    if (on_table) on_table(tok.v);
    return std::nullopt;
  };

  int depth = 0;
  std::vector<bool> parens;  // true: the parenthesis opens a call
  std::set<int> from_lists;  // depths with an open FROM list
  for (size_t idx = 0; idx < toks.size(); ++idx) {
    const DuckTok& t = toks[idx];
    if (IsOp(t, "(")) {
      bool call = false;
      if (idx > 0) {
        const DuckTok& prev = toks[idx - 1];
        call = prev.kind == DuckKind::kQident ||
               (IsIdent(prev) && !IsWordIn(prev.v, kNonCallWords));
      }
      parens.push_back(call);
      ++depth;
    } else if (IsOp(t, ")")) {
      from_lists.erase(depth);
      --depth;
      if (!parens.empty()) parens.pop_back();
    } else if (IsIdent(t) && IsWordIn(t.v, kTargetWords)) {
      if (!parens.empty() && parens.back()) continue;
      if (FoldEqual(t.v, "from")) from_lists.insert(depth);
      if (auto r = check_target(idx + 1)) return r;
    } else if (IsIdent(t) && IsWordIn(t.v, kClauseEndWords)) {
      from_lists.erase(depth);
    } else if (IsOp(t, ",") && from_lists.count(depth) > 0) {
      if (auto r = check_target(idx + 1)) return r;
    }
  }
  return std::nullopt;
}

}  // namespace ks::files::ask

/*
 * Turns name tokens into plain text and into keys for comparing them. Quotes come off first, then
 * unquoted names take the engine's letter case, and the key form adds a leading NUL byte and, on
 * MySQL and SQL Server, lowers everything. Plain ASCII text is folded byte by byte; other text
 * goes through ICU with the root locale, so the result does not depend on the machine's language
 * settings.
 */
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "live/guard/internal/rules.h"

namespace ks::live::guard::internal {
namespace {

bool IsAscii(std::string_view text) {
  for (char c : text) {
    // A plain char may be signed, and then bytes from 0x80 up would compare as negative.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool IsName(const LexToken& tok) {
  return tok.kind == TokenKind::kWord || tok.kind == TokenKind::kQuoted;
}

std::string RawIdent(const LexToken& tok) {
  if (tok.kind != TokenKind::kQuoted || tok.text.size() < 2) return std::string(tok.text);
  const char open = tok.text.front();
  const char close = open == '[' ? ']' : open;
  const std::string_view inner = tok.text.substr(1, tok.text.size() - 2);
  std::string out;
  out.reserve(inner.size());
  for (size_t pos = 0; pos < inner.size(); ++pos) {
    out.push_back(inner[pos]);
    // A doubled closing quote stands for one: [a]]b] becomes a]b.
    if (inner[pos] == close && pos + 1 < inner.size() && inner[pos + 1] == close) ++pos;
  }
  return out;
}

std::string NameUpper(const LexToken& tok) {
  return tok.kind == TokenKind::kWord ? tok.upper : AsciiUpper(RawIdent(tok));
}

std::string UnicodeUpper(std::string_view text) {
  if (IsAscii(text)) return AsciiUpper(text);
  std::string out;
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toUpper(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::string UnicodeLower(std::string_view text) {
  std::string out;
  if (IsAscii(text)) {
    out.assign(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(out);
  return out;
}

std::string FoldFor(Engine engine, const LexToken& tok) {
  std::string raw = RawIdent(tok);
  if (tok.kind == TokenKind::kQuoted) return raw;
  if (engine == Engine::kOracle) return UnicodeUpper(raw);
  if (engine == Engine::kPostgres) return UnicodeLower(raw);
  return raw;
}

std::string Ident(Engine engine, const LexToken& tok) {
  // The lexer refuses text holding a NUL byte, so no key can equal a name as the query writes it.
  std::string key(1, '\0');
  key += FoldFor(engine, tok);
  if (engine == Engine::kMysql || engine == Engine::kMssql) return UnicodeLower(key);
  return key;
}

}  // namespace ks::live::guard::internal

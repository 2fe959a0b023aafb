/*
 * Finds the encoding a document declares about itself and checks the claim against the bytes.
 * DetectMarkupCharset tries the XML declaration, two forms of HTML meta tag, an EBCDIC reading of
 * the same head and last a coding comment, and returns the first name that is registered and
 * decodes the head. A rejected claim lets the search go on to the next source.
 * PromoteMarkupSuperset is a separate step that can replace a declared name with a wider code
 * page. The compiled patterns are shared and built once, on first use.
 */
#include "files/readers/chardet/detect/declared.h"

#include <re2/re2.h>

#include <algorithm>
#include <memory>

#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/detect/structure.h"
#include "files/readers/chardet/registry.h"

namespace ks::chardet {
namespace {

constexpr size_t kHeadBytes = 4096;
constexpr size_t kCommentHashWindow = 200;

// Spelled out because RE2's \s does not include the vertical tab.
const std::string kW = "[ \\t\\n\\r\\x0C\\x0B]*";
const std::string kQuote = "[\"']";
const std::string kNameChars = "([^ \\t\\n\\r\\x0C\\x0B\"'>;]+)";

struct Patterns {
  std::unique_ptr<RE2> xml;
  std::unique_ptr<RE2> meta_charset;
  std::unique_ptr<RE2> meta_content;
  std::unique_ptr<RE2> ebcdic_tag;
  std::unique_ptr<RE2> ebcdic_decl;
  std::unique_ptr<RE2> coding;
};

// Latin-1 mode makes each byte one character, which raw input needs because it may not be valid
// UTF-8. The EBCDIC patterns run on decoded text and so use RE2's default UTF-8. A bad pattern
// throws std::logic_error on first use.
std::unique_ptr<RE2> Compile(const std::string& pattern, bool latin1) {
  RE2::Options options;
  options.set_log_errors(false);
  if (latin1) options.set_encoding(RE2::Options::EncodingLatin1);
  auto re = std::make_unique<RE2>(pattern, options);
  if (!re->ok()) throw std::logic_error("encprobe: bad pattern " + pattern);
  return re;
}

const Patterns& GetPatterns() {
  static const Patterns* const patterns = [] {
    auto* p = new Patterns;
    p->xml = Compile("<\\?" + CaseInsensitive("xml") + "[^>]+" + CaseInsensitive("encoding") + kW +
                         "=" + kW + kQuote + "([^\"']+)" + kQuote,
                     true);
    p->meta_charset = Compile("<" + CaseInsensitive("meta") + "[^>]+" + CaseInsensitive("charset") +
                                  kW + "=" + kW + kQuote + "?" + kW + kNameChars,
                              true);
    p->meta_content =
        Compile("<" + CaseInsensitive("meta") + "[^>]+" + CaseInsensitive("content") + kW + "=" +
                    kW + kQuote + "[^\"']*" + CaseInsensitive("charset") + "=" + kNameChars,
                true);
    // Captures a tag up to but not including its '>', so the declaration pattern is searched only
    // inside a meta or xml tag.
    p->ebcdic_tag = Compile("(?i)(<(?:meta|\\?xml)[^>]*)", false);
    const std::string s = "[\\t\\n\\x0B\\x0C\\r\\x{1c}-\\x{1f} \\x{85}\\x{a0}]";
    p->ebcdic_decl =
        Compile("(?i)(?:charset|encoding)" + s + "*=" + s +
                    "*[^\\t\\n\\x0B\\x0C\\r\\x{1c}-\\x{1f} \\x{85}\\x{a0}A-Za-z0-9._-]?" + s +
                    "*([A-Za-z][A-Za-z0-9._-]+)",
                false);
    // The hash must be the first thing on its line after blanks; the dot does not cross a newline,
    // so the name has to be on that same line.
    p->coding = Compile("(?m)^[ \\t\\x0C]*#.*?coding[:=][ \\t]*([-\\w.]+)", true);
    return p;
  }();
  return *patterns;
}

bool IsAsciiBytes(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// The registry name of a declared name when its codec decodes `head`.
std::string Accept(std::string_view declared, std::string_view head) {
  const std::string name = LookupEncoding(StripName(declared));
  // A declaration is only a claim: a name whose codec fails on the head is dropped as if it had
  // not been there.
  if (name.empty() || !DecodesWithoutError(head, name)) return "";
  return name;
}

}  // namespace

// Gives a pattern fragment: "xml" becomes "[xX][mM][lL]". Only lowercase input letters are
// widened, so pass the word in lowercase; other characters are quoted and match literally.
std::string CaseInsensitive(std::string_view word) {
  std::string out;
  for (char c : word) {
    if (c >= 'a' && c <= 'z') {
      out += '[';
      out += c;
      out += static_cast<char>(c - 'a' + 'A');
      out += ']';
    } else {
      out += RE2::QuoteMeta(std::string(1, c));
    }
  }
  return out;
}

// The result points into the caller's bytes and is valid only as long as they are. A name made of
// whitespace alone comes back empty.
std::string_view StripName(std::string_view name) {
  const auto strip = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\x0B' || c == '\x0C' || c == '\r' ||
           (c >= '\x1C' && c <= '\x1F');
  };
  while (!name.empty() && strip(name.front())) name.remove_prefix(1);
  while (!name.empty() && strip(name.back())) name.remove_suffix(1);
  return name;
}

std::string DetectMarkupCharset(std::string_view sample) {
  if (sample.empty()) return "";
  const std::string_view head = sample.substr(0, kHeadBytes);
  const Patterns& p = GetPatterns();
  for (const RE2* re : {p.xml.get(), p.meta_charset.get(), p.meta_content.get()}) {
    re2::StringPiece captured;
    if (!RE2::PartialMatch(re2::StringPiece(head.data(), head.size()), *re, &captured)) continue;
    const std::string_view name(captured.data(), captured.size());
    if (!IsAsciiBytes(name)) continue;
    std::string accepted = Accept(name, head);
    if (!accepted.empty()) return accepted;
  }
  std::string ebcdic = DetectEbcdicDeclaration(head);
  if (!ebcdic.empty()) return ebcdic;
  // Gets the whole sample and not the head, since its limit is two lines and not a byte count.
  return DetectCodingComment(sample);
}

std::string DetectEbcdicDeclaration(std::string_view head) {
  const auto high = std::count_if(head.begin(), head.end(),
                                  [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
  // EBCDIC places letters and digits at 0x80 and above, so real text has many high bytes. A head
  // of 4096 bytes needs at least 1024 of them to go on.
  if (0.25 * static_cast<double>(head.size()) > static_cast<double>(high)) return "";
  // One EBCDIC page is enough to read the tag, whichever page the document names. `text` must
  // outlive the pieces below, which point into it.
  const std::string text = DecodeReplace(head, "cp037");
  const Patterns& p = GetPatterns();
  re2::StringPiece rest(text);
  re2::StringPiece span;
  while (!rest.empty() && RE2::FindAndConsume(&rest, *p.ebcdic_tag, &span)) {
    re2::StringPiece inside = span;
    re2::StringPiece name;
    while (RE2::FindAndConsume(&inside, *p.ebcdic_decl, &name)) {
      const std::string registry_name =
          LookupEncoding(StripName(std::string_view(name.data(), name.size())));
      if (registry_name.empty()) continue;
      const EncodingInfo* info = RegistryByName(registry_name);
      // A name outside the EBCDIC family cannot be right for a tag that was readable only as
      // EBCDIC, so the search moves on to the next declaration.
      if (info == nullptr || (info->era & kEraEbcdic) == 0) continue;
      if (DecodesWithoutError(head, registry_name)) return registry_name;
    }
  }
  return "";
}

std::string DetectCodingComment(std::string_view sample) {
  if (sample.substr(0, kCommentHashWindow).find('#') == std::string_view::npos) return "";
  // Keeps the first two lines. With fewer than two newlines `end` is npos and substr takes the
  // whole sample.
  size_t end = sample.find('\n');
  if (end != std::string_view::npos) {
    end = sample.find('\n', end + 1);
  }
  const std::string_view lines = sample.substr(0, end);
  re2::StringPiece captured;
  if (!RE2::PartialMatch(re2::StringPiece(lines.data(), lines.size()), *GetPatterns().coding,
                         &captured)) {
    return "";
  }
  return Accept(std::string_view(captured.data(), captured.size()), sample.substr(0, kHeadBytes));
}

std::string PromoteMarkupSuperset(std::string_view sample, std::string_view declared) {
  std::string_view strict, superset;
  if (declared == "shift_jis_2004") {
    strict = "shift_jis";
    superset = "cp932";
  } else if (declared == "euc_kr") {
    strict = "euc_kr";
    superset = "cp949";
  } else {
    return std::string(declared);
  }
  // The order of these checks matters: the superset must decode the sample to be considered, and
  // it wins outright if the strict page fails. Only when both decode do the structural scores
  // decide, and a tie keeps the declared name.
  if (!DecodesWithoutError(sample, superset)) return std::string(declared);
  if (!DecodesWithoutError(sample, strict)) return std::string(superset);
  const EncodingInfo* declared_info = RegistryByName(declared);
  const EncodingInfo* superset_info = RegistryByName(superset);
  if (declared_info == nullptr || superset_info == nullptr) return std::string(declared);
  StructCtx ctx;
  const double s1 = StructuralScore(sample, *declared_info, ctx);
  const double s2 = StructuralScore(sample, *superset_info, ctx);
  return s2 > s1 ? std::string(superset) : std::string(declared);
}

}  // namespace ks::chardet

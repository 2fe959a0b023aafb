/*
 * Resolves encoding names to registry entries and codecs, and answers questions that depend on
 * them. A name is lowered and sought among registry names and aliases; failing that, the codec
 * alias table supplies a codec name, which is sought once more. Answers, including the empty one
 * for an unknown name, go into a cache guarded by a mutex. The other tables are built on first use
 * and then only read.
 */
#include "files/readers/chardet/registry.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <map>
#include <mutex>
#include <unordered_map>

#include "files/readers/chardet/codecs/sbcs.h"
#include "files/readers/chardet/decode.h"
#include "files/readers/chardet/registry_data.h"

namespace ks::chardet {
namespace {

// Names come from uploaded files and data tables, so the cache is bounded:
// when it is full it starts afresh, and very long names are not kept at all.
constexpr size_t kMaxLookupCacheEntries = 4096;
// Together the two limits hold the cached keys to 4096 x 256 bytes, 1 MiB.
constexpr size_t kMaxCachedNameBytes = 256;

std::mutex lookup_mu;

// guarded by lookup_mu
std::unordered_map<std::string, std::string>& LookupCache() {
  static auto* const cache = new std::unordered_map<std::string, std::string>();
  return *cache;
}

const std::map<std::string_view, std::string_view, std::less<>>& AliasTable() {
  static const auto* const table = [] {
    auto* t = new std::map<std::string_view, std::string_view, std::less<>>();
    // emplace keeps the first row when an alias occurs twice.
    for (const auto& [alias, key] : AliasRows()) t->emplace(alias, key);
    return t;
  }();
  return *table;
}

// Registry aliases, lower-cased once: lowered alias or name -> registry name,
// first entry in registry order wins.
const std::map<std::string, std::string_view, std::less<>>& LoweredRegistryNames() {
  static const auto* const table = [] {
    auto* t = new std::map<std::string, std::string_view, std::less<>>();
    for (const EncodingInfo& info : Registry()) {
      // The name goes in as it stands, so it must already be lower case to match a lowered key.
      t->emplace(std::string(info.name), info.name);
      for (std::string_view alias : info.aliases) t->emplace(LowerCodecName(alias), info.name);
    }
    return t;
  }();
  return *table;
}

// Declared ahead because it and UncachedDepth call each other.
std::string LookupEncodingDepth(std::string_view name, int depth);

std::string UncachedDepth(std::string_view name, int depth) {
  const std::string low = LowerCodecName(name);
  const auto& names = LoweredRegistryNames();
  if (const auto it = names.find(low); it != names.end()) return std::string(it->second);
  const CodecName codec = CodecLookup(name);
  // If the codec name equals the lowered name, a second pass would repeat the search that has just
  // missed. The empty string means unknown.
  if (!codec.found || codec.name == low) return "";
  // The codec name is lower case, so the second pass ends at once; the depth
  // only guards against a table change that would break that.
  if (depth > 0) return "";
  return LookupEncodingDepth(codec.name, depth + 1);
}

std::string LookupEncodingDepth(std::string_view name, int depth) {
  {
    std::lock_guard<std::mutex> lock(lookup_mu);
    const auto& cache = LookupCache();
    // The key is the name exactly as given, so each spelling has its own entry.
    if (const auto it = cache.find(std::string(name)); it != cache.end()) return it->second;
  }
  // Worked out with the mutex released: this call may come back into LookupEncodingDepth, and
  // locking a std::mutex twice in one thread is undefined. Two threads may resolve the same name
  // at once; both store the same answer.
  std::string answer = UncachedDepth(name, depth);
  if (name.size() <= kMaxCachedNameBytes) {
    std::lock_guard<std::mutex> lock(lookup_mu);
    auto& cache = LookupCache();
    if (cache.size() >= kMaxLookupCacheEntries) cache.clear();
    cache[std::string(name)] = answer;
  }
  return answer;
}

}  // namespace

// Exact match on the registry name, with no lowering and no aliases; null when there is none. The
// map keeps addresses of Registry() entries, so these must not move.
const EncodingInfo* RegistryByName(std::string_view name) {
  static const auto* const by_name = [] {
    auto* t = new std::map<std::string_view, const EncodingInfo*, std::less<>>();
    for (const EncodingInfo& info : Registry()) t->emplace(info.name, &info);
    return t;
  }();
  const auto it = by_name->find(name);
  return it == by_name->end() ? nullptr : it->second;
}

// Each run of other characters becomes one underscore between kept ones, and is dropped at either
// end: "-ISO 8859--1 " gives "iso_8859_1". Bytes of non-ASCII characters count as separators too.
std::string NormalizeCodecName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  bool pending = false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
    if (!keep) {
      pending = true;
      continue;
    }
    if (pending && !out.empty()) out.push_back('_');
    pending = false;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c));
  }
  return out;
}

CodecName CodecLookup(std::string_view name) {
  // Normalizing would turn a NUL into an underscore and could make such a name match a real codec.
  if (name.find('\0') != std::string_view::npos) return {};
  const std::string norm = NormalizeCodecName(name);
  const auto& aliases = AliasTable();
  std::string target;
  if (const auto it = aliases.find(norm); it != aliases.end()) {
    target = it->second;
  } else {
    // Second try with dots as underscores: "a.b" is sought as "a.b" first, then as "a_b".
    std::string dotted = norm;
    for (char& c : dotted) {
      if (c == '.') c = '_';
    }
    if (const auto it2 = aliases.find(dotted); it2 != aliases.end()) target = it2->second;
  }
  const auto& names = CodecNames();
  // The alias target goes before the normalized name itself. The cast gives both list elements the
  // same pointer type.
  for (const std::string* key : {static_cast<const std::string*>(&target), &norm}) {
    // An empty target means that no alias matched; a name with a dot is never taken as a codec
    // name directly.
    if (key->empty() || key->find('.') != std::string::npos) continue;
    if (const auto it = names.find(*key); it != names.end()) {
      return {it->second.name, it->second.text_codec, true};
    }
  }
  return {};
}

std::string LowerCodecName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  const auto* s = reinterpret_cast<const uint8_t*>(name.data());
  const auto length = static_cast<int32_t>(name.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(s, i, length, c);
    // U8_NEXT has already moved i past the bad bytes, so the loop goes on.
    if (c < 0) {  // not valid UTF-8: keep the bytes
      out.append(name.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
      continue;
    }
    // u_tolower maps one code point to one and would give a plain i; the full lower case of U+0130
    // is two code points.
    if (c == 0x130) {
      out.append("i\xCC\x87");  // U+0069 U+0307
      continue;
    }
    Put(&out, static_cast<char32_t>(u_tolower(c)));
  }
  return out;
}

// Skips the cache for `name` itself; a second pass under the codec name still uses it.
std::string LookupEncodingUncached(std::string_view name) { return UncachedDepth(name, 0); }

std::string LookupEncoding(std::string_view name) { return LookupEncodingDepth(name, 0); }

// Differs from DecodesCompletely only in the second argument to DecodeInc. A name without a codec
// gives false in both.
bool DecodesWithoutError(std::string_view data, std::string_view name) {
  const Codec* codec = LookupCodec(name);
  return codec != nullptr && codec->DecodeInc(data, false, nullptr).error == CodecError::kNone;
}

bool DecodesCompletely(std::string_view data, std::string_view name) {
  const Codec* codec = LookupCodec(name);
  return codec != nullptr && codec->DecodeInc(data, true, nullptr).error == CodecError::kNone;
}

namespace {

constexpr std::string_view kLetterCaseSbcs[] = {
    "cp1026",     "cp1125",      "cp1140",     "cp1250",      "cp1251",     "cp1252",
    "cp1253",     "cp1254",      "cp1257",     "cp1258",      "cp273",      "cp437",
    "cp500",      "cp850",       "cp857",      "cp858",       "cp860",      "cp861",
    "cp862",      "cp863",       "cp865",      "cp866",       "cp874",      "iso8859-1",
    "iso8859-10", "iso8859-13",  "iso8859-14", "iso8859-15",  "iso8859-16", "iso8859-2",
    "iso8859-3",  "iso8859-4",   "iso8859-7",  "iso8859-9",   "koi8-r",     "koi8-u",
    "kz1048",     "mac-iceland", "mac-roman",  "mac-turkish", "ptcp154",    "tis-620"};
// These get classes for A-Z and a-z only; every byte from 0x80 up is 0.
constexpr std::string_view kLetterCaseAsciiOnly[] = {
    "ascii",     "utf-16",    "utf-16-be", "utf-16-le", "utf-32",
    "utf-32-be", "utf-32-le", "utf-7",     "utf-8",     "utf-8-sig"};

// 1 is upper case; 2 is lower case, caseless letters and non-spacing marks; 0 is the rest. So
// U+00C9 gives 1, U+00E9 and the Hebrew letter U+05D0 give 2, and a digit gives 0.
uint8_t LetterClass(char32_t cp) {
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_UPPERCASE_LETTER:
      return 1;
    case U_LOWERCASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_NON_SPACING_MARK:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

// Names must match the two lists exactly; any other gives null. The tables are never freed, so the
// returned pointer stays valid.
const std::array<uint8_t, 256>* LetterCaseTable(std::string_view name) {
  using Table = std::array<uint8_t, 256>;
  static const auto* const tables = [] {
    auto* t = new std::map<std::string_view, Table, std::less<>>();
    Table ascii{};
    for (int b = 'A'; b <= 'Z'; ++b) ascii[b] = 1;
    for (int b = 'a'; b <= 'z'; ++b) ascii[b] = 2;
    for (std::string_view n : kLetterCaseAsciiOnly) (*t)[n] = ascii;
    for (std::string_view n : kLetterCaseSbcs) {
      const SbcsTable* sbcs = SingleByteTable(n);
      Table& row = (*t)[n];
      for (int b = 0; b < 256; ++b) {
        // A listed name without a single-byte table gets a row of zeros, not a null result.
        const uint16_t cp = sbcs == nullptr ? kUndefinedByte : sbcs->entries[b];
        row[b] = cp == kUndefinedByte ? 0 : LetterClass(cp);
      }
    }
    return t;
  }();
  const auto it = tables->find(name);
  return it == tables->end() ? nullptr : &it->second;
}

}  // namespace ks::chardet

// Fitting texts written for the default brand to the current brand: `Words` and `Document`.

#include <absl/strings/str_replace.h>
#include <re2/re2.h>

#include <string>
#include <utility>
#include <vector>

#include "base/strings.h"
#include "brand/brand.h"
#include "brand/internal.h"

namespace ks::brand {
namespace {

// Besides being searched for, this name is put back unchanged by ReplaceNames where a longer name
// follows, which ReplacePairs then resolves.
constexpr std::string_view kProduct = "Kestrane";
constexpr std::string_view kMakerFirstWord = "Tarnholt";
constexpr std::string_view kStem = "kestrane";
// The start marker's text is contained in the end marker, so a line has to be tested for the end
// marker first.
constexpr std::string_view kDefaultOnlyStart = "brand:default-only";
constexpr std::string_view kDefaultOnlyEnd = "/brand:default-only";

// ASCII only: the bytes of an accented UTF-8 letter count as a word boundary.
bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Step 1: the product and maker names, with what may follow them. The family word of the
// product line is "Insight"; the earlier generation was "Insight 2".
std::string ReplaceNames(const Brand& b, std::string_view text) {
  // Alternatives are tried from left to right, so the longer forms come first. With the lone "3"
  // earlier, "3.app" and "3.2" would match just their "3", as a dot also ends a word. The outer
  // group captures the whole match.
  static const RE2 kPattern(
      R"((Kestrane(?:\s+(?:(3\.app)|(Insight\s+2\b)|(Insight\b)|(3\.\d[A-Za-z0-9.-]*)|(3\b)))?)"
      R"(|Tarnholt\s+Feldway(?:\s+Pty\s+Ltd)?))");
  std::string out;
  re2::StringPiece rest(text.data(), text.size());
  re2::StringPiece whole, app, earlier, family, version, major;
  while (RE2::PartialMatch(rest, kPattern, &whole, &app, &earlier, &family, &version, &major)) {
    // `whole` points into `rest`; recover where the match began.
    size_t start = static_cast<size_t>(whole.data() - rest.data());
    // Text before the match is copied unchanged. What is appended to `out` is not searched again
    // in this step.
    out.append(rest.data(), start);
    std::string_view after(rest.data() + start + whole.size(), rest.size() - start - whole.size());
    if (std::string_view(whole.data(), whole.size()).starts_with(kMakerFirstWord)) {
      out += b.company;
    } else if (app.data() != nullptr) {
      // RE2 leaves the data pointer of a group that took no part in the match null, which is how
      // these branches tell the forms apart.
      ks::StrAppend(&out, b.app_name, ".app");
    } else if (earlier.data() != nullptr) {
      // The earlier generation keeps its own name under any brand; only the product name in front
      // of it is dropped.
      out += "Insight 2";
    } else if (family.data() != nullptr) {
      out += b.product;
    } else if (version.data() != nullptr) {
      // The version is kept as written: for a product P, the name followed by "3.2.1" becomes "P
      // 3.2.1".
      ks::StrAppend(&out, b.product, " ", std::string_view(version.data(), version.size()));
    } else if (major.data() != nullptr) {
      out += b.product_versioned;
    } else if ((!after.empty() && IsWordChar(after[0])) || after.starts_with(".exe")) {
      // Part of a longer name ("Kestrane3", "Kestrane.exe"): the fixed pairs of step 3
      // know the right replacement, so leave it for them.
      out += kProduct;
    } else {
      out += b.product;
    }
    rest = re2::StringPiece(after.data(), after.size());
  }
  out.append(rest.data(), rest.size());
  return out;
}

// Step 2: the lower-case stem where it begins a word, with what may follow it.
std::string ReplaceStems(const Brand& b, std::string_view text) {
  // The first suffix that fits wins, so ".env", ".jsonl" and ".example" must stand before ".", and
  // "3-backup-" before "3". The number selects the case in the switch below.
  static constexpr std::pair<std::string_view, int> kSuffixes[] = {
      {".env", 0}, {".jsonl", 1}, {".example", 2}, {"3-backup-", 3},
      {"_", 4},    {".", 5},      {"3", 5},        {"-", 5}};
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t found = text.find(kStem, pos);
    if (found == std::string_view::npos) break;
    out.append(text.substr(pos, found - pos));
    // Preceded by a word character, the stem is the tail of another word and is copied unchanged.
    if (found > 0 && IsWordChar(text[found - 1])) {
      out += kStem;
      pos = found + kStem.size();
      continue;
    }
    std::string_view after = text.substr(found + kStem.size());
    int kind = -1;
    std::string_view suffix;
    for (const auto& [candidate, candidate_kind] : kSuffixes) {
      if (after.starts_with(candidate)) {
        suffix = candidate;
        kind = candidate_kind;
        break;
      }
    }
    switch (kind) {
      case 0:
        ks::StrAppend(&out, b.file_stem, ".env");
        break;
      case 1:
        ks::StrAppend(&out, b.file_stem, ".jsonl");
        break;
      case 2:
        ks::StrAppend(&out, b.file_prefix, ".example");
        break;
      case 3:
        out += b.backup_prefix;
        break;
      case 4:
        ks::StrAppend(&out, b.file_prefix, "_");
        break;
      case 5:
        // Kept together with its suffix: names such as the stem with "-3.service" are whole
        // entries in ReplacePairs, which could not find them if the stem were changed here.
        ks::StrAppend(&out, kStem, suffix);
        break;
      default:
        // With none of the listed suffixes, the stem is taken as the account the service runs
        // under.
        out += b.service.unix_user;
        break;
    }
    // Skips the suffix as well, because the replacement has already written it or stands for it.
    pos = found + kStem.size() + suffix.size();
  }
  out.append(text.substr(pos));
  return out;
}

// Step 3: fixed pairs, the first that starts at a place wins.
std::string ReplacePairs(const Brand& b, std::string_view text) {
  const Brand& d = DefaultNames();
  // Where one key begins with another, the longer must come first: "Kestrane3-" before
  // "Kestrane3", and the launchd label before the bundle id that it extends.
  const std::pair<std::string, std::string> pairs[] = {
      {"Kestrane.exe", b.executable + ".exe"},
      {"Kestrane3-server-", b.package_prefix + "-server-"},
      {"Kestrane3-", b.package_prefix + "-"},
      {"Kestrane3", b.data_folder},
      {"Kestrane", b.executable},
      {d.service.launchd_label, b.service.launchd_label},
      {d.bundle_id, b.bundle_id},
      {"kestrane-environment-", b.file_prefix + "-environment-"},
      {"/etc/kestrane-3", b.service.linux_config_dir},
      {"kestrane-3.service", b.service.systemd_unit + ".service"},
      {"kestrane-3", b.data_folder_linux}};
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    bool replaced = false;
    for (const auto& [from, to] : pairs) {
      // An empty key would match everywhere without moving `pos`, and the loop would not end.
      if (!from.empty() && text.substr(pos).starts_with(from)) {
        out += to;
        pos += from.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += text[pos++];
  }
  return out;
}

}  // namespace

// The order of the steps matters: the first two deliberately leave longer names untouched for the
// last, whose bare-name entry would otherwise turn ordinary mentions of the product into the
// executable's name.
std::string Brand::Words(std::string_view text) const {
  if (IsDefault() || text.empty()) return std::string(text);
  return ReplacePairs(*this, ReplaceStems(*this, ReplaceNames(*this, text)));
}

// Removes the blocks meant for the default brand alone, adapts the remaining text with Words, then
// fills in the support line. Marker lines are dropped for the default brand too, which keeps the
// text between them.
std::string Brand::Document(std::string_view text) const {
  std::string kept;
  bool dropping = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // The line includes its newline, so dropping it leaves no blank line behind; a last line
    // without a newline works too.
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(pos, end - pos);
    pos = end;
    if ((line.find(kDefaultOnlyEnd) != std::string_view::npos)) {
      dropping = false;
    } else if ((line.find(kDefaultOnlyStart) != std::string_view::npos)) {
      // The block lasts until an end marker. If there is none, a partner brand loses the rest of
      // the document.
      dropping = !IsDefault();
    } else if (!dropping) {
      kept.append(line);
    }
  }
  // Runs before the support details are inserted, so an address or link that contains the default
  // stem is not rewritten.
  std::string out = Words(kept);
  std::string support = SupportLine();
  if (support.empty() || IsDefault()) return out;
  static const RE2 kPlaceholder(R"(Support: _+ \(your supplier fills this in\))");
  // RE2 reads a backslash in the rewrite text as the start of a group reference, so each one is
  // doubled to come out literally.
  std::string rewrite = absl::StrReplaceAll(ks::StrCat("Support: ", support), {{"\\", "\\\\"}});
  RE2::GlobalReplace(&out, kPlaceholder, rewrite);
  return out;
}

}  // namespace ks::brand

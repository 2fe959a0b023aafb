/*
 * Compares a zip with the checksum files in its own folder. Checksum goes through them in name
 * order and asks SumFor for the zip's name; the first file that lists it decides, by being
 * returned on a match or by an exception on a difference. The zip is hashed only after a digest
 * for it was found.
 */
#include "release/checksum.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_split.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "base/ascii.h"
#include "base/errors.h"
#include "base/strings.h"
#include "release/reader.h"

namespace ks::release {
namespace {

constexpr size_t kMaxLine = 64 * 1024;

std::vector<std::filesystem::path> ChecksumFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = item.path().filename().string();
    if (name.starts_with("SHA256SUMS-") && name.ends_with(".txt")) found.push_back(item.path());
  }
  // Directory order is unspecified; sorting makes the choice of the deciding file repeatable.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.filename().string() < b.filename().string();
  });
  return found;
}

}  // namespace

std::optional<std::string> SumFor(const std::filesystem::path& file, std::string_view name) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::streambuf* const source = in.rdbuf();
  std::string line;
  // Reading byte by byte lets the length be checked before a line grows past the limit. A last
  // line without a newline is still examined, because `c` is tested again only after the body.
  for (int c = 0; c != std::char_traits<char>::eof();) {
    line.clear();
    while ((c = source->sbumpc()) != std::char_traits<char>::eof() && c != '\n') {
      if (line.size() == kMaxLine) return std::nullopt;  // a line past the limit ends the reading
      line += static_cast<char>(c);
    }
    const std::vector<std::string> fields =
        absl::StrSplit(line, absl::ByAnyChar(" \t\r\v\f"), absl::SkipEmpty());
    // Blank lines and names containing white space do not give two fields and are skipped. "\r" is
    // a separator, so "ab12 *app.zip\r" gives "ab12" and "*app.zip".
    if (fields.size() != 2) continue;
    std::string_view listed = fields[1];
    if (listed.starts_with('*')) listed.remove_prefix(1);
    if (listed == name) return std::string(fields[0]);
  }
  return std::nullopt;
}

std::filesystem::path Checksum(const std::filesystem::path& zip) {
  const std::string name = zip.filename().string();
  const std::filesystem::path folder = zip.has_parent_path() ? zip.parent_path() : ".";
  for (const auto& file : ChecksumFiles(folder)) {
    const auto listed = SumFor(file, name);
    if (!listed) continue;
    const std::string actual = Sha256File(zip);
    if (AsciiLower(actual) != AsciiLower(*listed)) {
      Errorf<InvalidArgument>(
          "%s does not match its checksum in %s (the download is damaged or was changed): sha256 "
          "%s, expected %s",
          name, file.filename().string(), actual, *listed);
    }
    return file;
  }
  return {};
}

}  // namespace ks::release

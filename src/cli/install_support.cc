/*
 * Answers the installer's questions about folders and sizes, on top of the standard file system
 * library and statvfs. ExistingParent can lead from a folder not made yet to one FreeBytes can
 * measure, and Gb puts such a figure into words. Same cleans both paths through Resolved before
 * comparing them.
 */
#include "cli/install_support.h"

#include <absl/strings/str_format.h>
#include <sys/statvfs.h>

#include <system_error>

#include "base/text.h"
#include "brand/brand.h"

namespace ks::cli {
namespace {

namespace fs = std::filesystem;

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

fs::path Resolved(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = path;
  const fs::path resolved = fs::weakly_canonical(absolute, ec);
  fs::path cleaned = (ec ? absolute : resolved).lexically_normal();
  // A trailing slash leaves an empty last part, so "/opt/app/" is cut to "/opt/app"; the root
  // itself stays whole.
  if (!cleaned.has_filename() && cleaned.has_parent_path() && cleaned != cleaned.root_path()) {
    cleaned = cleaned.parent_path();
  }
  return cleaned;
}

}  // namespace

std::string DefaultPrefix() {
  return (fs::path("/opt") / brand::Current().product_versioned).string();
}

std::string FirstNonEmpty(std::initializer_list<std::string_view> texts) {
  for (std::string_view text : texts) {
    const std::string_view trimmed = TrimSpace(text);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return "";
}

std::string_view FirstLineOf(std::string_view text) { return text.substr(0, text.find('\n')); }

std::string Gb(uint64_t bytes) {
  return absl::StrFormat("%.1f GB", static_cast<double>(bytes) / kGiB);
}

std::optional<uint64_t> FreeBytes(const fs::path& path) {
  struct statvfs st {};
  if (::statvfs(path.c_str(), &st) != 0) return std::nullopt;
  // f_bavail counts blocks of f_frsize bytes; both are widened first so that the product is taken
  // in 64 bits.
  return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

fs::path ExistingParent(const fs::path& path) {
  fs::path at = path;
  std::error_code ec;
  while (!fs::exists(at, ec) && at.has_relative_path() && at.has_parent_path()) {
    at = at.parent_path();
  }
  return at;
}

bool Same(const fs::path& a, const fs::path& b) {
  const fs::path left = Resolved(a);
  const fs::path right = Resolved(b);
  if (left == right) return true;
  std::error_code ec;
  // Finds one folder under two names that text cannot match, such as a bind mount.
  return fs::equivalent(left, right, ec) && !ec;
}

}  // namespace ks::cli

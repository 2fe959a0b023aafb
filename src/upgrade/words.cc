// The words and small helpers every step of an upgrade run shares.
#include <absl/strings/str_format.h>
#include <openssl/rand.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "base/errors.h"
#include "base/strings.h"
#include "release/key.h"
#include "upgrade/run.h"

namespace ks::upgrade {

// Builds the texts, paths and errors the other steps use, mostly from the run's options and
// settings, without changing the run. FailWith and NestedError are the two ways to put a new
// message around an existing exception: the first throws the result, the second hands it back as a
// pointer.
std::string RunState::SignatureWord() const {
  if (is_unsigned) return "NOT SIGNED or not checked (-allow-unsigned)";
  if (!opt.release_key) return "not checked";
  return StrCat("signed with the release key ", release::Fingerprint(*opt.release_key));
}

// Repeats only the package and the settings file; other options of this run, such as `force`, are
// not carried into the command.
std::string RunState::Again(std::string_view program) const {
  std::string command = StrCat(QuotePath(program), " upgrade ", QuotePath(opt.zip));
  if (!opt.config.empty()) StrAppend(&command, " -config ", QuotePath(opt.config));
  if (Windows()) return StrCat("in PowerShell opened with \"Run as administrator\": ", command);
  return StrCat("sudo ", command);
}

// Depends on `cfg.log_dir`, so it is meaningful only after Where has loaded the settings.
std::string RunState::AppLog() const {
  return (std::filesystem::path(cfg.log_dir) / brand->LogFile()).string();
}

std::string QuotePath(std::string_view path) {
  if (path.find_first_of(" '\"") == std::string_view::npos) return std::string(path);
  return StrCat("\"", path, "\"");
}

// Throwing and catching at once turns the nested error into a pointer that can be kept or passed
// on.
std::exception_ptr NestedError(std::string text) {
  try {
    std::throw_with_nested(WrappedError(text));
  } catch (...) {  // hands back what was just made
    return std::current_exception();
  }
}

// The rethrow makes `cause` the current exception, which is what throw_with_nested stores inside
// the new one. `cause` must not be null.
void FailWith(std::string text, std::exception_ptr cause) {
  try {
    std::rethrow_exception(std::move(cause));
  } catch (...) {  // nests whatever the cause is inside the new text
    std::throw_with_nested(WrappedError(text));
  }
}

bool SamePath(std::string_view a, std::string_view b) {
  const auto canonical = [](std::string_view raw) {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(raw), ec);
    if (ec) path = std::filesystem::path(raw);
    // canonical fails for a file that does not exist; the absolute path is then compared instead,
    // so missing files can still match by name.
    std::filesystem::path resolved = std::filesystem::canonical(path, ec);
    if (!ec) path = resolved;
    const std::string clean = path.lexically_normal().string();
    std::string folded;
    // Case is ignored on every system: /opt/App and /opt/app count as the same file even where the
    // file system tells them apart.
    icu::UnicodeString::fromUTF8(clean).foldCase().toUTF8String(folded);
    return folded;
  };
  return canonical(a) == canonical(b);
}

std::string RandomDigits() {
  uint64_t value = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
    throw Internal("the random source failed");
  }
  // The value lies between 0 and 9999999999 and is not padded, so the result has 1 to 10 digits.
  return StrCat(value % 10000000000ULL);
}

std::string SpanText(absl::Duration d) {
  if (d < absl::Seconds(1)) return absl::FormatDuration(d);
  // Each division leaves its remainder in `d` for the next unit. 3725.5 s gives 1 hour, 2 minutes
  // and 5.5 seconds, printed as "1h2m5.5s"; 180 s gives "3m0s".
  const int64_t hours = absl::IDivDuration(d, absl::Hours(1), &d);
  const int64_t minutes = absl::IDivDuration(d, absl::Minutes(1), &d);
  std::string seconds = absl::StrFormat("%.9f", absl::ToDoubleSeconds(d));
  // Strips the zeros from the right: "5.000000000" becomes "5." and then "5". The decimal point
  // stops the search, so "0.000000000" still ends as "0".
  seconds.erase(seconds.find_last_not_of('0') + 1);
  if (seconds.back() == '.') seconds.pop_back();
  if (hours > 0) return StrCat(hours, "h", minutes, "m", seconds, "s");
  if (minutes > 0) return StrCat(minutes, "m", seconds, "s");
  return StrCat(seconds, "s");
}

}  // namespace ks::upgrade

// The password rules and the one-time passwords of the Manager's account.
#include "manager/password.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/uchar.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "base/ascii.h"
#include "base/files.h"
#include "base/strings.h"
#include "base/text.h"
#include "store/random.h"

namespace ks::manager {
namespace {

// Entries must stay in lower case, since CheckPasswordRules looks for them inside the lower-cased
// password. The first entry found is the one the error names: "Admin-Password" is refused for
// "password".
constexpr std::array<std::string_view, 10> kCommonWords = {
    "password", "passw0rd", "letmein", "qwerty",   "123456",
    "admin",    "manager",  "welcome", "changeme", "secret"};

// None of these alphabets holds l, o, I, O, 0 or 1, so a password copied by eye has no such
// look-alikes.
constexpr std::string_view kLower = "abcdefghijkmnpqrstuvwxyz";
constexpr std::string_view kUpper = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::string_view kDigits = "23456789";
constexpr std::string_view kSymbols = "-_.+!@";

enum class CharClass { kLower, kUpper, kDigit, kOther };

CharClass ClassOf(char32_t c) {
  if (u_islower(static_cast<UChar32>(c))) return CharClass::kLower;
  if (u_isupper(static_cast<UChar32>(c))) return CharClass::kUpper;
  if (u_isdigit(static_cast<UChar32>(c))) return CharClass::kDigit;
  return CharClass::kOther;
}

// Steps by code point, as testing the single bytes of a UTF-8 sequence would miscount. "Abc-def"
// gives 3: capital, lower case and other.
int ClassCount(std::string_view s) {
  bool seen[4] = {};
  for (size_t i = 0; i < s.size();) {
    size_t n = 0;
    seen[static_cast<int>(ClassOf(DecodeRune(s.substr(i), &n)))] = true;
    i += n;
  }
  return seen[0] + seen[1] + seen[2] + seen[3];
}

// Unicode lower case, so that a name spelled with capitals is found.
std::string LowerText(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    size_t n = 0;
    AppendUtf8(out,
               static_cast<char32_t>(u_tolower(static_cast<UChar32>(DecodeRune(s.substr(i), &n)))));
    i += n;
  }
  return out;
}

// A uniform draw from 0 to n-1: bytes past the largest multiple of n are drawn again.
size_t Draw(size_t n) {
  // n must be 1 to 256: zero would divide by zero, and a larger n would make the limit 0, so that
  // no byte passes. With n = 62, 256 % 62 is 8 and the limit 248, so exactly four bytes lead to
  // each result.
  const unsigned limit = 256 - 256 % n;
  for (;;) {
    const auto b = static_cast<unsigned char>(store::RandomBytes(1)[0]);
    if (b < limit) return b % n;
  }
}

char Pick(std::string_view alphabet) { return alphabet[Draw(alphabet.size())]; }

}  // namespace

void CheckPasswordRules(std::string_view username, std::string_view current,
                        std::string_view next) {
  if (CountRunes(next) < kMinPasswordChars) throw WeakPassword("at least 14 characters");
  if (ClassCount(next) < 3) {
    throw WeakPassword(
        "at least three of: lower-case letters, capital letters, digits, other characters");
  }
  const std::string lower = LowerText(next);
  // An empty name would be found in every text and refuse every password, hence the first test.
  // Both sides are lower-cased, so "Ann" is found in "joANNa".
  if (!username.empty() && lower.find(LowerText(username)) != std::string::npos) {
    throw WeakPassword("it must not contain the user name");
  }
  for (std::string_view word : kCommonWords) {
    if (lower.find(word) != std::string::npos) {
      throw WeakPassword(StrCat("it must not be built around a common word (", word, ")"));
    }
  }
  if (next == current) throw WeakPassword("it must differ from the current password");
}

std::string OneTimePassword() {
  const std::string all = StrCat(kLower, kUpper, kDigits, kSymbols);
  // One pick from each alphabet guarantees the four classes; the loop below draws the other 16
  // from all 62 characters.
  std::string out = {Pick(kLower), Pick(kUpper), Pick(kDigits), Pick(kSymbols)};
  while (out.size() < 20) out += Pick(all);
  // A Fisher-Yates shuffle: the character at i changes place with one from 0 to i, itself
  // included. Without it the first four characters would show their class by position.
  for (size_t i = out.size() - 1; i > 0; --i) std::swap(out[i], out[Draw(i + 1)]);
  return out;
}

void WriteSecretFile(const std::string& path, std::string_view secret) {
  EnsureDir(std::filesystem::path(path).parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) Errorf<IoError>("writing %s: %s", path, std::strerror(errno));
  // Closes the descriptor on each way out, also when fchmod or the write throws.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // A file that existed keeps its old mode through open: narrow it before the secret lands.
  if (::fchmod(fd, 0600) != 0) Errorf<IoError>("securing %s: %s", path, std::strerror(errno));
  WriteAll(fd, StrCat(secret, "\n"));
}

}  // namespace ks::manager

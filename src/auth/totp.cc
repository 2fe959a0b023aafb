/*
 * Computes and checks time-based one-time codes and prepares a secret for enrolment. A check turns
 * the time into a step number, computes the code for the neighbouring steps and compares each with
 * the typed text. The secret travels as Base32 text and is decoded again for every code. The
 * matched step is handed back so that the caller can store it and pass it as last_step next time;
 * without that, a code could be used twice.
 */
#include "auth/totp.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "base/errors.h"
#include "base/strings.h"
#include "store/random.h"

namespace ks::auth {

using store::ConstantTimeEqual;
using store::RandomBytes;
namespace {

constexpr char kBase32Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
// The "period=30" in TOTPURI must agree with this, just as its algorithm and digit count must
// agree with TotpCode; otherwise authenticator apps show codes that never match.
constexpr int64_t kStepSeconds = 30;

std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

// Percent-encodes `text`, keeping the unreserved characters and those in `keep`; a blank becomes
// `blank` when given.
std::string Escape(std::string_view text, std::string_view keep, const char* blank) {
  std::string out;
  for (unsigned char c : text) {
    if (absl::ascii_isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' ||
        keep.find(static_cast<char>(c)) != std::string_view::npos) {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ' && blank != nullptr) {
      out += blank;
    } else {
      // Works byte by byte, so a two-byte UTF-8 letter such as "é" becomes "%C3%A9".
      absl::StrAppendFormat(&out, "%%%02X", c);
    }
  }
  return out;
}

}  // namespace

std::string Base32Encode(std::string_view bytes) {
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (unsigned char b : bytes) {
    buffer = (buffer << 8) | b;
    bits += 8;
    // At most four bits wait from the previous byte, so no more than 12 are pending; older bits
    // shift out of the buffer harmlessly.
    while (bits >= 5) {
      out.push_back(kBase32Alphabet[(buffer >> (bits - 5)) & 0x1F]);
      bits -= 5;
    }
  }
  // Leftover bits are filled with zeros on the right: "f" (01100110) gives 01100, "M", then 110
  // padded to 11000, "Y".
  if (bits > 0) out.push_back(kBase32Alphabet[(buffer << (5 - bits)) & 0x1F]);
  return out;
}

std::string Base32Decode(std::string_view text) {
  // Without padding, a valid text leaves 0, 2, 4, 5 or 7 characters in its last group of 8.
  const size_t tail = text.size() % 8;
  // One character holds 5 bits, less than a byte. Three hold no more whole bytes than two, and six
  // no more than five, so no encoder produces these lengths.
  if (tail == 1 || tail == 3 || tail == 6) {
    Errorf<InvalidArgument>("illegal base32 data at input byte %d", text.size() - tail / 2);
  }
  std::string out;
  uint32_t buffer = 0;
  int bits = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // The length 32 leaves out the array's closing NUL, so a NUL in the text is rejected. So are
    // "=" and lower-case letters, which is why TotpCode upper-cases first.
    const char* hit = std::char_traits<char>::find(kBase32Alphabet, 32, text[i]);
    if (hit == nullptr) Errorf<InvalidArgument>("illegal base32 data at input byte %d", i);
    buffer = (buffer << 5) | static_cast<uint32_t>(hit - kBase32Alphabet);
    bits += 5;
    if (bits >= 8) {
      out.push_back(static_cast<char>((buffer >> (bits - 8)) & 0xFF));
      bits -= 8;
    }
  }
  // Bits left over at the end are dropped unchecked, so "MZ" decodes to the same byte as "MY".
  return out;
}

std::string NewTotpSecret() { return Base32Encode(RandomBytes(20)); }

int64_t TotpStep(absl::Time t) { return absl::ToUnixSeconds(t) / kStepSeconds; }

std::string TotpCode(std::string_view secret, int64_t step) {
  std::string normal = WithoutBlanks(secret);
  absl::AsciiStrToUpper(&normal);
  const std::string key = Base32Decode(normal);
  if (step < 0) Errorf<InvalidArgument>("time step %d is before 1970", step);
  unsigned char counter[8];
  // The counter is hashed as eight bytes, highest first, so it is filled from the end.
  for (int i = 7; i >= 0; --i) {
    counter[i] = static_cast<unsigned char>(step & 0xFF);
    step >>= 8;
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_len = 0;
  if (HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), counter, sizeof counter, digest,
           &digest_len) == nullptr ||
      digest_len != 20) {
    throw ks::Internal("HMAC-SHA1 failed");
  }
  // The low four bits of the last byte choose where to read, at most 15, so offset + 3 stays
  // within the 20 bytes. A last byte of 0x5A gives offset 10; if 50 EF 7F 19 stand there, the
  // value is 1357872921 and the code 872921.
  const int offset = digest[19] & 0x0F;
  const uint32_t value = ((static_cast<uint32_t>(digest[offset]) & 0x7F) << 24) |
                         (static_cast<uint32_t>(digest[offset + 1]) << 16) |
                         (static_cast<uint32_t>(digest[offset + 2]) << 8) |
                         static_cast<uint32_t>(digest[offset + 3]);
  // Zero padding matters: a value ending in 000042 must give "000042" to equal the six typed
  // characters.
  return absl::StrFormat("%06d", value % 1000000);
}

std::pair<int64_t, bool> VerifyTotp(std::string_view secret, std::string_view typed,
                                    int64_t last_step, absl::Time now) {
  const std::string code = WithoutBlanks(ToStd(absl::StripAsciiWhitespace(ToAbsl(typed))));
  if (code.size() != 6) return {0, false};
  const int64_t current = TotpStep(now);
  // One step either way allows for clock drift and slow typing: at Unix time 59 the current step
  // is 1, so steps 0, 1 and 2 are tried.
  for (int64_t step = current - 1; step <= current + 1; ++step) {
    // Steps up to the last accepted one are passed over, so a used code fails even while it is
    // still on display.
    if (step <= last_step) continue;
    std::string expected;
    try {
      expected = TotpCode(secret, step);
    } catch (const InvalidArgument&) {  // a secret that does not decode matches no code
      continue;
    }
    if (ConstantTimeEqual(expected, code)) return {step, true};
  }
  return {0, false};
}

std::string GroupedSecret(std::string_view secret) {
  std::string out;
  for (size_t i = 0; i < secret.size(); i += 4) {
    if (i > 0) out.push_back(' ');
    out.append(secret.substr(i, 4));
  }
  return out;
}

std::string TOTPURI(std::string_view issuer, std::string_view account, std::string_view secret) {
  // The label is one path segment: "/", ";", "," and "?" are escaped, ":" and the like stay.
  const std::string label = Escape(StrCat(issuer, ":", account), "$&+:=@", nullptr);
  const auto query = [](std::string_view value) { return Escape(value, "", "+"); };
  return StrCat("otpauth://totp/", label, "?algorithm=SHA1&digits=6&issuer=", query(issuer),
                "&period=30&secret=", query(secret));
}

}  // namespace ks::auth

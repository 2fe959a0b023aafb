// File: auth/totp.h
//
// Time-based one-time codes (RFC 6238 over RFC 4226, HMAC-SHA-1, six digits, 30-second steps)
// and what enrolment shows a person: the secret in groups, its otpauth address and that address
// as a QR image. Pure functions; thread-safe.
//
// Example:
//   std::string secret = NewTotpSecret();                // 32 Base32 characters
//   auto [step, ok] = VerifyTotp(secret, "123 456", last_step, absl::Now());
//   if (ok) store.UseMfaStep(user, step);                // the replay guard
#pragma once

#include <absl/time/time.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace ks::auth {

// RFC 4648 Base32 (A-Z, 2-7) without padding.
std::string Base32Encode(std::string_view bytes);
// Throws InvalidArgument "illegal base32 data at input byte N" on a bad character or length.
std::string Base32Decode(std::string_view text);

// 20 random bytes in Base32: 32 characters.
std::string NewTotpSecret();

// Unix seconds divided by 30, rounded toward zero.
int64_t TotpStep(absl::Time t);

// The six-digit code of `step` for `secret` (blanks ignored, any case). Throws the Base32
// decoder's error for a bad secret and InvalidArgument "time step %d is before 1970" for a
// negative step.
std::string TotpCode(std::string_view secret, int64_t step);

// Checks a typed code against the steps around `now` that are later than `last_step`.
// Returns the matched step and true, or (0, false).
std::pair<int64_t, bool> VerifyTotp(std::string_view secret, std::string_view typed,
                                    int64_t last_step, absl::Time now);

// "ABCD EFGH ..." for showing the secret to be typed by hand.
std::string GroupedSecret(std::string_view secret);

// otpauth://totp/Issuer:account?algorithm=SHA1&digits=6&issuer=Issuer&period=30&secret=...
std::string TOTPURI(std::string_view issuer, std::string_view account, std::string_view secret);

// "data:image/png;base64,..." of `text` as a QR code at error-correction level M, 6 pixels a
// module with the standard four-module quiet zone. Throws when the text does not fit.
std::string QrDataUri(std::string_view text);

}  // namespace ks::auth

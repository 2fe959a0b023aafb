/*
 * Checks the one-time code arithmetic, the enrolment link with its QR image, and the recovery
 * codes. Fixed vectors pin the exact values, while oathtool, base64 and zbarimg act as independent
 * readers of what the code produces. Those programs run through one helper that returns only their
 * output, so the tests that need them judge success by that text. Recovery hashes are checked in
 * both the salted and the unsalted form.
 */
#include "auth/totp.h"

#include <absl/time/clock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>

#include "auth/recovery.h"
#include "base/errors.h"
#include "support/temp_dir.h"

namespace ks::auth {
namespace {

// The RFC 6238 SHA-1 seed "12345678901234567890" in Base32.
constexpr std::string_view kRfcSecret = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";

TEST(Base32, RoundTripsAndRefusesBadInput) {
  EXPECT_EQ(Base32Encode("12345678901234567890"), kRfcSecret);
  EXPECT_EQ(Base32Decode(kRfcSecret), "12345678901234567890");
  // The 8 bits of f are 01100110: the first five give M, the other three filled up with zeros give
  // Y. No padding signs are written.
  EXPECT_EQ(Base32Encode("f"), "MY");
  EXPECT_EQ(Base32Decode("MZXW6"), "foo");
  EXPECT_THROW(Base32Decode("MZXW6!"), InvalidArgument);
  // One letter carries 5 bits, too few for a byte.
  EXPECT_THROW(Base32Decode("A"), InvalidArgument);
  // 32 letters of 5 bits are 160 bits, a 20-byte secret.
  EXPECT_EQ(NewTotpSecret().size(), 32u);
}

TEST(Totp, MatchesPublishedVectors) {
  // RFC 4226 appendix D: counters 0..9.
  const std::array<const char*, 10> hotp = {"755224", "287082", "359152", "969429", "338314",
                                            "254676", "287922", "162583", "399871", "520489"};
  for (int counter = 0; counter < 10; ++counter) {
    EXPECT_EQ(TotpCode(kRfcSecret, counter), hotp[counter]) << counter;
  }
  // RFC 6238 appendix B, SHA-1, last six digits.
  const struct {
    int64_t unix_seconds;
    const char* code;
  } totp[] = {{59, "287082"},         {1111111109, "081804"}, {1111111111, "050471"},
              {1234567890, "005924"}, {2000000000, "279037"}, {20000000000, "353130"}};
  // Second 59 lies in step 1, so it gives the same code as counter 1 above. 1111111109 and
  // 1111111111 are two seconds apart but on either side of the step boundary at 1111111110, so
  // their codes differ.
  for (const auto& c : totp) {
    EXPECT_EQ(TotpCode(kRfcSecret, TotpStep(absl::FromUnixSeconds(c.unix_seconds))), c.code);
  }
  // Blanks and lower case in the secret are ignored.
  EXPECT_EQ(TotpCode("gezd gnbv gy3t qojq gezd gnbv gy3t qojq", 1), "287082");
  EXPECT_THROW(TotpCode(kRfcSecret, -1), InvalidArgument);
}

TEST(Totp, VerifyWindowAndReplayGuard) {
  const absl::Time now = absl::FromUnixSeconds(1111111111);
  const int64_t step = TotpStep(now);
  // The step returned is the one the code belongs to, not the current one. The caller records it
  // as the last accepted step, so a code from the next step must come back as step + 1.
  for (int64_t delta : {-1, 0, 1}) {
    const std::string code = TotpCode(kRfcSecret, step + delta);
    EXPECT_EQ(VerifyTotp(kRfcSecret, code, 0, now), std::make_pair(step + delta, true)) << delta;
  }
  for (int64_t delta : {-2, 2}) {
    EXPECT_FALSE(VerifyTotp(kRfcSecret, TotpCode(kRfcSecret, step + delta), 0, now).second);
  }
  const std::string code = TotpCode(kRfcSecret, step);
  EXPECT_TRUE(
      VerifyTotp(kRfcSecret, " " + code.substr(0, 3) + " " + code.substr(3) + "\n", 0, now).second);
  EXPECT_FALSE(VerifyTotp(kRfcSecret, code.substr(0, 5), 0, now).second);
  EXPECT_FALSE(VerifyTotp(kRfcSecret, code + "1", 0, now).second);
  // A step at or before the last accepted one is never accepted again.
  EXPECT_FALSE(VerifyTotp(kRfcSecret, code, step, now).second);
  // With the current step recorded, the code of the next step still passes, since the guard
  // compares steps and not the time of the last sign-in.
  EXPECT_TRUE(VerifyTotp(kRfcSecret, TotpCode(kRfcSecret, step + 1), step, now).second);
  // A stored secret that is not base32 matches no code rather than failing the sign-in.
  EXPECT_EQ(VerifyTotp("not base32!", "123456", 0, now), std::make_pair(int64_t{0}, false));
}

std::string RunCommand(const std::string& command) {
  // pclose waits for the command and runs before the caller gets the text, so a file the command
  // writes is complete by then. The exit status is dropped; a command that fails without output
  // looks the same as one that has nothing to say.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return "";
  std::string out;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  return out;
}

TEST(Totp, AgreesWithOathtool) {
  const std::string secret = NewTotpSecret();
  const std::string out = RunCommand("oathtool --totp -b " + secret);
  // Six digits and a newline.
  ASSERT_EQ(out.size(), 7u) << "oathtool must be installed (scripts/setup): got '" << out << "'";
  const std::string code = out.substr(0, 6);
  // oathtool reads the system clock, so the real time is used here. If a step ends between the two
  // calls, the window of one step either side still accepts the code.
  const auto [step, ok] = VerifyTotp(secret, code, 0, absl::Now());
  ASSERT_TRUE(ok);
  // Replayed with the accepted step recorded: refused.
  EXPECT_FALSE(VerifyTotp(secret, code, step, absl::Now()).second);
}

TEST(Enrolment, GroupedSecretAndUri) {
  const std::string secret = NewTotpSecret();
  // Eight groups of four with seven blanks between them: 32 + 7 = 39.
  EXPECT_EQ(GroupedSecret(secret).size(), 39u);
  EXPECT_EQ(GroupedSecret("ABCDEFGHIJ"), "ABCD EFGH IJ");
  // A blank is %20 in the label but + in the query, and the parameters stand in alphabetical
  // order.
  EXPECT_EQ(TOTPURI("Acme Insights", "ann@example.com", "ABCD"),
            "otpauth://totp/Acme%20Insights:ann@example.com?algorithm=SHA1&digits=6"
            "&issuer=Acme+Insights&period=30&secret=ABCD");
  EXPECT_EQ(TOTPURI("A/B", "x y", "S"),
            "otpauth://totp/A%2FB:x%20y?algorithm=SHA1&digits=6&issuer=A%2FB&period=30&secret=S");
}

TEST(Enrolment, QrImageDecodesToTheAddress) {
  const std::string uri = TOTPURI("Acme", "ann", NewTotpSecret());
  const std::string data_uri = QrDataUri(uri);
  const std::string prefix = "data:image/png;base64,";
  ASSERT_EQ(data_uri.substr(0, prefix.size()), prefix);
  testing::TempDir dir;
  const std::string b64 = (dir / "qr.b64").string();
  const std::string png = (dir / "qr.png").string();
  {
    // The block closes the file, and so flushes it, before base64 reads it.
    std::unique_ptr<FILE, int (*)(FILE*)> f(fopen(b64.c_str(), "w"), fclose);
    fputs(data_uri.c_str() + prefix.size(), f.get());
  }
  RunCommand("base64 -d " + b64 + " > " + png);
  const std::string decoded = RunCommand("zbarimg --quiet --raw " + png);
  ASSERT_FALSE(decoded.empty()) << "zbarimg must be installed (scripts/setup)";
  EXPECT_EQ(decoded, uri + "\n");
  // A QR code holds at most 2953 bytes of such text, so 5000 must be refused.
  EXPECT_THROW(QrDataUri(std::string(5000, 'x')), InvalidArgument);
}

TEST(Recovery, CodesAndHashes) {
  const auto codes = NewRecoveryCodes(10);
  ASSERT_EQ(codes.size(), 10u);
  for (const auto& c : codes) {
    ASSERT_EQ(c.code.size(), 9u);
    EXPECT_EQ(c.code[4], '-');
    for (size_t i = 0; i < c.code.size(); ++i) {
      if (i == 4) continue;
      EXPECT_NE(kRecoveryAlphabet.find(c.code[i]), std::string_view::npos) << c.code;
    }
    EXPECT_TRUE(c.hash.starts_with("s1$")) << c.hash;
    EXPECT_EQ(c.hash.find(c.code), std::string::npos);
    std::string typed = " " + c.code.substr(0, 4) + " " + c.code.substr(5) + " ";
    for (char& ch : typed) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(RecoveryCodeMatches(typed, c.hash)) << typed;
    // The first code is tried against the second hash and every other code against the first, so
    // no code meets its own.
    EXPECT_FALSE(RecoveryCodeMatches(c.code, codes[&c == &codes[0] ? 1 : 0].hash));
  }
  EXPECT_NE(RecoveryHash("abcd-efgh"), RecoveryHash("abcd-efgj"));
}

// One salt per user's set of codes, a fresh one for every set: the same code stored for two
// users (or twice for one) gives two different hashes.
TEST(Recovery, EachSetOfCodesHasItsOwnSalt) {
  // Everything before the last $ is kept: the form marker and the salt, without the digest.
  const auto salt_of = [](const std::string& hash) { return hash.substr(0, hash.rfind('$')); };
  const auto first = NewRecoveryCodes(3);
  const auto second = NewRecoveryCodes(3);
  EXPECT_EQ(salt_of(first[0].hash), salt_of(first[2].hash));
  EXPECT_NE(salt_of(first[0].hash), salt_of(second[0].hash));
  EXPECT_NE(SaltedRecoveryHash("abcd-efgh", std::string(16, 'a')),
            SaltedRecoveryHash("abcd-efgh", std::string(16, 'b')));
}

TEST(Recovery, MatchesEitherStoredForm) {
  const std::string salted = SaltedRecoveryHash("abcd-efgh", std::string(16, 's'));
  const std::string legacy = RecoveryHash("abcd-efgh");
  // The last three rows are damaged values: a digest one character short, an unsalted digest
  // placed behind a salted prefix, and an empty string. Each must give no match, even though the
  // code itself is right.
  const struct {
    std::string code;
    std::string stored;
    bool match;
  } cases[] = {
      {"ABCD EFGH", salted, true},
      {"abcdefgh", legacy, true},
      {"abcd-efgj", salted, false},
      {"abcd-efgj", legacy, false},
      {"abcd-efgh", salted.substr(0, salted.size() - 1), false},
      {"abcd-efgh", "s1$zz$" + legacy, false},
      {"abcd-efgh", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RecoveryCodeMatches(c.code, c.stored), c.match) << c.code << " " << c.stored;
}

TEST(Recovery, CharactersAreUniform) {
  // With modulo mapping the first 8 letters would come up about 12% more often than the rest.
  std::array<int, 31> counts{};
  for (const auto& c : NewRecoveryCodes(4000)) {
    for (char ch : c.code) {
      if (ch != '-') ++counts[kRecoveryAlphabet.find(ch)];
    }
  }
  // Each of the 31 characters is expected about 1032 times in 32000. Taking a byte modulo 31 would
  // give the first eight 9 of 256 values and the others 8, which puts the first group at about
  // 1.09 and outside the tolerance. Averaging over groups keeps chance deviations well below 5%.
  const double expected = 4000.0 * 8 / 31;
  double low8 = 0, rest = 0;
  for (size_t i = 0; i < counts.size(); ++i) (i < 8 ? low8 : rest) += counts[i];
  EXPECT_NEAR(low8 / 8 / expected, 1.0, 0.05);
  EXPECT_NEAR(rest / 23 / expected, 1.0, 0.05);
}

}  // namespace
}  // namespace ks::auth

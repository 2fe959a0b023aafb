/*
 * Checks which explanation ExplainMssqlLogin adds to a failed SQL Server login. The sign-in mode,
 * the error number and the error text decide together, and where two explanations would fit, their
 * order settles it. The helper Added takes the original text off again so that the tests compare
 * the explanation alone. A failure without an explanation must come back as the very same
 * exception.
 */
#include "live/entra/explain.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "brand/brand.h"
#include "live/entra/entra_auth.h"

namespace ks::live::entra {
namespace {

// A failure the driver reported with SQL Server's error number.
class ServerError : public FailedPrecondition {
  using FailedPrecondition::FailedPrecondition;
};

// The text of an exception_ptr can be read only by throwing it again and catching it.
std::string TextOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
}

// The explanation added to `text`, or "" when the error came back unchanged.
std::string Added(std::string_view mode, int number, const std::string& text) {
  const std::exception_ptr error = std::make_exception_ptr(ServerError(text));
  const std::exception_ptr explained = ExplainMssqlLogin("sales", error, mode, number);
  // Two exception pointers are equal when they refer to the same exception object, so this shows
  // that the error was handed back and not rebuilt with the same text.
  if (explained == error) return "";
  const std::string shown = TextOf(explained);
  EXPECT_EQ(shown.rfind(text + " (", 0), 0u) << shown;
  EXPECT_EQ(shown.back(), ')');
  // Takes the explanation out of "text (explanation)". For "ab (why)", of length 8, it starts at 2
  // + 2 = 4 and runs 8 - 2 - 3 = 3 characters, which gives "why".
  return shown.substr(text.size() + 2, shown.size() - text.size() - 3);
}

TEST(ExplainMssqlLogin, RowsInTheirOrder) {
  const std::string untrusted = "SQL Server did not accept the Windows sign-in.";
  const std::string windows_login = "the Windows account (or a Windows group it is in)";
  const std::string entra_user = "the Microsoft Entra identity is not known to this database";
  // "sales" is the database name that Added passes in. It has to appear even when the server's own
  // text names no database.
  const std::string no_database = "the login exists but cannot open database sales:";
  const std::string ntlm = "the NTLM sign-in failed; if the domain has disabled NTLM";
  const std::string kerberos = "Kerberos could not get a ticket for the server";
  // The product name is read from brand at run time, so a renamed product does not break the
  // comparison.
  const std::string managed = "no managed identity answered: this sign-in works only when " +
                              brand::Product() + " runs on an Azure VM";
  const std::string mfa = "the tenant requires multifactor sign-in for this account";
  const std::string winsspi =
      "Windows sign-in works only when " + brand::Product() + " runs on Windows";
  struct Case {
    std::string mode;
    int number;
    std::string text;
    std::string starts;  // "" when nothing is added
  };
  // The number counts before the words: 18456 under windows-password gives the account explanation
  // even when the text mentions NTLM. With number 0 the words decide, within the modes they belong
  // to. NTLM is found in any case, as "NtLm" shows, while the Kerberos words must be written
  // exactly. A plain SQL login, mode "", gets no explanation for 18456 but does for 4060.
  const std::vector<Case> cases = {
      {"windows-password", 18452, "Login failed", untrusted},
      {"", 0, "login from an untrusted domain", untrusted},
      {"kerberos", 18456, "Login failed for user", windows_login},
      {"windows", 18456, "Login failed for user", windows_login},
      {"windows-password", 18456, "NTLM login failed", windows_login},  // row 2 before row 6
      {"entra-password", 18456, "Login failed for user", entra_user},
      {"entra-managed-identity", 18456, "ManagedIdentityCredential", entra_user},
      {"", 18456, "Login failed for user 'sa'", ""},
      {"", 4060, "Cannot open database", no_database},
      {"entra-service-principal", 4063, "Cannot open user default database", no_database},
      {"windows-password", 0, "gss: NtLm negotiation failed", ntlm},
      {"kerberos", 0, "Cannot contact any KDC for realm", kerberos},
      {"kerberos", 0, "krb5_get_init_creds failed", kerberos},
      {"windows-password", 0, "Cannot contact any KDC for realm", ""},  // Kerberos words only
      {"kerberos", 0, "Kerberos is fine, the wire is not", ""},         // case as written
      {"entra-managed-identity", 0, "ManagedIdentityCredential: no answer", managed},
      {"entra-password", 0, "ManagedIdentityCredential: no answer", ""},
      {"entra-password", 0, "AADSTS50076: MFA required", mfa},
      {"entra-service-principal", 0, "AADSTS50079: enrolment required", mfa},
      {"", 0, "AADSTS50076", ""},
      {"windows", 0, "provider winsspi not found", winsspi},
      {"kerberos", 0, "provider winsspi not found", ""},
      {"", 0, "connection reset", ""},
  };
  for (const Case& c : cases) {
    const std::string added = Added(c.mode, c.number, c.text);
    // Kept apart because every string starts with "", so the prefix check would accept any
    // explanation here.
    if (c.starts.empty()) {
      EXPECT_EQ(added, "") << c.mode << " " << c.number << " " << c.text;
    } else {
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      EXPECT_EQ(added.rfind(c.starts, 0), 0u)
          << c.mode << " " << c.number << " " << c.text << ": " << added;
    }
  }
}

// Callers still sort failures by type after the text has grown, so the original ServerError must
// be found inside the explained one.
TEST(ExplainMssqlLogin, KeepsTheFailureReachable) {
  const std::exception_ptr explained = ExplainMssqlLogin(
      "sales", std::make_exception_ptr(ServerError("Login failed")), "kerberos", 18456);
  try {
    std::rethrow_exception(explained);
  } catch (const std::exception& e) {
    EXPECT_TRUE(Is<ServerError>(e));
  }
}

// 18456 would bring an explanation in other Entra modes, such as entra-password. A missing sign-in
// already says what to do, so it passes through unchanged, bare or wrapped. A null pointer means
// there was no failure and stays null.
TEST(ExplainMssqlLogin, LeavesSignInNeededAndNothingAlone) {
  EXPECT_EQ(ExplainMssqlLogin("sales", nullptr, "kerberos", 18456), nullptr);
  const std::exception_ptr plain = std::make_exception_ptr(SignInNeeded());
  EXPECT_EQ(ExplainMssqlLogin("sales", plain, "entra-interactive", 18456), plain);
  std::exception_ptr wrapped;
  try {
    // Wrap throws the new exception instead of returning it, so it has to be caught here to get a
    // pointer to it.
    Wrap("signing in", plain);
  } catch (const std::exception&) {
    wrapped = std::current_exception();
  }
  // The check has to look through the wrapping to find SignInNeeded, and must hand back the
  // wrapped error, not the inner one.
  EXPECT_EQ(ExplainMssqlLogin("sales", wrapped, "entra-interactive", 18456), wrapped);
}

}  // namespace
}  // namespace ks::live::entra

/*
 * Turns the failure of a SQL Server login into the same failure with its likely causes and remedy
 * added. ExplainMssqlLogin reads the error's text and hands it, with the sign-in kind and the
 * server's error number, to Explanation, whose rows are tried from top to bottom until one
 * matches. When a row matches, the result is a new error with the original nested inside;
 * otherwise the caller gets back the very pointer it passed in. No state is kept between calls,
 * but the order of the rows matters, since an earlier one can answer for a later one.
 */
#include "live/entra/explain.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>

#include <optional>
#include <string>

#include "base/errors.h"
#include "base/strings.h"
#include "brand/brand.h"
#include "live/entra/entra_auth.h"

namespace ks::live::entra {
namespace {

// SQL Server's own error numbers, compared with what the driver reported. When it reported 0, none
// of them matches and only the rows that read the text can apply.
constexpr int kUntrustedDomain = 18452;
constexpr int kLoginFailed = 18456;
constexpr int kCannotOpenDatabase = 4060;
constexpr int kCannotOpenDefaultDatabase = 4063;

// Case counts. A row that must match either case lowers the text first, as the NTLM row does.
bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool WindowsKind(std::string_view mode) {
  return mode == "windows" || mode == "windows-password" || mode == "kerberos";
}

// The explanation of the first row that matches; nothing when none does (or the SQL Server
// login's own refusal, which its message already says plainly).
std::optional<std::string> Explanation(std::string_view database, std::string_view text,
                                       std::string_view mode, int number) {
  const bool entra = mode.starts_with("entra-");
  // Tested before any sign-in kind, so it applies to all of them. The text is read as well because
  // the number may be 0 even though the server's message is there.
  if (number == kUntrustedDomain || Contains(text, "untrusted domain")) {
    return "SQL Server did not accept the Windows sign-in. Usual causes: a wrong password, the "
           "domain has disabled NTLM (sign in with Kerberos instead: on Windows from a "
           "domain-joined computer with the server's SPN registered; from macOS or Linux choose "
           "Kerberos), the account belongs to a domain the server does not trust, or the server "
           "accepts SQL Server logins only";
  }
  if (number == kLoginFailed && WindowsKind(mode)) {
    return "the Windows account (or a Windows group it is in) has no login on this server, the "
           "login is disabled, or the password is wrong: whoever manages the database runs "
           "CREATE LOGIN [DOMAIN\\user] FROM WINDOWS (or for a Windows group the account is "
           "in), then creates a user for it in the database";
  }
  // Every Entra login with 18456 ends here, so the managed identity and AADSTS rows below see only
  // other numbers, such as 0 when the token request failed and the server reported nothing.
  if (number == kLoginFailed && entra) {
    return "the Microsoft Entra identity is not known to this database: whoever manages the "
           "database runs CREATE USER [name] FROM EXTERNAL PROVIDER in the database (for a "
           "service principal or managed identity, name is the application's display name), and "
           "the server needs a Microsoft Entra admin";
  }
  if (number == kLoginFailed && mode.empty()) return std::nullopt;
  if (number == kCannotOpenDatabase || number == kCannotOpenDefaultDatabase) {
    return absl::StrFormat(
        "the login exists but cannot open database %s: whoever manages the database creates a "
        "user for it there (CREATE USER \u2026 FOR LOGIN \u2026, or FROM EXTERNAL PROVIDER for "
        "Microsoft Entra)",
        database);
  }
  if (mode == "windows-password" && Contains(absl::AsciiStrToLower(ToAbsl(text)), "ntlm")) {
    return "the NTLM sign-in failed; if the domain has disabled NTLM, choose Kerberos";
  }
  if (mode == "kerberos" &&
      (Contains(text, "KDC") || Contains(text, "krb5") || Contains(text, "kerberos"))) {
    return "Kerberos could not get a ticket for the server: check krb5.conf (realm and KDC), "
           "that a ticket exists (klist) or the keytab holds this principal, and that the "
           "server's SPN MSSQLSvc/host:port is registered in the domain for the SQL Server "
           "service account";
  }
  // The name looked for is the start of kMetadataName in token_endpoint.cc, which opens each error
  // ReadReply raises for the metadata endpoint. Changing that constant would silence this row.
  if (mode == "entra-managed-identity" && Contains(text, "ManagedIdentityCredential")) {
    return absl::StrFormat(
        "no managed identity answered: this sign-in works only when %s runs on an Azure VM, App "
        "Service or container that has a managed identity assigned",
        brand::Product());
  }
  // These codes come from the directory's error description, whose first line ThrowRefusal in
  // token_endpoint.cc keeps, as in "invalid_grant: AADSTS50076: ...".
  if (entra && (Contains(text, "AADSTS50076") || Contains(text, "AADSTS50079"))) {
    return "the tenant requires multifactor sign-in for this account: use browser sign-in on the "
           "desktop edition, or a service principal";
  }
  if (mode == "windows" && Contains(text, "provider winsspi not found")) {
    return absl::StrFormat("Windows sign-in works only when %s runs on Windows", brand::Product());
  }
  return std::nullopt;
}

}  // namespace

std::exception_ptr ExplainMssqlLogin(std::string_view database, std::exception_ptr error,
                                     std::string_view mode, int server_number) {
  // Rethrowing a null exception_ptr is undefined behaviour, so null has to leave before the try.
  if (error == nullptr) return error;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {  // read for what the server said; else unchanged
    // SignInNeeded already tells the user what to do, and callers may still want to recognise it,
    // so it goes back without an addition.
    if (Is<SignInNeeded>(e)) return error;
    const std::optional<std::string> explanation =
        Explanation(database, e.what(), mode, server_number);
    if (!explanation) return error;
    try {
      // throw_with_nested stores the exception being handled at that moment, so this must stay
      // inside the outer handler. The throw is caught at once only to obtain a pointer: "Login
      // failed" becomes "Login failed (the Windows account ...)" with the first error nested.
      std::throw_with_nested(WrappedError(absl::StrFormat("%s (%s)", e.what(), *explanation)));
    } catch (const WrappedError&) {
      return std::current_exception();
    }
  }
}

}  // namespace ks::live::entra

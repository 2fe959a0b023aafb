/*
 * Gives SQL Server sign-in modes their form labels, reads a mode from a source's setting and cuts
 * settings down to one mode. Parsing and the field rules are the connectors' own; the table here
 * holds only the form's wording. No call keeps any state.
 */
#include "plugins/live/sign_in.h"

#include <absl/strings/ascii.h>

#include <array>

#include "base/errors.h"
#include "base/strings.h"

namespace ks::plugins::live {
namespace {

struct FormLabel {
  std::string_view mode;   // "" is the SQL Server login
  std::string_view label;  // as the connection form shows it
};

constexpr std::array<FormLabel, 8> kFormLabels = {{
    {"", "SQL Server login"},
    {"windows", "This computer's Windows sign-in"},
    {"windows-password", "A Windows account (DOMAIN\\user and password)"},
    {"kerberos", "Kerberos (macOS, Linux)"},
    {"entra-interactive", "Microsoft Entra ID, sign in in the browser"},
    {"entra-service-principal", "Microsoft Entra ID service principal"},
    {"entra-managed-identity", "Azure managed identity"},
    {"entra-password", "Microsoft Entra ID password"},
}};

}  // namespace

SignIn Normalized(std::string_view mode, SignIn fields) {
  // `fields` is a copy, so the caller's settings stay whole; the mode is set first because it
  // decides which fields survive.
  fields.mode = std::string(mode);
  return fields.Normalized();
}

std::string AuthLabel(std::string_view mode) {
  for (const FormLabel& row : kFormLabels) {
    if (row.mode == mode) return std::string(row.label);
  }
  // A mode without a row is shown as its own text.
  return std::string(mode);
}

std::string ConnectorAuthLabel(std::string_view mode) {
  return ks::live::connectors::AuthModeLabel(mode);
}

std::string SignInModeOf(std::string_view auth_setting) {
  try {
    return ParseAuthMode(auth_setting);
  } catch (const InvalidArgument&) {
    // A setting that fails to parse thus reads the same as a blank one.
    return "";
  }
}

}  // namespace ks::plugins::live

// File: logging/redact.h
//
// Secret redaction: values named as secrets (passwords, keys, signatures,
// braced connection-string values), what an authorization header carries,
// tokens of well-known shapes (cloud and payment keys, chat and code-hosting
// tokens, JWTs), passwords in the user part of addresses (with or without a
// user), in data source names and on command lines, private key blocks, and
// the secret parts of share links and webhooks are replaced by the fixed text
// "[REDACTED]" wherever a text, a JSON value or a log record carries them.
//
// Everything here is pure (RedactJson changes its argument in place) and safe
// to call from any thread at once.
//
// Example:
//   RedactText("PGPASSWORD=s3cret psql")   // "PGPASSWORD=[REDACTED] psql"
//   IsSensitiveKey("x-api-key")            // true
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace ks::logging {

inline constexpr std::string_view kRedactedText = "[REDACTED]";

// `text` with every secret replaced by "[REDACTED]"; names, separators,
// schemes and user names before the secret stay. An empty text comes back
// at once.
std::string RedactText(std::string_view text);

// Whether a field, header or JSON key names a secret ("db_password",
// "Authorization", "session_token", "max_tokens"); "compass", "sessionid" and
// "username" do not. Case is ignored.
bool IsSensitiveKey(std::string_view name);

// Whether a name or command-line flag names a credential, after dropping
// leading hyphens, blanks, quotes, hyphens, dots and underscores.
bool CredName(std::string_view name);

// Redacts a decoded JSON value in place: members under sensitive names that
// hold text, objects or arrays become "[REDACTED]"; every text elsewhere goes
// through RedactText. Returns true when anything changed.
// REQUIRES: the caller owns `value`.
bool RedactJsonValue(nlohmann::json& value);
bool RedactJsonValue(nlohmann::ordered_json& value);

// RedactJsonValue, returning the value.
nlohmann::json& RedactJson(nlohmann::json& value);
nlohmann::ordered_json& RedactJson(nlohmann::ordered_json& value);

// Whether a text may hold a secret: RedactText changes it, or it mentions a
// password, secret, token, key, authorisation, cookie or credential.
bool MightHoldSecret(std::string_view text);

}  // namespace ks::logging

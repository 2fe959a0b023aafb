// File: plugins/live/test_words.h
//
// The plain words of the connection test: counts for people, the blocking privileges of a
// login, network failures in plain language, sign-in advice and the version check.
// Pure functions; safe from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "live/connectors/types.h"
#include "plugin/records.h"
#include "plugins/live/settings.h"

namespace ks::plugins::live {

// 1234 -> "1,234".
std::string HumanInt(int64_t n);

// Up to five "block" findings ("INSERT on sales.orders"), or "write privileges" when none.
std::string Blocking(const connectors::PrivilegeReport& privileges);

// A connection failure in plain words ("Nothing answered at that address and port ...").
std::string PlainNetError(std::string_view text);

// Whether a sign-in failure says the server could not be reached at all.
bool LooksUnreachable(std::string_view message);

// What to check after a failed sign-in; never repeats the database's message.
std::string SignInAdvice(std::string_view message, const Kind& kind);

// Fills the "version" check from the server's identity and the support matrix.
void CheckVersion(plugin::Check& check, const connectors::ServerInfo& info, const Kind& kind);

}  // namespace ks::plugins::live

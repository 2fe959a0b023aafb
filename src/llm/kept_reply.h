// File: llm/kept_reply.h
//
// The readable reason of a provider's error reply. When a key is in use, an error reply may
// also echo request content or identifiers, so only short words are kept: the texts of the
// usual error fields of a JSON reply (or the plain text), with long tokens, numbers of five or
// more digits, mixed letter-and-digit tokens and runs of three or more short fragments each
// replaced by one "…". Pure; safe for concurrent use.
//
// Example:
//   KeptReply(R"({"error":{"message":"Invalid key sk-ab12cd","code":401}})")
//   // "Invalid key … 401"
#pragma once

#include <string>
#include <string_view>

namespace ks::llm {

std::string KeptReply(std::string_view reply);

}  // namespace ks::llm

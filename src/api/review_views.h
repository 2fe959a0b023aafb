// File: api/review_views.h
//
// What the review-queue, verified-answer and expert routes share: optional JSON bodies, the
// fix a body carries, the model-check options of a body, a verified answer as the browser
// sees it, and the fingerprint of an expert's SQL in the audit trail. Stateless.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "api/call.h"
#include "learn/check.h"
#include "learn/fix.h"
#include "store/verified.h"

namespace ks::api {

// The body read as Decode reads it when the request carries one; an empty object otherwise.
nlohmann::json OptionalBody(const Call& call, std::initializer_list<std::string_view> known);

// The body's "fix"; none when absent or null. A fix of the wrong JSON shape is "KS3-5002".
std::optional<learn::Fix> BodyFix(const nlohmann::json& body);

// "model_check", "model_check_seconds" and "accept_changes" of a body.
learn::Check BodyCheck(const nlohmann::json& body);

// Every key of the stored record but the embedding, times in the stored form.
nlohmann::ordered_json VerifiedJson(const store::VerifiedAnswer& answer);

// Whether two texts are equal under simple Unicode case folding.
bool SameFolded(std::string_view a, std::string_view b);

// The first 8 bytes of the SHA-256 of the SQL trimmed of white space, as 16 hex digits.
std::string SqlSha(std::string_view sql);

// The SQL as the audit trail keeps it: whole up to 2000 bytes, else its first 2000 bytes (cut
// at a character boundary) and "…".
std::string AuditedSql(std::string_view sql);

}  // namespace ks::api

// File: api/reply.h
//
// The small operations every API handler uses: the JSON reply, the coded error reply, the
// strict body reader, numeric path ids, the fixed security headers and the form of a path in
// the log. Every error the API answers is one JSON shape:
//
//   {"error": {"code": "KS3-1001", "message": "...", "detail": "...", "request_id": "...",
//              "extra": {...}}}
//
// with `detail` and `extra` left out when empty, and `detail` never sent for "KS3-5001".
// Stateless; safe on any thread.
#pragma once

#include <cstdint>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "api/call.h"
#include "errcodes/error.h"
#include "logging/slog/slog.h"

namespace ks::api {

// Most bytes of a request body that Decode reads.
inline constexpr size_t kMaxJsonBodyBytes = 1 << 20;

// Deepest nesting of arrays and objects that Decode and DecodeText accept.
inline constexpr int kMaxJsonDepth = 64;

// Sets Content-Type to JSON and writes `value` as one document and a newline, with "<", ">",
// "&", U+2028 and U+2029 escaped.
void WriteJson(Call& call, int status, const nlohmann::ordered_json& value);

// A download: 200, the content type, "attachment" with the file name, the body.
void WriteAttachment(Call& call, std::string_view file_name, std::string_view content_type,
                     std::string body);

// Answers any error as the coded error body with its code's status, and logs it: "request
// failed" at error level for status 500 and above ("KS3-5007" aside), else "request refused"
// at info level. An error that is not a coded ks::Error becomes "KS3-5001", whose detail and
// cause go only to the log.
void WriteError(const slog::Logger& log, Call& call, const std::exception& error);
void WriteError(const slog::Logger& log, Call& call, errcodes::CodeId id, std::string detail = {});

// Reads the body as one JSON object. Only the first kMaxJsonBodyBytes are read and only the
// first JSON value counts; `null` reads as an empty object. A key outside `known` is refused,
// and so is nesting deeper than kMaxJsonDepth. Throws ks::Error "KS3-5002" with "the request
// body is not valid JSON for this endpoint: " and the reason, which quotes none of the body.
nlohmann::json Decode(const Call& call, std::initializer_list<std::string_view> known);

// Reads `text`, JSON sent inside a request, as one whole value under the same nesting bound.
// Throws the same "KS3-5002" error as Decode.
nlohmann::json DecodeText(std::string_view text);

// Typed members of a decoded body; an absent member gives the empty value, a member of
// another type throws the same "KS3-5002" error as Decode.
std::string TextField(const nlohmann::json& body, std::string_view key);
bool BoolField(const nlohmann::json& body, std::string_view key);
int64_t IntField(const nlohmann::json& body, std::string_view key);

// A query-string number: 0 when missing or unreadable.
int64_t QueryInt(const Call& call, std::string_view key);
// A number fitted into an int, keeping its sign; past the range it is the range's end.
int ToInt(int64_t value);

// The named path part as a positive decimal number; throws "KS3-5002" "bad id" otherwise.
int64_t PathId(const Call& call, std::string_view name);

// The path as it may appear in logs: share tokens become "{token}".
std::string LogPath(std::string_view path);

// Sets the fixed security headers, replacing any value already there.
void SecurityHeaders(HttpResponse& response);

// The "KS3-5002" error for a body that does not decode, with the reader's reason.
Error BadBody(std::string_view reason);

}  // namespace ks::api

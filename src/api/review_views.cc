/*
 * Request bodies come in through Decode's strict key check and leave as learn types, and stored
 * answers go out as ordered JSON. Unreadable stored JSON is replaced by an empty value so that a
 * record can still be shown, while a request of the wrong shape is refused. Nothing is kept
 * between calls.
 */
#include "api/review_views.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "api/reply.h"
#include "base/strings.h"
#include "base/text.h"
#include "store/random.h"
#include "store/store.h"

namespace ks::api {
namespace {

constexpr size_t kAuditedSqlBytes = 2000;
constexpr size_t kSqlShaHexDigits = 16;  // the first 8 bytes of the digest

// Stored JSON text as JSON; `empty` when blank or unreadable.
nlohmann::ordered_json StoredJson(const std::string& text, std::string_view empty) {
  // The `false` turns exceptions off, so bad text, the empty string included, comes back as a
  // discarded value instead of failing the whole reply.
  nlohmann::ordered_json value = nlohmann::ordered_json::parse(text, nullptr, false);
  if (value.is_discarded()) return nlohmann::ordered_json::parse(empty);
  return value;
}

}  // namespace

nlohmann::json OptionalBody(const Call& call, std::initializer_list<std::string_view> known) {
  // Handled before Decode, so a route whose members are all optional accepts a request with no
  // body.
  if (call.request().body().empty()) return nlohmann::json::object();
  return Decode(call, known);
}

std::optional<learn::Fix> BodyFix(const nlohmann::json& body) {
  auto it = body.find("fix");
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (!it->is_object()) throw BadBody("fix is not an object");
  // A JSON exception that left here would be answered as "KS3-5001"; BadBody keeps it a "KS3-5002"
  // with the reason.
  try {
    return learn::FixFromJson(*it);
  } catch (const nlohmann::json::exception& e) {
    throw BadBody(StrCat("fix: ", e.what()));
  }
}

learn::Check BodyCheck(const nlohmann::json& body) {
  return {.model_check = BoolField(body, "model_check"),
          .budget = absl::Seconds(IntField(body, "model_check_seconds")),
          .accept = BoolField(body, "accept_changes")};
}

nlohmann::ordered_json VerifiedJson(const store::VerifiedAnswer& answer) {
  return {{"id", answer.id},
          {"source_id", answer.source_id},
          {"question", answer.question},
          {"question_norm", answer.question_norm},
          {"choices", StoredJson(answer.choices, "{}")},
          {"sql", answer.sql},
          {"expected", StoredJson(answer.expected, "{}")},
          {"embedding_model", answer.embedding_model},
          {"status", answer.status},
          {"usage_count", answer.usage_count},
          {"last_used_at", store::FormatStoredTime(answer.last_used_at)},
          {"verified_by", answer.verified_by},
          {"verified_by_name", answer.verified_by_name},
          {"verified_at", store::FormatStoredTime(answer.verified_at)},
          {"from_review_id", answer.from_review_id},
          {"answer_id", answer.answer_id},
          {"params", StoredJson(answer.params, "[]")},
          {"expert", answer.expert},
          {"attention", answer.attention},
          {"checked_at", store::FormatStoredTime(answer.checked_at)}};
}

bool SameFolded(std::string_view a, std::string_view b) {
  auto folded = [](std::string_view text) {
    icu::UnicodeString out;
    const icu::UnicodeString in = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // moveIndex32 steps by whole code points, so a surrogate pair is folded as one character. Each
    // code point folds to exactly one, so "É" equals "é" but "ß" does not equal "ss".
    for (int32_t at = 0; at < in.length(); at = in.moveIndex32(at, 1)) {
      out.append(static_cast<UChar32>(u_foldCase(in.char32At(at), U_FOLD_CASE_DEFAULT)));
    }
    return out;
  };
  return folded(a) == folded(b);
}

// Only white space at the ends is ignored; case and spacing inside the SQL are part of what is
// hashed.
std::string SqlSha(std::string_view sql) {
  return store::Sha256Hex(TrimSpace(sql)).substr(0, kSqlShaHexDigits);
}

std::string AuditedSql(std::string_view sql) {
  if (sql.size() <= kAuditedSqlBytes) return std::string(sql);
  // The mark comes on top of the limit: it takes three bytes in UTF-8, so the result has at most
  // 2003.
  return StrCat(CutUtf8(sql, kAuditedSqlBytes), "…");
}

}  // namespace ks::api

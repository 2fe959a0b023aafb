/*
 * Replaces secrets and personal values in log records before they reach the handler beneath. In
 * the chain a record is redacted first and masked second, each pass building a new record from the
 * message and attributes. Nested groups are walked recursively by the attribute function of each
 * pass. Attributes bound through WithAttrs are cleaned at that moment, because Handle later sees
 * only the record's own. WithAttrs and WithGroup leave the receiver as it was and return a new
 * handler around the derived inner one.
 */
#include "logging/handlers.h"

#include "base/json.h"
#include "logging/mask.h"
#include "logging/redact.h"

namespace ks::logging {
namespace {

using Kind = slog::Value::Kind;

// These kinds hold no text to mask, so both passes keep them even under a sensitive key.
bool IsPlainScalar(Kind kind) {
  return kind == Kind::kInt64 || kind == Kind::kUint64 || kind == Kind::kFloat64 ||
         kind == Kind::kBool || kind == Kind::kDuration || kind == Kind::kTime;
}

template <class Fn>
std::vector<slog::Attr> MapAttrs(const std::vector<slog::Attr>& attrs, Fn fn) {
  std::vector<slog::Attr> out;
  out.reserve(attrs.size());
  for (const slog::Attr& attr : attrs) out.push_back(fn(attr));
  return out;
}

}  // namespace

// Kinds without a text form here, such as numbers and groups, give the JSON form of null; the
// callers below handle those kinds before they get here.
std::string AnyText(const slog::Value& value) {
  switch (value.kind()) {
    case Kind::kBytes:
      return value.bytes();
    case Kind::kError:
      return value.error();
    case Kind::kDescribed:
      return value.described();
    case Kind::kString:
      return value.string();
    case Kind::kJson:
      return ToJson(value.json());
    default:
      return ToJson(nlohmann::ordered_json(nullptr));
  }
}

slog::Attr MaskAttr(const slog::Attr& attr) {
  const slog::Value v = attr.value.Resolve();
  const Kind kind = v.kind();
  if (kind == Kind::kString) {
    if (IsIdentityKey(attr.key)) return {attr.key, v};
    std::string m = MaskFor(attr.key, v.string());
    if (m == v.string()) return {attr.key, v};
    return slog::String(attr.key, std::move(m));
  }
  // Members are masked by their own keys; the group's name has no say, so a group called
  // "question" does not turn its members into free text.
  if (kind == Kind::kGroup) return slog::Group(attr.key, MapAttrs(v.group(), MaskAttr));
  if (IsPlainScalar(kind)) return {attr.key, v};
  if (kind == Kind::kJson) {
    // A structured value that needs masking leaves here as text, and the
    // redaction after this step no longer sees which members its names make
    // secret; so those members are redacted first, while they are known.
    const std::string t = AnyText(v);
    // The test runs on the whole compact JSON as one text, so a single value that needs masking
    // turns the entire structure into a string.
    if (IsIdentityKey(attr.key) || MaskFor(attr.key, t) == t) return {attr.key, v};
    nlohmann::ordered_json redacted = v.json();
    RedactJsonValue(redacted);
    return slog::String(attr.key, MaskFor(attr.key, ToJson(redacted)));
  }
  const std::string t = AnyText(v);
  // Errors are handled before the identity check, so they are masked even under a key like "user",
  // and they leave as strings even when nothing changed.
  if (kind == Kind::kError) return slog::String(attr.key, MaskText(t));
  std::string m = MaskFor(attr.key, t);
  if (m != t && !IsIdentityKey(attr.key)) return slog::String(attr.key, std::move(m));
  return {attr.key, v};
}

namespace {

// RedactAttr for an attribute inside a group named for a secret
// (`in_secret`): there every value but a number, boolean, duration or time
// is hidden, as under a secret's own name.
slog::Attr RedactAttrIn(const slog::Attr& attr, bool in_secret) {
  const slog::Value v = attr.value.Resolve();
  const Kind kind = v.kind();
  if (kind == Kind::kGroup) {
    // The flag is inherited downwards: a text two groups below a sensitive group is hidden even if
    // its own key and the group between are harmless.
    const bool secret = in_secret || IsSensitiveKey(attr.key);
    return slog::Group(attr.key, MapAttrs(v.group(), [secret](const slog::Attr& a) {
                         return RedactAttrIn(a, secret);
                       }));
  }
  if (IsPlainScalar(kind)) return {attr.key, v};
  if (in_secret || IsSensitiveKey(attr.key))
    return slog::String(attr.key, std::string(kRedactedText));
  switch (kind) {
    case Kind::kString: {
      std::string r = RedactText(v.string());
      if (r == v.string()) return {attr.key, v};
      return slog::String(attr.key, std::move(r));
    }
    case Kind::kBytes:
    case Kind::kError:
    case Kind::kDescribed:
      return slog::String(attr.key, RedactText(AnyText(v)));
    case Kind::kJson: {
      nlohmann::ordered_json copy = v.json();
      // Redaction edits in place, so it works on a copy; the original value goes on when nothing
      // was replaced.
      if (RedactJsonValue(copy)) return slog::Any(attr.key, std::move(copy));
      return {attr.key, v};
    }
    default:
      return {attr.key, v};
  }
}

}  // namespace

slog::Attr RedactAttr(const slog::Attr& attr) { return RedactAttrIn(attr, false); }

std::error_code PersonalHandler::Handle(const slog::Record& record) const {
  slog::Record masked{record.time, record.level, MaskText(record.message),
                      MapAttrs(record.attrs, MaskAttr)};
  return h_->Handle(masked);
}

slog::HandlerPtr PersonalHandler::WithAttrs(std::vector<slog::Attr> attrs) const {
  return std::make_shared<PersonalHandler>(h_->WithAttrs(MapAttrs(attrs, MaskAttr)));
}

slog::HandlerPtr PersonalHandler::WithGroup(std::string_view name) const {
  return std::make_shared<PersonalHandler>(h_->WithGroup(name));
}

std::error_code RedactingHandler::Handle(const slog::Record& record) const {
  // Groups opened through WithGroup are not part of the record, so their state comes from
  // in_secret_.
  auto redact = [this](const slog::Attr& a) { return RedactAttrIn(a, in_secret_); };
  slog::Record redacted{record.time, record.level, RedactText(record.message),
                        MapAttrs(record.attrs, redact)};
  return h_->Handle(redacted);
}

slog::HandlerPtr RedactingHandler::WithAttrs(std::vector<slog::Attr> attrs) const {
  auto redact = [this](const slog::Attr& a) { return RedactAttrIn(a, in_secret_); };
  // groups_ must be passed along, or the new handler would forget that it stands inside a secret
  // group.
  return std::make_shared<RedactingHandler>(h_->WithAttrs(MapAttrs(attrs, redact)), groups_);
}

slog::HandlerPtr RedactingHandler::WithGroup(std::string_view name) const {
  std::vector<std::string> groups = groups_;
  groups.emplace_back(name);
  return std::make_shared<RedactingHandler>(h_->WithGroup(name), std::move(groups));
}

RedactingHandler::RedactingHandler(slog::HandlerPtr h, std::vector<std::string> groups)
    : h_(std::move(h)), groups_(std::move(groups)) {
  // One sensitive name is enough, and a harmless group opened inside it cannot clear the flag. The
  // loop reads the member because the parameter has been moved from.
  for (const std::string& name : groups_) in_secret_ = in_secret_ || IsSensitiveKey(name);
}

slog::HandlerPtr Redacting(slog::HandlerPtr h) {
  return std::make_shared<RedactingHandler>(std::move(h));
}

slog::HandlerPtr ScrubHandler::WithAttrs(std::vector<slog::Attr> attrs) const {
  return std::make_shared<ScrubHandler>(next_->WithAttrs(attrs), h_->WithAttrs(attrs));
}

slog::HandlerPtr ScrubHandler::WithGroup(std::string_view name) const {
  return std::make_shared<ScrubHandler>(next_->WithGroup(name), h_->WithGroup(name));
}

slog::HandlerPtr MaskingChain(slog::HandlerPtr inner) {
  // Secrets go first: masking a personal value can break up the text a
  // secret's rule looks for ("app:Secr3t@db.example.com" masked as an e-mail
  // address no longer reads as an address with a password).
  auto masking = Redacting(std::make_shared<PersonalHandler>(inner));
  // The chain above took its own copy of the pointer, so moving it here leaves both sides on the
  // same inner handler.
  return std::make_shared<ScrubHandler>(std::move(inner), std::move(masking));
}

}  // namespace ks::logging

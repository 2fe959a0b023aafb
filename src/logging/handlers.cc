#include "logging/handlers.h"

#include "base/json.h"
#include "logging/mask.h"
#include "logging/redact.h"

namespace ks::logging {
namespace {

using Kind = slog::Value::Kind;

bool IsPlainScalar(Kind kind) {
  return kind == Kind::kInt64 || kind == Kind::kUint64 || kind == Kind::kFloat64 || kind == Kind::kBool ||
         kind == Kind::kDuration || kind == Kind::kTime;
}

template <class Fn>
std::vector<slog::Attr> MapAttrs(const std::vector<slog::Attr>& attrs, Fn fn) {
  std::vector<slog::Attr> out;
  out.reserve(attrs.size());
  for (const slog::Attr& attr : attrs) out.push_back(fn(attr));
  return out;
}

}  // namespace

std::string anyText(const slog::Value& value) {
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

slog::Attr maskAttr(const slog::Attr& attr) {
  const slog::Value v = attr.value.Resolve();
  const Kind kind = v.kind();
  if (kind == Kind::kString) {
    if (isIdentityKey(attr.key)) return {attr.key, v};
    std::string m = maskFor(attr.key, v.string());
    if (m == v.string()) return {attr.key, v};
    return slog::String(attr.key, std::move(m));
  }
  if (kind == Kind::kGroup) return slog::Group(attr.key, MapAttrs(v.group(), maskAttr));
  if (IsPlainScalar(kind)) return {attr.key, v};
  const std::string t = anyText(v);
  if (kind == Kind::kError) return slog::String(attr.key, maskText(t));
  std::string m = maskFor(attr.key, t);
  if (m != t && !isIdentityKey(attr.key)) return slog::String(attr.key, std::move(m));
  return {attr.key, v};
}

slog::Attr redactAttr(const slog::Attr& attr) {
  const slog::Value v = attr.value.Resolve();
  const Kind kind = v.kind();
  if (kind == Kind::kGroup) return slog::Group(attr.key, MapAttrs(v.group(), redactAttr));
  if (IsPlainScalar(kind)) return {attr.key, v};
  if (IsSensitiveKey(attr.key)) return slog::String(attr.key, std::string(kRedactedText));
  switch (kind) {
    case Kind::kString: {
      std::string r = RedactText(v.string());
      if (r == v.string()) return {attr.key, v};
      return slog::String(attr.key, std::move(r));
    }
    case Kind::kBytes:
    case Kind::kError:
    case Kind::kDescribed:
      return slog::String(attr.key, RedactText(anyText(v)));
    case Kind::kJson: {
      nlohmann::ordered_json copy = v.json();
      if (redactJSONValue(copy)) return slog::Any(attr.key, std::move(copy));
      return {attr.key, v};
    }
    default:
      return {attr.key, v};
  }
}

std::error_code personal::Handle(const slog::Record& record) const {
  slog::Record masked{record.time, record.level, maskText(record.message), MapAttrs(record.attrs, maskAttr)};
  return h_->Handle(masked);
}

slog::HandlerPtr personal::WithAttrs(std::vector<slog::Attr> attrs) const {
  return std::make_shared<personal>(h_->WithAttrs(MapAttrs(attrs, maskAttr)));
}

slog::HandlerPtr personal::WithGroup(std::string_view name) const {
  return std::make_shared<personal>(h_->WithGroup(name));
}

std::error_code redacting::Handle(const slog::Record& record) const {
  slog::Record redacted{record.time, record.level, RedactText(record.message),
                        MapAttrs(record.attrs, redactAttr)};
  return h_->Handle(redacted);
}

slog::HandlerPtr redacting::WithAttrs(std::vector<slog::Attr> attrs) const {
  return std::make_shared<redacting>(h_->WithAttrs(MapAttrs(attrs, redactAttr)), groups_);
}

slog::HandlerPtr redacting::WithGroup(std::string_view name) const {
  std::vector<std::string> groups = groups_;
  groups.emplace_back(name);
  return std::make_shared<redacting>(h_->WithGroup(name), std::move(groups));
}

slog::HandlerPtr Redacting(slog::HandlerPtr h) { return std::make_shared<redacting>(std::move(h)); }

slog::HandlerPtr scrub::WithAttrs(std::vector<slog::Attr> attrs) const {
  return std::make_shared<scrub>(next_->WithAttrs(attrs), h_->WithAttrs(attrs));
}

slog::HandlerPtr scrub::WithGroup(std::string_view name) const {
  return std::make_shared<scrub>(next_->WithGroup(name), h_->WithGroup(name));
}

slog::HandlerPtr MaskingChain(slog::HandlerPtr inner) {
  auto masking = std::make_shared<personal>(Redacting(inner));
  return std::make_shared<scrub>(std::move(inner), std::move(masking));
}

}  // namespace ks::logging

/*
 * Turns log records into JSON lines by appending to one string. WithAttrs renders a handler's
 * attributes once and keeps them as a fragment whose groups may still be open; Format splices that
 * fragment in after the message, adds the record's own attributes and closes the braces. The
 * append helpers share need_comma by reference, so separators stay right across nested calls.
 */
#include "logging/slog/json_handler.h"

#include <absl/strings/escaping.h>

#include "base/json.h"
#include "base/strings.h"

namespace ks::slog {
namespace {

bool AppendAttr(std::string& out, const Attr& attr, bool& need_comma);

bool AppendAttrs(std::string& out, const std::vector<Attr>& attrs, bool& need_comma) {
  bool any = false;
  // The call stands before the || so that it runs for each attribute; the other way round, the
  // first one written would suppress the rest.
  for (const Attr& attr : attrs) any = AppendAttr(out, attr, need_comma) || any;
  return any;
}

void AppendValue(std::string& out, const Value& v) {
  using Kind = Value::Kind;
  switch (v.kind()) {
    case Kind::kString:
      AppendLogString(out, v.string());
      return;
    case Kind::kInt64:
      ks::StrAppend(&out, v.int64());
      return;
    case Kind::kUint64:
      ks::StrAppend(&out, v.uint64());
      return;
    case Kind::kFloat64:
      out.append(JsonNumber(v.float64()));
      return;
    case Kind::kBool:
      out.append(v.boolean() ? "true" : "false");
      return;
    case Kind::kDuration:
      ks::StrAppend(&out, absl::ToInt64Nanoseconds(v.duration()));
      return;
    case Kind::kTime:
      AppendLogString(out, FormatLogTime(v.time()));
      return;
    case Kind::kError:
      AppendLogString(out, v.error());
      return;
    case Kind::kBytes:
      AppendLogString(out, absl::Base64Escape(v.bytes()));
      return;
    case Kind::kDescribed:
      AppendLogString(out, v.described());
      return;
    case Kind::kJson:
      out.append(ToJson(v.json(), JsonStyle{.escape_html = false}));
      return;
    case Kind::kGroup:
    case Kind::kLazy:
      out.append("null");  // not reached: groups and lazy values are handled by the caller
      return;
  }
}

// Appends one attribute as a JSON member; returns false (and appends
// nothing) when it is left out: an empty group, or no key and no value.
bool AppendAttr(std::string& out, const Attr& attr, bool& need_comma) {
  // Resolving first lets a lazy value that yields a group be nested or dropped like a plain one.
  const Value v = attr.value.Resolve();
  if (v.kind() == Value::Kind::kGroup) {
    const std::vector<Attr>& members = v.group();
    if (members.empty()) return false;
    if (attr.key.empty()) return AppendAttrs(out, members, need_comma);  // inlined
    // The mark is taken before the comma, so undoing an empty group removes comma, name and brace
    // together; need_comma is still unchanged then and fits the next sibling.
    const size_t pos = out.size();
    if (need_comma) out.push_back(',');
    AppendLogString(out, attr.key);
    out.append(":{");
    bool inner_comma = false;
    if (!AppendAttrs(out, members, inner_comma)) {
      out.resize(pos);
      return false;
    }
    out.push_back('}');
    need_comma = true;
    return true;
  }
  // A default Value is an empty string, so a blank attribute is skipped; an empty key with another
  // value, such as 0, is still written under "".
  if (attr.key.empty() && v.kind() == Value::Kind::kString && v.string().empty()) return false;
  if (need_comma) out.push_back(',');
  AppendLogString(out, attr.key);
  out.push_back(':');
  AppendValue(out, v);
  need_comma = true;
  return true;
}

// Leaves the groups open; a caller that keeps the output must count them for closing.
void OpenGroups(std::string& out, const std::vector<std::string>& groups, size_t from,
                bool& need_comma) {
  for (size_t idx = from; idx < groups.size(); ++idx) {
    if (need_comma) out.push_back(',');
    AppendLogString(out, groups[idx]);
    out.append(":{");
    need_comma = false;
  }
}

}  // namespace

void AppendLogString(std::string& out, std::string_view s) {
  AppendJsonString(out, s, JsonStyle{.escape_html = false});
}

JsonHandler::JsonHandler(std::shared_ptr<Writer> writer, Level least)
    : shared_(std::make_shared<Shared>()), least_(least) {
  shared_->writer = std::move(writer);
}

bool JsonHandler::Enabled(Level level) const {
  return static_cast<int>(level) >= static_cast<int>(least_);
}

// With group a, attribute x=1, then group b, preformatted_ is "a":{"x":1 and open_groups_ is 1. A
// record with y=2 adds ,"b":{"y":2 and closes two groups plus the record; one without attributes
// closes a single group.
std::string JsonHandler::Format(const Record& record) const {
  std::string out;
  out.reserve(128 + record.message.size() + preformatted_.size());
  out.append("{\"time\":");
  AppendLogString(out, FormatLogTime(record.time));
  out.append(",\"level\":");
  AppendLogString(out, LevelName(record.level));
  out.append(",\"msg\":");
  AppendLogString(out, record.message);
  if (!preformatted_.empty()) {
    out.push_back(',');
    out.append(preformatted_);
  }
  size_t open = open_groups_;
  if (!record.attrs.empty()) {
    const size_t pos = out.size();
    bool need_comma = true;
    OpenGroups(out, groups_, open_groups_, need_comma);
    if (AppendAttrs(out, record.attrs, need_comma)) {
      open = groups_.size();
    } else {
      out.resize(pos);
    }
  }
  out.append(open, '}');
  out.append("}\n");
  return out;
}

std::error_code JsonHandler::Handle(const Record& record) const {
  const std::string line = Format(record);
  std::lock_guard<std::mutex> lock(shared_->mu);
  return shared_->writer->Write(line);
}

// The copy shares shared_, hence the writer and its lock. Lazy values are resolved here, not again
// for each record.
HandlerPtr JsonHandler::WithAttrs(std::vector<Attr> attrs) const {
  auto h = std::make_shared<JsonHandler>(*this);
  if (attrs.empty()) return h;
  std::string buf = preformatted_;
  bool need_comma = !buf.empty();
  const size_t pos = buf.size();
  OpenGroups(buf, groups_, open_groups_, need_comma);
  if (AppendAttrs(buf, attrs, need_comma)) {
    // Both fields change together, as the count must match the braces left open in the fragment.
    // When nothing was written, the pending groups stay unopened for a later call.
    h->open_groups_ = groups_.size();
    h->preformatted_ = std::move(buf);
  } else {
    buf.resize(pos);
  }
  return h;
}

HandlerPtr JsonHandler::WithGroup(std::string_view name) const {
  auto h = std::make_shared<JsonHandler>(*this);
  if (!name.empty()) h->groups_.emplace_back(name);
  return h;
}

}  // namespace ks::slog

// The audit trail for administrators: a page at a time with filters, and the filtered trail as
// a CSV file. The file streams a page of 500 entries at a time, paged by id below the last one
// written so that entries arriving meanwhile neither repeat nor shift rows; every cell is
// guarded so that a spreadsheet never takes a recorded value for a formula.
#include "store/audit.h"

#include <absl/strings/numbers.h>
#include <absl/time/clock.h>
#include <absl/time/time.h>

#include <algorithm>
#include <boost/url/parse.hpp>
#include <string>
#include <utility>
#include <vector>

#include "api/reply.h"
#include "api/server.h"
#include "api/stream_reply.h"
#include "base/strings.h"
#include "base/time.h"
#include "csvsafe/csvsafe.h"

namespace ks::api {
namespace {

using nlohmann::ordered_json;

constexpr int kExportPage = 500;

store::AuditFilter FilterOf(const Call& call, absl::Time now) {
  store::AuditFilter filter;
  filter.action = call.Query("action");
  filter.actor = call.Query("actor");
  filter.text = call.Query("q");
  int days = 0;
  if (absl::SimpleAtoi(call.Query("days"), &days) && days >= 1) {
    filter.since = now - absl::Hours(24) * days;
  }
  filter.limit = 0;
  if (!absl::SimpleAtoi(call.Query("limit"), &filter.limit)) filter.limit = 0;
  if (!absl::SimpleAtoi(call.Query("offset"), &filter.offset) || filter.offset < 0) {
    filter.offset = 0;
  }
  return filter;
}

// A query value escaped as a form encodes it: unreserved bytes kept, a space as "+".
std::string QueryEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (absl::ascii_isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

// The request's whole query string with its keys in sorted order (values of a key in the
// order sent).
std::string SortedQuery(const Call& call) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (auto target = boost::urls::parse_origin_form(call.request().target())) {
    for (const auto& param : target->params()) pairs.emplace_back(param.key, param.value);
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [key, value] : pairs) {
    if (!out.empty()) out.push_back('&');
    StrAppend(&out, QueryEscape(key), "=", QueryEscape(value));
  }
  return out;
}

// One CSV field: quoted when it holds a separator, a quote or a line break, or begins with
// white space.
void AppendField(std::string& line, std::string_view field) {
  const bool quote = field.find_first_of(",\"\r\n") != std::string_view::npos ||
                     (!field.empty() && absl::ascii_isspace(static_cast<unsigned char>(field[0])));
  if (!quote) {
    line.append(field);
    return;
  }
  line.push_back('"');
  for (char c : field) {
    if (c == '"') line.push_back('"');
    line.push_back(c);
  }
  line.push_back('"');
}

void AppendRecord(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) out.push_back(',');
    first = false;
    AppendField(out, field);
  }
  out.push_back('\n');
}

// The detail as compact JSON with sorted keys and <, > and & escaped.
std::string DetailText(const ordered_json& detail) {
  if (!detail.is_object()) return "null";
  const std::string plain = nlohmann::json(detail).dump();
  std::string out;
  for (char c : plain) {
    switch (c) {
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

void AppendEntry(std::string& out, const store::AuditEntry& entry) {
  using csvsafe::StrictCell;
  AppendRecord(out,
               {StrictCell(FormatRFC3339(absl::FromUnixSeconds(absl::ToUnixSeconds(entry.at)))),
                StrictCell(entry.actor), StrictCell(entry.action), StrictCell(entry.target),
                StrictCell(DetailText(entry.detail)), StrictCell(entry.ip)});
}

}  // namespace

void Server::AuditTrail(Call& call) {
  store::AuditPageResult page = store::AuditPage(*app().store, FilterOf(call, app().clock->Now()));
  ordered_json entries = ordered_json::array();
  for (const store::AuditEntry& entry : page.entries) entries.push_back(store::ToJson(entry));
  WriteJson(call, 200, {{"entries", std::move(entries)}, {"total", page.total}});
}

void Server::AuditExport(Call& call) {
  const absl::Time now = app().clock->Now();
  store::AuditFilter filter = FilterOf(call, now);
  filter.limit = kExportPage;
  filter.offset = 0;
  filter.count_total = false;
  // Written first, so that a filter that matches it lists it as the newest row.
  Audit(call, "audit.export", "", {{"filter", SortedQuery(call)}});
  // The first page is read before the head, so that a store that fails at once is an error
  // reply rather than an empty file.
  auto first = std::make_shared<store::AuditPageResult>(store::AuditPage(*app().store, filter));

  call.response.result(http::status::ok);
  call.response.set(http::field::content_type, "text/csv; charset=utf-8");
  call.response.set(http::field::content_disposition,
                    StrCat("attachment; filename=\"audit-",
                           absl::FormatTime("%Y-%m-%d", now, absl::LocalTimeZone()), ".csv\""));
  StreamReply(call, log(), "audit export failed",
              [store = app().store, filter, first](ReplyWriter& out) mutable {
                std::string text;
                AppendRecord(text, {"when", "who", "action", "target", "detail", "ip"});
                store::AuditPageResult page = std::move(*first);
                while (!page.entries.empty()) {
                  for (const store::AuditEntry& entry : page.entries) AppendEntry(text, entry);
                  out.Write(text);
                  text.clear();
                  filter.below_id = page.entries.back().id;
                  page = store::AuditPage(*store, filter);
                }
                out.Write(text);
              });
}

}  // namespace ks::api

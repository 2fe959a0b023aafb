// The editable-settings table, value checks, the template reader and the in-place rewrite.

#include "settings/editing.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <re2/re2.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/errors.h"
#include "base/json.h"
#include "base/strings.h"
#include "base/text.h"
#include "brand/brand.h"

namespace ks::settings {

namespace {

constexpr size_t kMaxTemplateLineBytes = 64 * 1024;
constexpr int64_t kBytesPerMB = 1048576;

// "#KS_NAME=rest": a key line of the template, commented out or not.
const RE2& KeyLinePattern() {
  static const RE2 kPattern("#?(KS_[A-Z0-9_]+)=(.*)");
  return kPattern;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<Item> BuildItems() {
  std::vector<std::string> facilities;
  for (int i = 0; i <= 7; ++i) facilities.push_back(ks::StrCat("local", i));
  for (const char* f : {"user", "daemon", "auth", "authpriv"}) facilities.emplace_back(f);
  auto item = [](const char* key, const char* group, const char* apply, const char* kind) {
    Item it;
    it.key = key;
    it.group = group;
    it.apply = apply;
    it.kind = kind;
    return it;
  };
  auto number = [&item](const char* key, const char* group, const char* unit, int64_t min,
                        int64_t max) {
    Item it = item(key, group, "app", "number");
    it.unit = unit;
    it.min = min;
    it.max = max;
    return it;
  };
  auto choice = [&item](const char* key, std::vector<std::string> choices) {
    Item it = item(key, "syslog", "manager", "choice");
    it.choices = std::move(choices);
    return it;
  };
  std::vector<Item> items = {
      item("KS_LISTEN", "network", "manager", "address"),
      item("KS_TLS_CERT", "network", "manager", "path"),
      item("KS_TLS_KEY", "network", "manager", "path"),
      item("KS_TRUSTED_PROXIES", "network", "app", "list"),
      item("KS_MANAGER_LISTEN", "manager", "manager", "address"),
      item("KS_DATA_DIR", "data", "manager", "path"),
      item("KS_LOG_DIR", "data", "manager", "path"),
      number("KS_BACKUP_HOURS", "backups", "hours", 0, 8784),
      number("KS_BACKUP_KEEP", "backups", "", 1, 1000),
      number("KS_QUESTIONS_PER_HOUR_USER", "limits", "per hour", 0, 100000),
      number("KS_QUESTIONS_PER_HOUR_POWER_USER", "limits", "per hour", 0, 100000),
      number("KS_QUESTIONS_PER_HOUR_ADMIN", "limits", "per hour", 0, 100000),
      number("KS_SESSION_HOURS", "limits", "hours", 1, kMaxSessionHours),
      number("KS_MAX_UPLOAD_BYTES", "limits", "bytes", 1048576, 68719476736),
      number("KS_RESULT_TTL_MINUTES", "limits", "minutes", 1, 10080),
      number("KS_RESULT_MAX_MB", "limits", "MB", 16, 1048576),
      item("KS_SYSLOG_ADDR", "syslog", "manager", "address"),
      choice("KS_SYSLOG_TRANSPORT", {"tls", "tcp", "udp"}),
      item("KS_SYSLOG_CA", "syslog", "manager", "path"),
      item("KS_SYSLOG_CERT", "syslog", "manager", "path"),
      item("KS_SYSLOG_KEY", "syslog", "manager", "path"),
      choice("KS_SYSLOG_FACILITY", facilities),
      choice("KS_SYSLOG_LEVEL", {"info", "warn", "error"}),
  };
  items[5].read_only = true;  // KS_DATA_DIR
  items[6].read_only = true;  // KS_LOG_DIR
  return items;
}

bool HasQuoteOrBreak(std::string_view value) {
  return value.find_first_of(std::string_view("\"'\r\n\0", 5)) != std::string_view::npos;
}

// A line's active key: the key of an uncommented KEY=value line, "export " allowed.
std::optional<std::string> ActiveKey(std::string_view line) {
  std::string_view t = TrimAsciiSpace(line);
  if (t.empty() || t[0] == '#') return std::nullopt;
  if (t.starts_with("export ")) t.remove_prefix(7);
  size_t eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::string(TrimAsciiSpace(t.substr(0, eq)));
}

// A line's template key: the key of a commented-out key line ("#KS_X=...").
std::optional<std::string> TemplateKey(std::string_view line) {
  std::string_view t = TrimAsciiSpace(line);
  if (t.empty() || t[0] != '#') return std::nullopt;
  t = TrimAsciiSpace(t.substr(1));
  std::string key;
  if (!RE2::FullMatch(t, KeyLinePattern(), &key)) return std::nullopt;
  return key;
}

// The note after a line's value ("# ..."), or empty when it has none.
std::string InlineComment(std::string_view line) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return "";
  std::string_view part = line.substr(eq + 1);
  std::string_view trimmed = TrimAsciiSpace(part);
  if (!trimmed.empty() && (trimmed[0] == '"' || trimmed[0] == '\'')) {
    size_t close = trimmed.find(trimmed[0], 1);
    if (close == std::string_view::npos) return "";
    size_t hash = trimmed.find('#', close + 1);
    if (hash == std::string_view::npos) return "";
    return std::string(TrimAsciiSpace(trimmed.substr(hash)));
  }
  for (size_t i = 1; i < part.size(); ++i) {
    if (part[i] == '#' && IsBlank(part[i - 1])) {
      return std::string(TrimAsciiSpace(part.substr(i)));
    }
  }
  return "";
}

std::string QuotedValue(std::string_view value) {
  bool plain =
      value.find_first_of(" \t#") == std::string_view::npos && TrimAsciiSpace(value) == value;
  return plain ? std::string(value) : ks::StrCat("\"", value, "\"");
}

}  // namespace

const std::vector<Item>& ServerItems() {
  static const auto* items = new std::vector<Item>(BuildItems());
  return *items;
}

const Item* ServerItem(std::string_view key) {
  for (const Item& it : ServerItems()) {
    if (it.key == key) return &it;
  }
  return nullptr;
}

std::optional<std::string> Item::Check(std::string_view value) const {
  if (value.empty()) return std::nullopt;
  if (HasQuoteOrBreak(value)) return ks::StrCat(key, " cannot contain quotes or line breaks");
  if (kind == "list") {
    try {
      ParseProxies(value);
    } catch (const InvalidArgument& e) {
      return std::string(e.what());
    }
    return std::nullopt;
  }
  if (kind == "path") {
    if (value[0] != '/') {
      return absl::StrFormat("%s=%s must be a full path (starting from the root of the disk)", key,
                             Quote(value));
    }
    return std::nullopt;
  }
  if (kind == "choice") {
    if (std::find(choices.begin(), choices.end(), value) == choices.end()) {
      return absl::StrFormat("%s=%s: one of %s", key, Quote(value), absl::StrJoin(choices, ", "));
    }
    return std::nullopt;
  }
  if (kind == "number") {
    auto n = ParseWholeNumber(value);
    if (!n) return absl::StrFormat("%s=%s is not a whole number", key, Quote(value));
    if (*n < min || (max > 0 && *n > max)) {
      return absl::StrFormat("%s=%d is out of range: from %d to %d", key, *n, min, max);
    }
    return std::nullopt;
  }
  if (kind == "address") {
    if (auto problem = CheckAddress(key, value)) return problem;
    if (value.substr(value.rfind(':') + 1) == "0") {
      return absl::StrFormat("%s=%s: the port must be a number from 1 to 65535", key, Quote(value));
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::string Item::ToJson() const {
  nlohmann::ordered_json out;
  out["key"] = key;
  out["group"] = group;
  out["apply"] = apply;
  out["kind"] = kind;
  if (!unit.empty()) out["unit"] = unit;
  if (min != 0) out["min"] = min;
  if (max != 0) out["max"] = max;
  if (!choices.empty()) out["choices"] = choices;
  if (read_only) out["read_only"] = true;
  if (secret) out["secret"] = true;
  return ks::ToJson(out);
}

std::string Settings::Value(std::string_view key) const {
  auto whole = [](absl::Duration d, absl::Duration unit) {
    return ks::StrCat(absl::IDivDuration(d, unit, &d));
  };
  auto per_hour = [this](const char* role) {
    auto it = questions_per_hour.find(role);
    return ks::StrCat(it == questions_per_hour.end() ? 0 : it->second);
  };
  if (key == "KS_LISTEN") return listen;
  if (key == "KS_MANAGER_LISTEN") return manager_listen;
  if (key == "KS_DATA_DIR") return data_dir;
  if (key == "KS_LOG_DIR") return log_dir;
  if (key == "KS_TLS_CERT") return tls_cert;
  if (key == "KS_TLS_KEY") return tls_key;
  if (key == "KS_SYSLOG_ADDR") return syslog_addr;
  if (key == "KS_SYSLOG_TRANSPORT") return syslog_transport;
  if (key == "KS_SYSLOG_CA") return syslog_ca;
  if (key == "KS_SYSLOG_CERT") return syslog_cert;
  if (key == "KS_SYSLOG_KEY") return syslog_key;
  if (key == "KS_SYSLOG_FACILITY") return syslog_facility;
  if (key == "KS_SYSLOG_LEVEL") return syslog_level;
  if (key == "KS_BACKUP_HOURS") return whole(backup_every, absl::Hours(1));
  if (key == "KS_SESSION_HOURS") return whole(session_ttl, absl::Hours(1));
  if (key == "KS_RESULT_TTL_MINUTES") return whole(result_ttl, absl::Minutes(1));
  if (key == "KS_RESULT_MAX_MB") return ks::StrCat(result_max_bytes / kBytesPerMB);
  if (key == "KS_BACKUP_KEEP") return ks::StrCat(backup_keep);
  if (key == "KS_MAX_UPLOAD_BYTES") return ks::StrCat(max_upload_bytes);
  if (key == "KS_QUESTIONS_PER_HOUR_USER") return per_hour("user");
  if (key == "KS_QUESTIONS_PER_HOUR_POWER_USER") return per_hour("power_user");
  if (key == "KS_QUESTIONS_PER_HOUR_ADMIN") return per_hour("admin");
  if (key == "KS_TRUSTED_PROXIES") {
    std::vector<std::string> parts;
    for (const Prefix& p : trusted_proxies) {
      parts.push_back(p.bits == p.MaxBits() ? p.AddrString() : p.String());
    }
    return absl::StrJoin(parts, ",");
  }
  return "";
}

std::vector<Doc> ParseTemplate(std::string_view text) {
  std::vector<Doc> docs;
  std::vector<std::string> pending;
  std::string section;
  bool after_key = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = next;
    if (raw.size() > kMaxTemplateLineBytes) break;
    std::string_view line = TrimAsciiSpace(raw);
    std::string name, rest;
    if (line.size() >= 6 && line.starts_with("# ----")) {
      size_t first = line.find_first_not_of("# -");
      section =
          first == std::string_view::npos ? "" : std::string(TrimAsciiSpace(line.substr(first)));
      pending.clear();
      after_key = false;
    } else if (RE2::FullMatch(line, KeyLinePattern(), &name, &rest)) {
      Doc d;
      size_t hash = rest.find('#');
      d.default_value = std::string(TrimAsciiSpace(std::string_view(rest).substr(0, hash)));
      if (hash != std::string::npos) {
        d.note = std::string(TrimAsciiSpace(std::string_view(rest).substr(hash + 1)));
      }
      d.name = name;
      d.meaning = absl::StrJoin(pending, " ");
      d.section = section;
      docs.push_back(std::move(d));
      after_key = true;
    } else if (!line.empty() && line[0] == '#') {
      if (after_key) pending.clear();
      pending.emplace_back(TrimAsciiSpace(line.substr(1)));
      after_key = false;
    } else {
      pending.clear();
      after_key = false;
    }
  }
  return docs;
}

std::optional<std::string> CheckValue(std::string_view value) {
  if (HasQuoteOrBreak(value)) return "a setting's value cannot contain quotes or line breaks";
  return std::nullopt;
}

std::string Rewrite(std::string_view text, const Values& changes) {
  size_t crlf = 0, lf = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    ++lf;
    if (i > 0 && text[i - 1] == '\r') ++crlf;
  }
  bool use_crlf = crlf > 0 && crlf == lf;
  std::string body(text);
  if (use_crlf) {
    std::string stripped;
    stripped.reserve(body.size());
    for (size_t i = 0; i < body.size(); ++i) {
      if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
      stripped += body[i];
    }
    body = std::move(stripped);
  }
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos <= body.size()) {
    size_t end = body.find('\n', pos);
    if (end == std::string::npos) end = body.size();
    lines.push_back(body.substr(pos, end - pos));
    pos = end + 1;
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();

  for (const auto& [key, value] : changes) {  // std::map: ascending byte order
    int active = -1, templ = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      if (ActiveKey(lines[i]) == key) {
        active = i;
      } else if (TemplateKey(lines[i]) == key) {
        templ = i;
      }
    }
    if (value.empty()) {
      for (std::string& line : lines) {
        if (ActiveKey(line) != key) continue;
        size_t first = line.find_first_not_of(" \t");
        line = ks::StrCat("#", first == std::string::npos ? "" : line.substr(first));
      }
      continue;
    }
    std::string fresh = ks::StrCat(key, "=", QuotedValue(value));
    if (active >= 0) {
      const std::string& old = lines[active];
      std::string comment = InlineComment(old);
      bool exported = TrimAsciiSpace(old).starts_with("export ");
      lines[active] =
          ks::StrCat(exported ? "export " : "", fresh, comment.empty() ? "" : "   ", comment);
    } else if (templ >= 0) {
      lines.insert(lines.begin() + templ + 1, fresh);
    } else {
      lines.push_back(fresh);
    }
  }
  std::string_view ending = use_crlf ? "\r\n" : "\n";
  std::string out;
  for (const std::string& line : lines) ks::StrAppend(&out, line, ending);
  if (lines.empty()) out = std::string(ending);
  return out;
}

std::string BrandedTemplate() { return brand::Current().Document(Template()); }

}  // namespace ks::settings

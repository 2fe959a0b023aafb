// The log lines of a support bundle: read forwards through a fixed buffer, and redacted. A JSON
// line holding a secret is decoded, redacted and written again; its numbers are carried through
// as their original text, since a decoded double would change an identifier above 2^53 or a
// price written "1.10".
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/strings.h"
#include "base/text.h"
#include "logging/bundle.h"
#include "logging/redact.h"

namespace ks::logging {
namespace {

constexpr size_t kBufferBytes = 64 << 10;

// Numbers not held exactly by an integer travel as a text behind this mark, replaced by their
// original text once the value is written again.
constexpr std::string_view kNumberMark = "\x01\x02ks-number:";
constexpr std::string_view kWrittenMark = "\"\\u0001\\u0002ks-number:";

// Builds the decoded value, keeping floats and out-of-range integers as their text.
class KeepNumbers : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return Add(nullptr); }
  bool boolean(bool v) override { return Add(v); }
  bool number_integer(number_integer_t v) override { return Add(v); }
  bool number_unsigned(number_unsigned_t v) override { return Add(v); }
  bool number_float(number_float_t, const string_t& raw) override {
    return Add(StrCat(kNumberMark, raw));
  }
  bool string(string_t& v) override { return Add(std::move(v)); }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return Open(nlohmann::json::object()); }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(nlohmann::json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  nlohmann::json& root() { return root_; }

 private:
  nlohmann::json* Place(nlohmann::json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    nlohmann::json& top = *open_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    nlohmann::json& slot = top[key_];
    slot = std::move(v);
    return &slot;
  }
  bool Add(nlohmann::json v) {
    Place(std::move(v));
    return true;
  }
  bool Open(nlohmann::json v) {
    open_.push_back(Place(std::move(v)));
    return true;
  }
  bool Close() {
    open_.pop_back();
    return true;
  }

  nlohmann::json root_;
  std::vector<nlohmann::json*> open_;  // containers being filled; never moved while open
  std::string key_;
};

// `written` with every marked number put back as its bare text.
std::string RestoreNumbers(std::string written) {
  size_t at = 0;
  while ((at = written.find(kWrittenMark, at)) != std::string::npos) {
    const size_t start = at + kWrittenMark.size();
    const size_t close = written.find('"', start);
    if (close == std::string::npos) break;
    const std::string number = written.substr(start, close - start);
    written.replace(at, close + 1 - at, number);
    at += number.size();
  }
  return written;
}

}  // namespace

std::string EachLine(const std::string& path, const std::function<void(std::string_view)>& line) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return std::strerror(errno);
  std::vector<char> buffer(kBufferBytes);
  std::string pending;
  auto hand_on = [&](std::string_view text) {
    const std::string_view trimmed = TrimSpace(text);
    if (!trimmed.empty()) line(trimmed);
  };
  while (true) {
    const size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
    std::string_view chunk(buffer.data(), n);
    size_t newline;
    while ((newline = chunk.find('\n')) != std::string_view::npos) {
      if (pending.empty()) {
        hand_on(chunk.substr(0, newline));
      } else {
        pending.append(chunk.substr(0, newline));
        hand_on(pending);
        pending.clear();
      }
      chunk.remove_prefix(newline + 1);
    }
    pending.append(chunk);
    if (n < buffer.size()) break;
  }
  if (std::ferror(file.get())) return std::strerror(errno);
  if (!pending.empty()) hand_on(pending);
  return "";
}

std::string RedactLine(std::string_view line) {
  if (!MightHoldSecret(line)) return std::string(line);
  // A line that already spells the mark could be confused with a carried number: treat it as
  // text, which keeps every number as written too.
  if (line.find("\\u0001\\u0002") != std::string_view::npos) return RedactText(line);
  KeepNumbers builder;
  if (!nlohmann::json::sax_parse(line, &builder, nlohmann::json::input_format_t::json,
                                 /*strict=*/true)) {
    return RedactText(line);
  }
  if (!RedactJsonValue(builder.root())) return std::string(line);
  return RestoreNumbers(ToJson(builder.root(), {.escape_html = false}));
}

}  // namespace ks::logging

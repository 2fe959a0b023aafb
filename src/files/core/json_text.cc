#include "files/core/json_text.h"

#include <string_view>

namespace ks::files::core {
namespace {

// In compact JSON these characters can only stand inside strings, so the
// escaping can run over the dumped text.
std::string EscapeForHtml(std::string_view dumped) {
  std::string out;
  out.reserve(dumped.size());
  for (size_t i = 0; i < dumped.size(); ++i) {
    char c = dumped[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else if (c == '\xE2' && i + 2 < dumped.size() && dumped[i + 1] == '\x80' &&
               (dumped[i + 2] == '\xA8' || dumped[i + 2] == '\xA9')) {
      out += dumped[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string JsonText(const nlohmann::ordered_json& value) {
  return EscapeForHtml(value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

std::string JsonText(const nlohmann::json& value) {
  return EscapeForHtml(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace ks::files::core

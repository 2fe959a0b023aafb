/*
 * Escapes text in one pass over its bytes, so an ampersand it has written is not escaped again,
 * while input already holding "&lt;" comes out as "&amp;lt;".
 */
#include "api/html.h"

namespace ks::api {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&#34;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace ks::api

/*
 * Writes JSON text with its own serializer and parses it through nlohmann, turning syntax errors
 * into InvalidArgument. Writing walks the value recursively and appends to a single string,
 * handing strings and object keys to one escaping routine and floating-point values to one number
 * formatter. Templates serve both the plain and the ordered JSON type, so the two public overloads
 * of each operation share their rules; only the order of object members differs.
 */
#include "base/json.h"

#include <absl/strings/str_format.h>

#include <charconv>
#include <cmath>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendU(std::string& out, unsigned unit) {
  out += "\\u";
  out.push_back(kHex[(unit >> 12) & 0xF]);
  out.push_back(kHex[(unit >> 8) & 0xF]);
  out.push_back(kHex[(unit >> 4) & 0xF]);
  out.push_back(kHex[unit & 0xF]);
}

template <class Json>
void Write(std::string& out, const Json& value, const JsonStyle& style, int depth) {
  const auto newline = [&](int level) {
    // A negative indent means compact output without line breaks. Zero still breaks lines but adds
    // no spaces; with indent 2, level 3 starts after 6 spaces.
    if (style.indent < 0) return;
    out.push_back('\n');
    out.append(static_cast<size_t>(style.indent * level), ' ');
  };
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      out += "null";
      return;
    case nlohmann::json::value_t::boolean:
      out += value.template get<bool>() ? "true" : "false";
      return;
    case nlohmann::json::value_t::number_integer:
      out += std::to_string(value.template get<int64_t>());
      return;
    case nlohmann::json::value_t::number_unsigned:
      // Unsigned values have their own branch because those above the int64_t maximum would come
      // out wrong through the signed one.
      out += std::to_string(value.template get<uint64_t>());
      return;
    case nlohmann::json::value_t::number_float:
      out += JsonNumber(value.template get<double>());
      return;
    case nlohmann::json::value_t::string:
      AppendJsonString(out, value.template get_ref<const std::string&>(), style);
      return;
    case nlohmann::json::value_t::binary:
      // JSON has no form for raw bytes, so a binary value is written as null.
      out += "null";
      return;
    case nlohmann::json::value_t::array: {
      // Handled early so that an empty array stays "[]" even when indenting, with no line break
      // between the brackets.
      if (value.empty()) {
        out += "[]";
        return;
      }
      out.push_back('[');
      bool first = true;
      for (const auto& item : value) {
        if (!first) out.push_back(',');
        first = false;
        newline(depth + 1);
        Write(out, item, style, depth + 1);
      }
      // The closing bracket goes back to the container's own level, one less than its items.
      newline(depth);
      out.push_back(']');
      return;
    }
    case nlohmann::json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out.push_back('{');
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        newline(depth + 1);
        AppendJsonString(out, it.key(), style);
        out += style.indent < 0 ? ":" : ": ";
        Write(out, it.value(), style, depth + 1);
      }
      newline(depth);
      out.push_back('}');
      return;
    }
  }
}

template <class Json>
void RequireKnown(const Json& object, std::initializer_list<std::string_view> known) {
  // Checked first because only objects have keys to iterate; an array or null is rejected by its
  // type name.
  if (!object.is_object()) {
    Errorf<InvalidArgument>("json: cannot unmarshal %s into an object", object.type_name());
  }
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool found = false;
    for (std::string_view name : known) {
      if (it.key() == name) {
        found = true;
        break;
      }
    }
    // Stops at the first unknown key. Known names that are absent aren't reported, so an empty
    // object passes, and callers must check for required fields themselves.
    if (!found) Errorf<InvalidArgument>("json: unknown field %s", Quote(it.key()));
  }
}

template <class Json>
Json Parse(std::string_view text) {
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    // nlohmann's text starts with "[json.exception.parse_error.101] "; keep the reason only.
    std::string_view reason = e.what();
    if (auto pos = reason.find("] "); pos != std::string_view::npos) reason.remove_prefix(pos + 2);
    throw InvalidArgument(StrCat("invalid JSON: ", reason));
  }
}

}  // namespace

// Appends s as a quoted literal, taking ASCII one byte at a time and everything else one decoded
// code point at a time. The output is appended, so text already in out stays.
void AppendJsonString(std::string& out, std::string_view s, const JsonStyle& style) {
  out.push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    const auto byte = static_cast<unsigned char>(s[i]);
    if (byte < 0x80) {
      switch (byte) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '<':
        case '>':
        case '&':
          // Escaping these three keeps the text from forming tags or entities when it is placed
          // inside HTML; a JSON parser reads back the same characters either way.
          if (style.escape_html) {
            AppendU(out, byte);
          } else {
            out.push_back(static_cast<char>(byte));
          }
          break;
        default:
          if (byte < 0x20) {
            AppendU(out, byte);
          } else {
            out.push_back(static_cast<char>(byte));
          }
      }
      ++i;
      continue;
    }
    size_t size;
    char32_t cp = DecodeRune(s.substr(i), &size);
    // An invalid byte decodes as U+FFFD of size 1 and is written as the replacement character.
    if (cp == 0x2028 || cp == 0x2029) {
      // These two line separators are escaped in every style, because older JavaScript engines
      // treat them as line ends inside string literals.
      AppendU(out, cp);
    } else if (style.ascii) {
      if (cp >= 0x10000) {
        const char32_t v = cp - 0x10000;
        AppendU(out, 0xD800 + (v >> 10));
        AppendU(out, 0xDC00 + (v & 0x3FF));
      } else {
        AppendU(out, cp);
      }
    } else if (cp == kReplacementChar && size == 1) {
      // The size tells a bad byte from a genuine U+FFFD, which takes three bytes and is copied as
      // it is below.
      out += "\xEF\xBF\xBD";
    } else {
      out.append(s.substr(i, size));
    }
    i += size;
  }
  out.push_back('"');
}

std::string JsonNumber(double value) {
  // JSON can't express infinity or NaN.
  if (!std::isfinite(value)) return "null";
  const double magnitude = std::fabs(value);
  // Zero is excluded because it is below 1e-6 yet should print as "0". Thus 0.000001 stays in
  // fixed form, while 1e21 switches to exponent form.
  const bool exponent = magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21);
  char buf[64];
  // Without a precision, to_chars gives the shortest digits that read back as the same double. The
  // longest fixed results here stay well under 64 characters, so the result's error code isn't
  // consulted.
  const auto result =
      std::to_chars(buf, buf + sizeof buf, value,
                    exponent ? std::chars_format::scientific : std::chars_format::fixed);
  std::string text(buf, result.ptr);
  // Go writes e-07 as e-7.
  const size_t n = text.size();
  // Only a two-digit negative exponent with a leading zero matches: "1e-07" loses its 0 and
  // becomes "1e-7", while "1e-10" is kept.
  if (n >= 4 && text[n - 4] == 'e' && text[n - 3] == '-' && text[n - 2] == '0')
    text.erase(n - 2, 1);
  return text;
}

std::string ToJson(const nlohmann::json& value, const JsonStyle& style) {
  std::string out;
  Write(out, value, style, 0);
  return out;
}

std::string ToJson(const nlohmann::ordered_json& value, const JsonStyle& style) {
  std::string out;
  Write(out, value, style, 0);
  return out;
}

void RequireKnownFields(const nlohmann::json& object,
                        std::initializer_list<std::string_view> known) {
  RequireKnown(object, known);
}

void RequireKnownFields(const nlohmann::ordered_json& object,
                        std::initializer_list<std::string_view> known) {
  RequireKnown(object, known);
}

nlohmann::json ParseJson(std::string_view text) { return Parse<nlohmann::json>(text); }

nlohmann::ordered_json ParseOrderedJson(std::string_view text) {
  return Parse<nlohmann::ordered_json>(text);
}

}  // namespace ks

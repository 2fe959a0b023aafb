/*
 * Turns JSON text into the fields of C++ records. A caller parses the bytes with FirstValue and
 * hands the object to ForEachField, whose callback passes each value to one of the Read functions;
 * these check the type and store into the caller's variable. Faults found on the way end in
 * InvalidArgument, and the functions share no state.
 */
#include "release/json_fields.h"

#include <limits>
#include <sstream>

#include "base/ascii.h"
#include "base/errors.h"
#include "base/text.h"

namespace ks::release::json_fields {
namespace {

[[noreturn]] void WrongType(const Json& value, std::string_view field, std::string_view want) {
  Errorf<InvalidArgument>("json: cannot read %s into the field %s of type %s", value.type_name(),
                          Quote(field), want);
}

}  // namespace

Json FirstValue(std::string_view data) {
  std::istringstream in{std::string(data)};
  Json value;
  try {
    in >> value;  // the stream form stops after the first value
  } catch (const Json::parse_error& e) {
    throw InvalidArgument(e.what());
  }
  return value;
}

void ForEachField(const Json& object, std::initializer_list<std::string_view> fields,
                  const std::function<void(size_t, const Json&)>& on_field) {
  if (object.is_null()) return;  // a null record leaves every field empty
  if (!object.is_object()) {
    Errorf<InvalidArgument>("json: cannot read %s as an object", object.type_name());
  }
  for (const auto& [key, value] : object.items()) {
    size_t match = fields.size();
    size_t index = 0;
    for (std::string_view field : fields) {
      if (field == key) {
        match = index;
        break;
      }
      // A match by letter case is only remembered while the loop goes on looking for an exact one,
      // which replaces it; fields.size() stands for no match yet. With both "path" and "Path" in
      // one object, on_field gets the same index twice.
      if (match == fields.size() && AsciiLower(field) == AsciiLower(key)) match = index;
      ++index;
    }
    if (match == fields.size()) Errorf<InvalidArgument>("json: unknown field %s", Quote(key));
    on_field(match, value);
  }
}

void ReadInt(const Json& value, std::string_view field, int64_t& out) {
  if (value.is_null()) return;
  // The JSON library holds non-negative integers as unsigned, so the top needs its own check:
  // 9223372036854775807 is kept, 9223372036854775808 is refused instead of turning negative in the
  // cast.
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      WrongType(value, field, "a 64-bit integer");
    }
    out = static_cast<int64_t>(number);
    return;
  }
  if (!value.is_number_integer()) WrongType(value, field, "integer");
  out = value.get<int64_t>();
}

void ReadText(const Json& value, std::string_view field, std::string& out) {
  if (value.is_null()) return;
  if (!value.is_string()) WrongType(value, field, "text");
  out = value.get<std::string>();
}

void ReadTexts(const Json& value, std::string_view field, std::vector<std::string>& out) {
  ReadList(value, field, [&](const Json& element) {
    // A null element leaves this empty, so it still adds an empty string to the list.
    std::string text;
    ReadText(element, field, text);
    out.push_back(std::move(text));
  });
}

void ReadList(const Json& value, std::string_view field,
              const std::function<void(const Json&)>& read_element) {
  if (value.is_null()) return;
  if (!value.is_array()) WrongType(value, field, "list");
  for (const Json& element : value) read_element(element);
}

}  // namespace ks::release::json_fields

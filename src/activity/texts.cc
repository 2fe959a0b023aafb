/*
 * Parses a JSON body and gathers its text by trying each known shape in turn, an absent shape
 * adding nothing. RequestParts and ReplyText parse and hand the object to PartsOf and ReplyOf,
 * which reach into it through Member, Require and ListOf. Those helpers treat a missing key as
 * empty and throw Unreadable for a wrong kind, and the two public functions turn that into their
 * empty result. ContentText is the tolerant one: it answers an odd value with "" instead of
 * throwing.
 */
#include "activity/texts.h"

#include <algorithm>
#include <map>

namespace ks::activity {
namespace {

// Thrown inside this file when a key holds a value of the wrong kind; the
// whole body then counts as unreadable.
struct Unreadable {};

// A JSON null counts as absent, and so does every key of a value that is no object. The pointer
// leads into `object` and lasts no longer than it does.
const nlohmann::json* Member(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// `value` must not be null, so callers test what Member returned first. `is` is one of the
// library's own kind tests, such as is_string.
const nlohmann::json& Require(const nlohmann::json* value,
                              bool (nlohmann::json::*is)() const noexcept) {
  if (!((*value).*is)()) throw Unreadable{};
  return *value;
}

// A part without text, such as one holding only an image, gives "", while a text that is a number
// makes the body unreadable.
std::string TextField(const nlohmann::json& object) {
  if (!object.is_object()) throw Unreadable{};
  const nlohmann::json* text = Member(object, "text");
  if (text == nullptr) return "";
  return Require(text, &nlohmann::json::is_string).get<std::string>();
}

std::string RoleField(const nlohmann::json& object) {
  if (!object.is_object()) throw Unreadable{};
  const nlohmann::json* role = Member(object, "role");
  if (role == nullptr) return "";
  return Require(role, &nlohmann::json::is_string).get<std::string>();
}

// The list under `key` of `object`, or an empty list when absent.
const nlohmann::json& ListOf(const nlohmann::json& object, const char* key) {
  // Static, because the function returns a reference: a local empty list would be gone before the
  // caller's loop began.
  static const nlohmann::json kEmpty = nlohmann::json::array();
  if (!object.is_object()) throw Unreadable{};
  const nlohmann::json* list = Member(object, key);
  return list == nullptr ? kEmpty : Require(list, &nlohmann::json::is_array);
}

// The texts of the `parts` list of `object`, joined.
std::string JoinedParts(const nlohmann::json& object) {
  std::string out;
  for (const nlohmann::json& part : ListOf(object, "parts")) out += TextField(part);
  return out;
}

// The pieces follow the order of the blocks here, not that of the keys in the body, so system text
// comes first even when the body names it last.
std::vector<RequestPart> PartsOf(const nlohmann::json& body) {
  std::vector<RequestPart> parts;
  if (const nlohmann::json* system = Member(body, "system")) {
    std::string text = ContentText(*system);
    if (!text.empty()) parts.push_back({"system", std::move(text)});
  }
  if (const nlohmann::json* instruction = Member(body, "systemInstruction")) {
    parts.push_back({"system", JoinedParts(Require(instruction, &nlohmann::json::is_object))});
  }
  for (const nlohmann::json& message : ListOf(body, "messages")) {
    // A message without content still gives a piece, with its role and an empty text, so the turns
    // keep their number and order. A message that is no object throws in RoleField.
    const nlohmann::json* content = Member(message, "content");
    parts.push_back({RoleField(message), content ? ContentText(*content) : ""});
  }
  for (const nlohmann::json& turn : ListOf(body, "contents")) {
    parts.push_back({RoleField(turn), JoinedParts(turn)});
  }
  // A string gives one piece and a list of strings one for each, so ["a", "b"] gives two. A list
  // with anything else in it, such as ["a", 7] or numbers alone, adds nothing and does not throw.
  if (const nlohmann::json* input = Member(body, "input")) {
    if (input->is_string()) {
      if (!input->get<std::string>().empty()) parts.push_back({"text", input->get<std::string>()});
    } else if (input->is_array() && !input->empty() &&
               std::all_of(input->begin(), input->end(),
                           [](const nlohmann::json& item) { return item.is_string(); })) {
      for (const nlohmann::json& item : *input) parts.push_back({"text", item.get<std::string>()});
    }
  }
  for (const nlohmann::json& request : ListOf(body, "requests")) {
    if (!request.is_object()) throw Unreadable{};
    const nlohmann::json* content = Member(request, "content");
    if (content == nullptr) continue;
    // Each part is a piece of its own here, unlike the parts of a turn in "contents", which are
    // joined into one.
    for (const nlohmann::json& part : ListOf(*content, "parts")) {
      parts.push_back({"text", TextField(part)});
    }
  }
  return parts;
}

// When several shapes hold text, the order is "message", "choices", "content", then "candidates".
std::string ReplyOf(const nlohmann::json& body) {
  // Every shape is read first, so that a key of the wrong kind anywhere makes
  // the whole body unreadable.
  std::string message_text;
  if (const nlohmann::json* message = Member(body, "message")) {
    const nlohmann::json& object = Require(message, &nlohmann::json::is_object);
    if (const nlohmann::json* content = Member(object, "content")) {
      message_text = Require(content, &nlohmann::json::is_string).get<std::string>();
    }
  }
  std::string choice_text;
  for (const nlohmann::json& choice : ListOf(body, "choices")) {
    if (!choice.is_object()) throw Unreadable{};
    const nlohmann::json* message = Member(choice, "message");
    if (message == nullptr) continue;
    const nlohmann::json& object = Require(message, &nlohmann::json::is_object);
    const nlohmann::json* content = Member(object, "content");
    std::string text = content ? ContentText(*content) : "";
    // The first choice with text wins: "" followed by "Hi" gives "Hi". Later choices are still
    // read, for their kinds.
    if (choice_text.empty()) choice_text = std::move(text);
  }
  const nlohmann::json* content = Member(body, "content");
  std::string content_text = content ? ContentText(*content) : "";
  std::string candidate_text;
  for (const nlohmann::json& candidate : ListOf(body, "candidates")) {
    if (!candidate.is_object()) throw Unreadable{};
    if (const nlohmann::json* inner = Member(candidate, "content")) {
      // Candidates are joined one after another, where choices give just one text.
      candidate_text += JoinedParts(Require(inner, &nlohmann::json::is_object));
    }
  }
  // Pointers let the loop move the chosen text out; the explicit move is needed because returning
  // through a pointer would copy.
  for (std::string* text : {&message_text, &choice_text, &content_text}) {
    if (!text->empty()) return std::move(*text);
  }
  return candidate_text;
}

}  // namespace

std::string ContentText(const nlohmann::json& content) {
  if (content.is_string()) return content.get<std::string>();
  if (!content.is_array()) return "";
  std::string out;
  for (const nlohmann::json& item : content) {
    // One item that is no object drops the text gathered so far: [{"text": "a"}, "b"] gives "",
    // while an object without a string text is passed over.
    if (!item.is_object()) return "";
    auto text = item.find("text");
    if (text != item.end() && text->is_string()) out += text->get<std::string>();
  }
  return out;
}

std::optional<std::vector<RequestPart>> RequestParts(std::string_view body) {
  const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  // With exceptions off, malformed JSON parses to a discarded value, which is no object, so it
  // leaves here along with lists and bare numbers. An object with none of the known keys passes
  // and gives an empty list, not nullopt.
  if (!parsed.is_object()) return std::nullopt;
  try {
    return PartsOf(parsed);
  } catch (const Unreadable&) {
    return std::nullopt;
  }
}

// An unreadable body and a reply without text both give "", so a caller cannot tell them apart by
// the result.
std::string ReplyText(std::string_view body) {
  const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_object()) return "";
  try {
    return ReplyOf(parsed);
  } catch (const Unreadable&) {
    return "";
  }
}

std::string KindLabel(std::string_view kind) {
  // The transparent comparison lets find take the string_view without building a string. Kinds
  // match by exact case, so "Email" has no label.
  static const std::map<std::string, std::string, std::less<>> kLabels = {
      {"email", "E-mail address"},   {"phone", "Phone number"}, {"pan", "PAN"},
      {"aadhaar", "Aadhaar number"}, {"gstin", "GSTIN"},        {"card", "Card number"}};
  auto it = kLabels.find(kind);
  return it == kLabels.end() ? "" : it->second;
}

}  // namespace ks::activity

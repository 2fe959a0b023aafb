#include "answer/engine/card.h"

namespace ks::answer {

bool IsDemonstrationSource(std::string_view source_name) {
  // Only the demonstration business is sample data; a person's own source named "Samples"
  // holds real figures.
  return source_name.starts_with("Quillmar");
}

nlohmann::ordered_json ToJson(const Card& card) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["conversation_id"] = card.conversation_id;
  return out;
}

}  // namespace ks::answer

#include "answer/value_policy.h"

namespace ks::answer {

std::string ValueWords(std::string_view text) { return std::string(text); }
WordSet QuestionWords(std::string_view) { return {}; }
bool NamesValue(const WordSet&, std::string_view) { return false; }
Vocab::ValueFilter ValuesInQuestion(std::string_view) { return AllValues(); }
Vocab::ValueFilter AllValues() {
  return [](const VColumn& column) { return column.samples; };
}
Vocab::ValueFilter ValuesFor(const ModelPlace*, std::string_view) { return AllValues(); }
bool PersonalColumn(const Vocab&, std::string_view, std::string_view) { return false; }
bool ChoicesNamePersonalValue(const Vocab*, const Choices*) { return false; }
bool SQLNamesPersonalValue(const Vocab*, std::string_view) { return false; }

}  // namespace ks::answer

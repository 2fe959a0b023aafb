#include "answer/reader_typed_accents.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <string>
#include <vector>

#include "answer/accents.h"
#include "answer/words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// True for a byte that may be part of a word: a letter or digit, or a byte of a letter outside
// ASCII.
bool WordByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || absl::ascii_isalnum(byte);
}

// True when `lowered` holds `phrase` as whole words.
bool HoldsWords(std::string_view lowered, std::string_view phrase) {
  if (phrase.empty()) return false;
  for (size_t at = lowered.find(phrase); at != std::string_view::npos;
       at = lowered.find(phrase, at + 1)) {
    const size_t end = at + phrase.size();
    if ((at == 0 || !WordByte(lowered[at - 1])) &&
        (end == lowered.size() || !WordByte(lowered[end]))) {
      return true;
    }
  }
  return false;
}

bool NamesCells(const Filter& filter) {
  return filter.op == "=" || filter.op == "in" || filter.op == "!=" || filter.op == "not_in";
}

// The column's samples that are `cell` but for case and accents, as typed with their accents
// kept and lower-cased; empty unless they are written more than one way.
std::vector<std::pair<std::string, const std::string*>> SpellingsOf(const VColumn& column,
                                                                    const std::string& cell) {
  std::vector<std::pair<std::string, const std::string*>> spellings;
  const std::string folded = NormalPhrase(cell);
  bool several = false;
  for (const std::string& sample : column.samples) {
    if (NormalPhrase(sample) != folded) continue;
    std::string kept = NormalPhraseKeepingAccents(sample);
    several = several || (!spellings.empty() && spellings.front().first != kept);
    spellings.emplace_back(std::move(kept), &sample);
  }
  if (!several) spellings.clear();
  return spellings;
}

}  // namespace

void KeepTypedAccents(const Vocab& vocab, std::string_view typed_question, Parsed& parsed) {
  if (parsed.choices.filters.empty()) return;
  const VTable* table = vocab.Table(parsed.choices.table);
  if (table == nullptr) return;
  std::string lowered;  // the question as typed, lower-cased: worked out when first wanted
  for (Filter& filter : parsed.choices.filters) {
    if (filter.from != "user" || !NamesCells(filter)) continue;
    const VColumn* column = table->Column(filter.column);
    if (column == nullptr || column->kind != "text" ||
        std::none_of(column->samples.begin(), column->samples.end(),
                     [](const std::string& sample) { return MayHoldAccents(sample); })) {
      continue;
    }
    for (nlohmann::json& value : filter.values) {
      if (!value.is_string()) continue;
      const auto spellings = SpellingsOf(*column, value.get<std::string>());
      if (spellings.empty()) continue;
      if (lowered.empty()) lowered = NormalPhraseKeepingAccents(typed_question);
      const std::string* typed = nullptr;
      bool unsure = false;
      for (const auto& [kept, sample] : spellings) {
        if (!HoldsWords(lowered, kept)) continue;
        unsure = unsure || (typed != nullptr && NormalPhraseKeepingAccents(*typed) != kept);
        if (typed == nullptr || *sample == value.get<std::string>()) typed = sample;
      }
      if (typed != nullptr && !unsure) {
        // The hint that named the other spelling names this one.
        const std::string was = StrCat("'", value.get<std::string>(), "'");
        for (std::string& hint : parsed.hints) {
          if (const size_t at = hint.find(was); at != std::string::npos) {
            hint.replace(at, was.size(), StrCat("'", *typed, "'"));
          }
        }
        value = *typed;
        continue;
      }
      parsed.complete = false;
      parsed.hints.push_back(StrCat("\u201c", value.get<std::string>(),
                                    "\u201d is written more than one way with accents: type it "
                                    "as the file does"));
    }
  }
}

}  // namespace ks::answer::internal

#include "answer/idle_words.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>
#include <re2/re2.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "answer/ascii.h"

namespace ks::answer::internal {
namespace {

// Adverbs of a state that already holds or of what really happened: "still open", "actually
// spent". Neither narrows the rows. ("Currently listed" may ask for a flag of being listed.)
bool StateAdverb(std::string_view word) { return word == "still" || word == "actually"; }

// An order to work a figure out said as the question's first words ("calculate the total number
// of silver medals", "determine the number of stops", "add up the amount of North and East"): it
// asks for the figure the rest names. "Add" alone may ask to add a record, so only "add up", "add
// together" and "add the total" are read so.
bool OrderToWorkOut(std::string_view question, std::string_view word) {
  static const RE2 kOpening(
      R"((?i)^\s*(?:(calculate|determine|compute)\b|(add)\s+(?:(up|together)\b|the\s+total\b)))");
  re2::StringPiece order, add, adverb;
  if (!RE2::PartialMatch(question, kOpening, &order, &add, &adverb)) return false;
  const auto is = [&](re2::StringPiece said) {
    return !said.empty() && EqualFold(std::string_view(said.data(), said.size()), word);
  };
  return is(order) || is(add) || is(adverb);
}

// Past forms of a record coming about, the event each row of a file of employees, claims,
// orders or tickets stands for ("joined after 2020", "filed in May"). The plain forms are as
// often nouns or verbs with an object of their own ("files", "join Harbor"), and verbs that are
// states a record passes through ("closed", "paid", "registered") are read as values or flags.
// Gives the stem the verb shares with a column named for it ("join" of "joined"); empty for
// no such verb.
std::string_view RecordVerbStem(std::string_view word) {
  static constexpr std::pair<std::string_view, std::string_view> kVerbs[] = {
      {"joined", "join"},      {"hired", "hire"},    {"filed", "file"},
      {"submitted", "submit"}, {"claimed", "claim"}, {"logged", "log"},
      {"raised", "raise"},     {"created", "creat"}, {"booked", "book"}};
  for (const auto& [verb, stem] : kVerbs) {
    if (word == verb) return stem;
  }
  return {};
}

// Removes each whole-word occurrence of the words in `drop` from `question` (one space kept
// between the words either side).
std::string WithoutWords(std::string_view question, const std::vector<std::string>& drop) {
  std::string out;
  size_t at = 0;
  while (at < question.size()) {
    size_t end = at;
    while (end < question.size() &&
           absl::ascii_isalpha(static_cast<unsigned char>(question[end]))) {
      ++end;
    }
    if (end == at) {
      out.push_back(question[at++]);
      continue;
    }
    const std::string word = Lower(question.substr(at, end - at));
    if (std::find(drop.begin(), drop.end(), word) != drop.end()) {
      // Drop the word and the space after it, or the one before it at the end.
      if (end < question.size() && question[end] == ' ') {
        ++end;
      } else if (!out.empty() && out.back() == ' ') {
        out.pop_back();
      }
    } else {
      out.append(question.substr(at, end - at));
    }
    at = end;
  }
  return out;
}

// True when a column's name, as words, ends in a word of a key ("claim id", "ticket no").
bool NamesAKey(std::string_view words) {
  const size_t space = words.rfind(' ');
  const std::string_view last = space == std::string_view::npos ? words : words.substr(space + 1);
  return last == "id" || last == "no" || last == "number" || last == "code" || last == "ref";
}

}  // namespace

std::optional<IdleWordsDropped> WithoutIdleWords(std::string_view question, const Parsed& parsed) {
  if (parsed.complete || parsed.writes_data || parsed.leftover.empty()) return std::nullopt;
  IdleWordsDropped out;
  std::vector<std::string> drop;
  for (const std::string& word : parsed.leftover) {
    const std::string lower = Lower(word);
    if (StateAdverb(lower) || OrderToWorkOut(question, lower)) {
      drop.push_back(lower);
    } else if (const std::string_view stem = RecordVerbStem(lower); !stem.empty()) {
      drop.push_back(lower);
      out.record_stems.emplace_back(stem);
    } else {
      return std::nullopt;
    }
  }
  // "Up" of "add up" is a stop word, never left over, but said alone it reads as a change.
  if (std::find(drop.begin(), drop.end(), "add") != drop.end() && OrderToWorkOut(question, "up")) {
    drop.emplace_back("up");
  }
  out.text = WithoutWords(question, drop);
  out.note = absl::StrCat("“", absl::StrJoin(drop, "”, “"), "” passed over");
  return out;
}

bool KeepsWithoutIdleWords(const Vocab& vocab, const IdleWordsDropped& dropped,
                           const Parsed& parsed) {
  if (!parsed.complete || parsed.writes_data) return false;
  if (dropped.record_stems.empty()) return true;
  const VTable* table = nullptr;
  for (const VTable& candidate : vocab.Tables()) {
    if (candidate.ref == parsed.choices.table || candidate.name == parsed.choices.table) {
      table = &candidate;
    }
  }
  if (table == nullptr) return false;
  // The verb's event is the one date the table keeps, unless that date is named for another
  // event ("Date of Birth", "Due Date"): "joined in 2010" is no birth year.
  const std::vector<const VColumn*> dates = table->DateColumns();
  static const RE2 kOtherEvent(
      R"(\b(?:birth|births|born|dob|due|expiry|expires|expiration|death|died|exit|left|leaving|termination|terminated|end|ended|closed|resolved|paid|shipped|delivered|renewal)\b)");
  if (dates.size() != 1 || RE2::PartialMatch(Words(dates.front()->name), kOtherEvent)) {
    return false;
  }
  // A column other than the date named for the verb ("joined conference") holds what it asks;
  // the records' own key ("claim_id") only names them.
  for (const VColumn& column : table->Columns()) {
    const std::string words = Words(column.name);
    if (&column == dates.front() || column.role == "id" || NamesAKey(words)) {
      continue;
    }
    for (const std::string& stem : dropped.record_stems) {
      if (words.find(stem) != std::string::npos) return false;
    }
  }
  return true;
}

}  // namespace ks::answer::internal

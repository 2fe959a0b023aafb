// The verb of an event said of the rows often names the column that records it: a tournament is
// "held" at its venue, a single "released" on its date, an athlete "represents" a nation, a song
// is "produced" by its producer, a runner "finished" in a position. Where the reading already
// uses that column ("which city was the final held in" showing City, "how many countries are
// represented" counting Country) the verb says nothing more and is let go; a value it keeps the
// rows to ("held in Rio") is left to the readings of verbs before values. It is let go only
// where exactly one column's name is one its event names, so that "held" over both Venue and
// City, or "finished" over both Position and Rank, stays unread; and never after a negation left
// unread, nor where a column is named for the verb itself ("played" beside a Played count).
#include "answer/reader_column_event_verbs.h"

#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/question_words.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// One event: the forms its verb is said in, and the first letters of the words of the names of
// the columns that record it. "came" names a place only as "came in" (not "came out", "came
// after"), and "played" or "competed" a team only with "for" (not "played against", "games
// played", "competed in"), so their forms carry the word after.
struct EventVerb {
  std::span<const std::string_view> forms;
  std::span<const std::string_view> column_words;
};

constexpr std::array<std::string_view, 4> kHeldForms = {"held", "hosted", "hold", "host"};
constexpr std::array<std::string_view, 8> kHeldColumns = {"venue", "location", "site",  "city",
                                                          "host",  "stadium",  "arena", "ground"};
constexpr std::array<std::string_view, 3> kReleasedForms = {"released", "release", "issued"};
constexpr std::array<std::string_view, 4> kReleasedColumns = {"release", "issue", "date", "year"};
constexpr std::array<std::string_view, 8> kRepresentedForms = {
    "represented",  "represent",   "represents",   "representing",
    "competed for", "compete for", "competes for", "competing for"};
constexpr std::array<std::string_view, 5> kRepresentedColumns = {"nation", "country", "team",
                                                                 "nationalit", "party"};
constexpr std::array<std::string_view, 2> kProducedForms = {"produced", "produce"};
constexpr std::array<std::string_view, 1> kProducedColumns = {"produc"};
constexpr std::array<std::string_view, 4> kPlayedForForms = {"played for", "play for", "plays for",
                                                             "playing for"};
constexpr std::array<std::string_view, 2> kPlayedForColumns = {"team", "club"};
constexpr std::array<std::string_view, 6> kFinishedForms = {"finished", "finish",  "placed",
                                                            "came in",  "come in", "comes in"};
constexpr std::array<std::string_view, 6> kFinishedColumns = {"position", "pos",    "place",
                                                              "rank",     "result", "finish"};

constexpr std::array<EventVerb, 6> kEventVerbs = {{
    {kPlayedForForms, kPlayedForColumns},
    {kHeldForms, kHeldColumns},
    {kReleasedForms, kReleasedColumns},
    {kRepresentedForms, kRepresentedColumns},
    {kProducedForms, kProducedColumns},
    {kFinishedForms, kFinishedColumns},
}};

// The event whose verb is said at `form`; null when none is.
const EventVerb* EventOfForm(std::string_view form) {
  for (const EventVerb& event : kEventVerbs) {
    if (std::ranges::find(event.forms, form) != event.forms.end()) return &event;
  }
  return nullptr;
}

// True when a word of the column's name opens with one of `openings`. "pos" must be the whole
// word: it opens "post" and "possession" too.
bool NameOpensWithAny(const VColumn& column, std::span<const std::string_view> openings) {
  for (const std::string& name : {column.name, column.chat}) {
    const std::vector<std::string> words = absl::StrSplit(Words(name), ' ', absl::SkipEmpty());
    for (const std::string& word : words) {
      for (std::string_view opening : openings) {
        if (opening == "pos" ? word == opening : word.starts_with(opening)) return true;
      }
    }
  }
  return false;
}

// True when a word of the column's name is the verb's own, in its plain or past form ("Played"
// for "play for"); a name of the doer ("Player") is not.
bool NamedForVerb(const VColumn& column, std::string_view form) {
  std::string stem(form.substr(0, form.find(' ')));
  if (stem.ends_with("ed")) stem.resize(stem.size() - 2);
  const std::string past = stem.ends_with('e') ? stem + "d" : stem + "ed";
  for (const std::string& name : {column.name, column.chat}) {
    const std::vector<std::string> words = absl::StrSplit(Words(name), ' ', absl::SkipEmpty());
    for (const std::string& word : words) {
      if (word == stem || word == past) return true;
    }
  }
  return false;
}

// The one visible column the event names, or that is named for the verb itself; null when none
// or several are.
const VColumn* OnlyColumnOfEvent(const VTable& table, const EventVerb& event,
                                 std::string_view form) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden ||
        !(NameOpensWithAny(column, event.column_words) || NamedForVerb(column, form))) {
      return false;
    }
    return true;
  });
}

// True when the reading shows or groups by `name`, or counts its different values. A sum or an
// average of a place ("what position did X finish in" over several rows) is no reading of where
// X finished, and a value kept ("held in Rio", "finished 2nd") is left to the readings of a verb
// before a value, which know when the rows it keeps are the ones counted.
bool ReadingUses(const Choices& choices, std::string_view name) {
  const auto same = [&](std::string_view other) { return EqualFold(other, name); };
  return std::ranges::any_of(choices.columns, same) ||
         std::ranges::any_of(choices.groupings,
                             [&](const Grouping& grouping) { return same(grouping.column); }) ||
         std::ranges::any_of(choices.measures, [&](const Measure& measure) {
           return measure.agg == "count_distinct" && same(measure.column);
         });
}

}  // namespace

bool UnreadNegationBefore(const Road& road, size_t at) {
  static const RE2 kNegation(R"((\bnot|\bnever|n['’]t)(?:\s+(?:be|been|being|get|got))?\s+$)");
  const size_t from = at > 24 ? at - 24 : 0;
  re2::StringPiece negation;
  const std::string_view before = std::string_view(road.lowered).substr(from, at - from);
  if (!RE2::PartialMatch(before, kNegation, &negation)) return false;
  const size_t negation_at = road.OffsetOf(negation);
  return road.Free(negation_at, negation_at + negation.size());
}

bool EventVerbNamesColumn(const VColumn& column, std::string_view form) {
  const EventVerb* event = EventOfForm(form);
  return event != nullptr && !column.hidden &&
         (NameOpensWithAny(column, event->column_words) || NamedForVerb(column, form));
}

void ReadVerbNamingReadColumn(Road& road, const VTable* table) {
  // The word after "came" or "played" may already be read ("for" as a filler); the verb itself
  // must not be.
  static const RE2 kVerb(
      R"(\b((?:came|come|comes)\s+in|(?:played|play|plays|playing|competed|compete|competes|)"
      R"(competing)\s+for|held|hosted|hold|host|)"
      R"(released|release|issued|represent(?:ed|s|ing)?|produced|produce|finished|finish|placed)\b)");
  if (table == nullptr) return;
  re2::StringPiece rest(road.lowered), verb;
  while (RE2::FindAndConsume(&rest, kVerb, &verb)) {
    const size_t start = road.OffsetOf(verb);
    const size_t end = start + verb.size();
    const std::string form = JoinWords(Fields(std::string_view(verb.data(), verb.size())), " ");
    const size_t first_end = start + std::min(verb.size(), form.find(' '));
    if (!road.Free(start, first_end) || UnreadNegationBefore(road, start)) continue;
    const EventVerb* event = EventOfForm(form);
    if (event == nullptr) continue;
    const VColumn* column = OnlyColumnOfEvent(*table, *event, form);
    if (column == nullptr || !ReadingUses(road.out.choices, column->name)) continue;
    road.Take(start, end);
    road.out.hints.push_back(StrCat("“", road.question.substr(start, end - start), "” is what ",
                                    column->name, " records"));
  }
}

}  // namespace ks::answer::internal

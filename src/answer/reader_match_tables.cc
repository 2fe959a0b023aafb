// A table of matches (answer/match_tables.h) keeps a team on either side, so what a team did is
// read from the side the question puts it on and the two scores of each row:
//   "how many home games did Arsenal win"      counts home_team Arsenal, home_score > away_score;
//   "how many goals did Napoli score away"     adds up away_score where away_team is Napoli;
//   "how many goals did Chelsea score at Liverpool" is Chelsea's away score at Liverpool's home;
//   "which team scored the most home goals"    ranks home_team by its summed home_score.
// A question that names no side ("how many games did Arsenal win") asks about rows of either
// side at once, which one condition of the reading cannot hold: it is left unread. Whatever the
// question says after the match (a period, a division) must be read already as the period or
// conditions on the other columns, which are kept; the rest of the reading is replaced.
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "answer/ascii.h"
#include "answer/match_tables.h"
#include "answer/reader_road.h"
#include "answer/road_hints.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// A team named in the question: the bytes of the lowered question and the name as stored.
struct TeamSaid {
  size_t a = 0;
  size_t b = 0;
  std::string name;
};

// The words of `phrase` (lower case, single blanks).
std::vector<std::string> WordsOf(std::string_view phrase) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : phrase) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::string JoinWords(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string joined;
  for (size_t at = from; at < to; ++at) {
    if (!joined.empty()) joined.push_back(' ');
    joined += words[at];
  }
  return joined;
}

// True when `run` stands in `words` as whole words in a row.
bool HoldsRun(const std::vector<std::string>& words, const std::vector<std::string>& run) {
  if (run.empty() || run.size() > words.size()) return false;
  return std::search(words.begin(), words.end(), run.begin(), run.end()) != words.end();
}

// True for a run of a name's words that may stand for the whole name: it holds a word of four
// letters or more that is no stop word ("bayern munchen" of "FC Bayern Munchen", not "fc").
bool CanStandForName(const std::vector<std::string>& run) {
  return std::any_of(run.begin(), run.end(), [](const std::string& word) {
    return word.size() >= 4 && !IsStopWord(word) &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  });
}

// The teams the question names: a whole name, or a run of one name's words that no other name
// holds. The longest first where they overlap; nullopt when one place could be two teams.
std::optional<std::vector<TeamSaid>> TeamsSaid(const Road& road,
                                               const std::vector<std::string>& names) {
  std::vector<std::vector<std::string>> name_words;
  for (const std::string& name : names) name_words.push_back(WordsOf(NormalPhrase(name)));
  std::vector<TeamSaid> found;
  for (size_t index = 0; index < names.size(); ++index) {
    const std::vector<std::string>& words = name_words[index];
    for (size_t from = 0; from < words.size(); ++from) {
      for (size_t to = from + 1; to <= words.size(); ++to) {
        const bool whole = from == 0 && to == words.size();
        const std::vector<std::string> run(words.begin() + from, words.begin() + to);
        if (!whole) {
          if (!CanStandForName(run)) continue;
          const size_t holders =
              std::count_if(name_words.begin(), name_words.end(),
                            [&](const auto& other) { return HoldsRun(other, run); });
          if (holders != 1) continue;
        }
        for (const auto& [a, b] : WordIndex(road.lowered, JoinWords(words, from, to))) {
          // The plural a match may run into ("arsenals") names no team.
          if (b - a != JoinWords(words, from, to).size()) continue;
          found.push_back({a, b, names[index]});
        }
      }
    }
  }
  std::sort(found.begin(), found.end(), [](const TeamSaid& x, const TeamSaid& y) {
    return x.b - x.a != y.b - y.a ? x.b - x.a > y.b - y.a : x.a < y.a;
  });
  std::vector<TeamSaid> kept;
  for (const TeamSaid& team : found) {
    const auto overlaps = [&](const TeamSaid& other) {
      return team.a < other.b && other.a < team.b;
    };
    const auto same_place = [&](const TeamSaid& other) {
      return team.a == other.a && team.b == other.b && team.name != other.name;
    };
    if (std::any_of(kept.begin(), kept.end(), same_place)) return std::nullopt;
    if (std::none_of(kept.begin(), kept.end(), overlaps)) kept.push_back(team);
  }
  std::sort(kept.begin(), kept.end(),
            [](const TeamSaid& x, const TeamSaid& y) { return x.a < y.a; });
  return kept;
}

// The lowered question with each team said written as "TEAM" (no lowered text holds capitals),
// and for each of its bytes the byte of the question it stands for.
struct Skeleton {
  std::string text;
  std::vector<size_t> at;
};

Skeleton SkeletonOf(const Road& road, const std::vector<TeamSaid>& teams) {
  Skeleton skeleton;
  size_t next = 0;
  for (size_t pos = 0; pos <= road.lowered.size(); ++pos) {
    if (next < teams.size() && teams[next].a == pos) {
      for (const char c : std::string_view("TEAM")) {
        skeleton.text.push_back(c);
        skeleton.at.push_back(pos);
      }
      pos = teams[next].b - 1;
      ++next;
      continue;
    }
    if (pos == road.lowered.size()) break;
    skeleton.text.push_back(road.lowered[pos]);
    skeleton.at.push_back(pos);
  }
  skeleton.at.push_back(road.lowered.size());
  return skeleton;
}

enum class Side { kNone, kHome, kAway };

Side SideOfWords(std::string_view words) {
  if (words.empty()) return Side::kNone;
  return words.find("home") != std::string_view::npos &&
                 words.find("away") == std::string_view::npos
             ? Side::kHome
             : Side::kAway;
}

// The one side said before and after the verb, agreeing where both are said; nullopt when they
// disagree.
std::optional<Side> OneSide(Side before, Side after) {
  if (before != Side::kNone && after != Side::kNone && before != after) return std::nullopt;
  return before != Side::kNone ? before : after;
}

// True when every word of `tail` (what the question says after the match) is a word of the
// period read, of a value of `kept`, or a stop word, and the period's phrase and each kept value
// stand in it: the tail says those conditions and nothing else.
bool TailIsConditions(std::string_view tail, const Choices& choices,
                      const std::vector<Filter>& kept) {
  std::vector<std::string> allowed;
  const std::string tail_text = NormalPhrase(tail);
  if (choices.period) {
    const std::string phrase = NormalPhrase(choices.period->phrase);
    if (phrase.empty() || tail_text.find(phrase) == std::string::npos) return false;
    for (std::string& word : WordsOf(phrase)) allowed.push_back(std::move(word));
  }
  for (const Filter& filter : kept) {
    for (const nlohmann::json& value : filter.values) {
      if (!value.is_string()) return false;
      const std::string phrase = NormalPhrase(value.get<std::string>());
      if (phrase.empty() || tail_text.find(phrase) == std::string::npos) return false;
      for (std::string& word : WordsOf(phrase)) allowed.push_back(std::move(word));
    }
  }
  std::string cleaned;
  for (const char c : tail_text)
    cleaned.push_back(c == '?' || c == '.' || c == '!' || c == ',' ? ' ' : c);
  for (const std::string& word : WordsOf(cleaned)) {
    if (IsStopWord(word)) continue;
    if (std::find(allowed.begin(), allowed.end(), word) == allowed.end()) return false;
  }
  return true;
}

// What a reading of the match asks.
struct MatchAsked {
  enum class Kind { kCount, kGoals, kRank } kind = Kind::kCount;
  Side side = Side::kNone;  // the side the team (or the ranked teams) stood on
  std::string team;         // the team, as stored (none for a ranking)
  std::string opponent;     // the team on the other side, when one is named
  std::string outcome;      // "win", "lose" or "draw" for a count
  bool conceded = false;    // goals let in, not scored
  bool fewest = false;      // a ranking from the fewest
  size_t tail = 0;          // where the conditions after the match begin in the question
};

std::string OutcomeOf(std::string_view verb) {
  if (verb.starts_with("w")) return "win";
  if (verb.starts_with("l") || verb.starts_with("defeat")) return "lose";
  return "draw";
}

// Reads the skeleton as one of the questions of matches; nullopt for any other question.
std::optional<MatchAsked> ReadAsked(const Skeleton& skeleton, const std::vector<TeamSaid>& teams) {
  static const std::string kSide = R"((at\s+home|home|away\s+from\s+home|away|on\s+the\s+road))";
  static const std::string kTail = R"(((?:\s.*?)?)\s*[?.!]*\s*$)";
  static const RE2 kCount(StrCat(
      R"(^\s*how\s+many\s+(?:(home|away)\s+)?(?:games|matches|times)\s+(?:did|has|have)\s+TEAM\s+)",
      R"((win|won|lose|lost|draw|drawn|drew|tie|tied))", R"((?:\s+)", kSide, ")?", kTail));
  static const RE2 kTally(StrCat(
      R"(^\s*how\s+many\s+(home|away)\s+(wins|losses|defeats|draws)\s+(?:did|has|have)\s+TEAM\s+)",
      R"((?:have|had|get|got|record|recorded))", kTail));
  static const RE2 kGoals(
      StrCat(R"(^\s*how\s+many\s+(?:(home|away)\s+)?goals\s+(?:did|has|have)\s+TEAM\s+)",
             R"((score|scored|concede|conceded|let\s+in))",
             R"((?:\s+(at|against|versus|vs\.?|away\s+to|away\s+at)\s+TEAM)?)", R"((?:\s+)", kSide,
             ")?", kTail));
  static const RE2 kRank(StrCat(
      R"(^\s*(?:which|what)\s+(?:team|club|side)\s+(scored|conceded)\s+(?:the\s+)?(most|fewest|least)\s+)",
      R"((?:(home|away)\s+)?goals)", R"((?:\s+)", kSide, ")?", kTail));
  const re2::StringPiece text(skeleton.text);
  re2::StringPiece before, verb, against, after, tail;
  MatchAsked asked;
  const auto tail_at = [&](re2::StringPiece piece) {
    return skeleton.at[static_cast<size_t>(piece.data() - skeleton.text.data())];
  };
  if (RE2::FullMatch(text, kCount, &before, &verb, &after, &tail) && teams.size() == 1) {
    asked.kind = MatchAsked::Kind::kCount;
    asked.outcome = OutcomeOf(std::string_view(verb.data(), verb.size()));
  } else if (RE2::FullMatch(text, kTally, &before, &verb, &tail) && teams.size() == 1) {
    asked.kind = MatchAsked::Kind::kCount;
    asked.outcome = OutcomeOf(std::string_view(verb.data(), verb.size()));
    after = re2::StringPiece();
  } else if (RE2::FullMatch(text, kGoals, &before, &verb, &against, &after, &tail) &&
             teams.size() == (against.empty() ? 1u : 2u)) {
    asked.kind = MatchAsked::Kind::kGoals;
    asked.conceded = !std::string_view(verb.data(), verb.size()).starts_with("score");
  } else if (RE2::FullMatch(text, kRank, &verb, &against, &before, &after, &tail) &&
             teams.empty()) {
    asked.kind = MatchAsked::Kind::kRank;
    asked.conceded = std::string_view(verb.data(), verb.size()).starts_with("conceded");
    asked.fewest = std::string_view(against.data(), against.size()) != "most";
    against = re2::StringPiece();
  } else {
    return std::nullopt;
  }
  std::optional<Side> side = OneSide(SideOfWords(std::string_view(before.data(), before.size())),
                                     SideOfWords(std::string_view(after.data(), after.size())));
  if (!side) return std::nullopt;
  if (!against.empty()) {
    // "at Liverpool", "away to Liverpool": the team named first played away, at the other's home.
    const std::string_view word(against.data(), against.size());
    const bool at_home_of_other = word.starts_with("at") || word.starts_with("away");
    if (at_home_of_other) {
      if (*side == Side::kHome) return std::nullopt;
      side = Side::kAway;
    }
    asked.opponent = teams[1].name;
  }
  if (*side == Side::kNone) return std::nullopt;
  asked.side = *side;
  if (!teams.empty()) asked.team = teams[0].name;
  if (asked.opponent == asked.team && !asked.opponent.empty()) return std::nullopt;
  asked.tail = tail_at(tail);
  return asked;
}

Filter ValueFilter(const VColumn& column, const std::string& value) {
  return Filter{.column = column.name, .op = "=", .values = {value}, .from = "user"};
}

}  // namespace

void ReadMatchTable(Road& road, const VTable* table) {
  if (table == nullptr || !road.out.shortcut.empty()) return;
  const std::optional<MatchSides> sides = MatchSidesOf(*table);
  if (!sides) return;
  const std::vector<std::string> names = TeamNamesOf(*sides);
  if (names.empty()) return;
  const std::optional<std::vector<TeamSaid>> teams = TeamsSaid(road, names);
  if (!teams) return;
  const Skeleton skeleton = SkeletonOf(road, *teams);
  const std::optional<MatchAsked> asked = ReadAsked(skeleton, *teams);
  if (!asked) return;
  Choices& choices = road.out.choices;
  if (choices.compare || !choices.share_of.empty() || choices.having || choices.row_place ||
      choices.against) {
    return;
  }
  const auto is_column = [&](const std::string& name, const VColumn* column) {
    return EqualFold(name, column->name);
  };
  std::vector<Filter> kept;
  for (const Filter& filter : choices.filters) {
    if (is_column(filter.column, sides->home.team) || is_column(filter.column, sides->away.team)) {
      continue;
    }
    if (is_column(filter.column, sides->home.score) ||
        is_column(filter.column, sides->away.score) || (filter.op != "=" && filter.op != "in")) {
      return;
    }
    kept.push_back(filter);
  }
  const std::string_view tail = std::string_view(road.lowered).substr(asked->tail);
  if (!TailIsConditions(tail, choices, kept)) return;

  const MatchSide& own = asked->side == Side::kHome ? sides->home : sides->away;
  const MatchSide& other = asked->side == Side::kHome ? sides->away : sides->home;
  choices.filters = std::move(kept);
  choices.measures.clear();
  choices.groupings.clear();
  choices.columns.clear();
  choices.sort.reset();
  choices.top.reset();
  choices.bin.reset();
  choices.chart.clear();
  road.out.group_at.clear();
  road.out.wants_rank = false;
  road.out.rank_asc = false;
  road.out.wants_list = false;
  road.out.wants_change = false;
  road.out.wants_share = false;
  road.out.wants_trend = false;
  if (!asked->team.empty()) choices.filters.push_back(ValueFilter(*own.team, asked->team));
  if (!asked->opponent.empty())
    choices.filters.push_back(ValueFilter(*other.team, asked->opponent));
  const VColumn& figure = *(asked->conceded ? other.score : own.score);
  switch (asked->kind) {
    case MatchAsked::Kind::kCount: {
      // A win is a row whose own score beats the other side's, a loss one it falls short of.
      const char* op = asked->outcome == "win" ? ">" : asked->outcome == "lose" ? "<" : "=";
      choices.filters.push_back(Filter{.column = own.score->name,
                                       .op = op,
                                       .values = {ColumnReference(other.score->name)},
                                       .from = "user"});
      choices.measures = {Measure{.column = "*", .agg = "count", .from = "user"}};
      choices.output = "number";
      break;
    }
    case MatchAsked::Kind::kGoals:
      choices.measures = {Measure{.column = figure.name, .agg = "sum", .from = "user"}};
      choices.output = "number";
      break;
    case MatchAsked::Kind::kRank:
      choices.measures = {Measure{.column = figure.name, .agg = "sum", .from = "user"}};
      choices.groupings = {Grouping{.column = own.team->name, .from = "user"}};
      choices.top = Top{.n = 1, .asc = asked->fewest, .from = "user"};
      choices.output = "ranking";
      road.out.wants_rank = true;
      road.out.rank_asc = asked->fewest;
      break;
  }
  choices.output_from = "user";
  // The words of the match are read; the conditions after it were read before.
  road.Take(0, asked->tail);
  road.value_of_two_columns = !road.unplaced_values.empty();
  road.column_named_twice = false;
  road.counted_beside_counts = false;
  DropHints(road, ": say which one");
  road.out.hints.push_back(
      StrCat("read as matches of the ", asked->side == Side::kHome ? "home" : "away",
             " side: ", own.team->name, " with ", own.score->name, " against ", other.score->name));
}

}  // namespace ks::answer::internal

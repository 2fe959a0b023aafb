#include "answer/reworded_verbs.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "answer/ascii.h"
#include "answer/trade_verbs.h"

namespace ks::answer::internal {
namespace {

// Rewrites every match of `pattern` in `text` with `rewrite`; nullopt when none matches.
std::optional<std::string> Replaced(std::string_view text, const RE2& pattern,
                                    std::string_view rewrite) {
  std::string out(text);
  if (RE2::GlobalReplace(&out, pattern, re2::StringPiece(rewrite.data(), rewrite.size())) == 0) {
    return std::nullopt;
  }
  return out;
}

// "in which year did wildfire deaths peak", "what month did sales peak": the period asked, then
// the figure that peaked; "peaked" said after the figure reads the same.
std::optional<std::string> PeakOfPeriod(std::string_view question) {
  static const RE2 kDid(
      R"((?i)^(\s*(?:in\s+|on\s+|during\s+)?(?:which|what)\s+(?:year|month|day|week|quarter|decade|season)s?\s+)(?:did|does|do)\s+(\S.*?)\s+peak\b)");
  static const RE2 kPeaked(
      R"((?i)^(\s*(?:in\s+|on\s+|during\s+)?(?:which|what)\s+(?:year|month|day|week|quarter|decade|season)s?\s+)(\S.*?)\s+peaked\b)");
  if (auto out = Replaced(question, kDid, R"(\1was \2 highest)")) return out;
  return Replaced(question, kPeaked, R"(\1was \2 highest)");
}

std::optional<std::string> PeakWhen(std::string_view question) {
  static const RE2 kDid(R"((?i)^(\s*)when\s+(?:did|does|do)\s+(\S.*?)\s+peak\b)");
  static const RE2 kPeaked(R"((?i)^(\s*)when\s+(\S.*?)\s+peaked\b)");
  if (auto out = Replaced(question, kDid, R"(\1when was \2 highest)")) return out;
  return Replaced(question, kPeaked, R"(\1when was \2 highest)");
}

std::optional<std::string> Strength(std::string_view question) {
  static const RE2 kStrongest(R"((?i)\bstrongest\b)");
  static const RE2 kWeakest(R"((?i)\bweakest\b)");
  std::string out(question);
  const int strong = RE2::GlobalReplace(&out, kStrongest, "highest");
  const int weak = RE2::GlobalReplace(&out, kWeakest, "lowest");
  // Both ends at once ask two things; the reading of one would answer half.
  if (strong + weak != 1) return std::nullopt;
  return out;
}

// "which destination receives the most flights", "which drama got the most votes": receiving or
// getting the most is having the most.
std::optional<std::string> Receiving(std::string_view question) {
  static const RE2 kReceives(
      R"((?i)\b(?:receives|gets)(\s+(?:the\s+)?(?:most|fewest|least|more|fewer|highest\s+number|lowest\s+number)\b))");
  static const RE2 kReceived(
      R"((?i)\b(?:received|got)(\s+(?:the\s+)?(?:most|fewest|least|more|fewer|highest\s+number|lowest\s+number)\b))");
  static const RE2 kReceive(
      R"((?i)\b(?:receive|get)(\s+(?:the\s+)?(?:most|fewest|least|more|fewer|highest\s+number|lowest\s+number)\b))");
  std::string out(question);
  const int said = RE2::GlobalReplace(&out, kReceives, R"(has\1)") +
                   RE2::GlobalReplace(&out, kReceived, R"(had\1)") +
                   RE2::GlobalReplace(&out, kReceive, R"(have\1)");
  if (said != 1) return std::nullopt;
  return out;
}

// "the longest-billed penguin": a superlative joined to a part with "-ed" ranks the rows by
// that part's figure, said again as "the penguin with the longest bill"; "which penguin is the
// longest-billed" as "which penguin has the longest bill". A doubled last letter may be the
// part's own ("billed") or the ending's ("legged"): both parts are given, each with its
// rewording, and KeepsRewording keeps only the one a column is named by.
std::vector<std::pair<std::string, std::string>> HyphenedParts(std::string_view question) {
  static const RE2 kHyphened(
      R"((?i)\b(longest|shortest|largest|biggest|smallest|heaviest|lightest|widest|narrowest|)"
      R"(tallest|deepest|thickest|thinnest)-([a-z]{2,}?)ed\b(?:\s+([a-z]+)\b)?)");
  static const RE2 kLinking(R"((?i)(\b(?:is|was|are|were)\s+(?:the\s+)?)$)");
  static const RE2 kNotANoun(R"((?i)^(?:of|in|on|at|among|and|or|one|ones|with|from|for)$)");
  const re2::StringPiece text(question.data(), question.size());
  re2::StringPiece extreme, stem, noun;
  if (!RE2::PartialMatch(text, kHyphened, &extreme, &stem, &noun)) return {};
  // One such word only: two would rank by two figures.
  std::string without(question);
  if (RE2::GlobalReplace(&without, kHyphened, "") != 1) return {};
  if (!noun.empty() && RE2::FullMatch(noun, kNotANoun)) noun = re2::StringPiece();
  const auto offset = [&](const re2::StringPiece& piece) {
    return static_cast<size_t>(piece.data() - question.data());
  };
  const std::string most = Lower(std::string_view(extreme.data(), extreme.size()));
  const std::string part = Lower(std::string_view(stem.data(), stem.size()));
  std::vector<std::string> parts = {part};
  if (part.size() >= 3 && part[part.size() - 1] == part[part.size() - 2]) {
    parts.push_back(part.substr(0, part.size() - 1));
  }
  // The hyphened word ends two bytes ("ed") after its part.
  const size_t word_end = offset(stem) + stem.size() + 2;
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& one : parts) {
    std::string reworded;
    if (!noun.empty()) {
      reworded =
          StrCat(question.substr(0, offset(extreme)), std::string_view(noun.data(), noun.size()),
                 " with the ", most, " ", one, question.substr(offset(noun) + noun.size()));
    } else {
      re2::StringPiece linking;
      if (!RE2::PartialMatch(re2::StringPiece(question.data(), offset(extreme)), kLinking,
                             &linking)) {
        return {};
      }
      reworded = StrCat(question.substr(0, offset(linking)), "has the ", most, " ", one,
                        question.substr(word_end));
    }
    out.emplace_back(std::move(reworded), one);
  }
  return out;
}

// "the highest value in the amount column", "the lowest value of rating": the extreme of the
// column's values, as "the highest amount" says it.
std::optional<std::string> ExtremeValueOf(std::string_view question) {
  static const RE2 kValueOf(
      R"((?i)\b(highest|lowest|largest|smallest|biggest|maximum|minimum)\s+(?:value|figure)\s+)"
      R"((?:in|of)\s+(?:the\s+)?)");
  std::string out(question);
  if (RE2::GlobalReplace(&out, kValueOf, R"(\1 )") != 1) return std::nullopt;
  return out;
}

// "which state leads in hurricanes", "which team led in goals": leading in a figure is having
// the most of it.
std::optional<std::string> Leading(std::string_view question) {
  static const RE2 kLeads(R"((?i)\bleads\s+(?:in|on)\b)");
  static const RE2 kLed(R"((?i)\bled\s+(?:in|on)\b)");
  static const RE2 kLead(R"((?i)\blead\s+(?:in|on)\b)");
  std::string out(question);
  const int said = RE2::GlobalReplace(&out, kLeads, "has the most") +
                   RE2::GlobalReplace(&out, kLed, "had the most") +
                   RE2::GlobalReplace(&out, kLead, "have the most");
  if (said != 1) return std::nullopt;
  return out;
}

// "top state by hurricanes", "show me the top country by income": "top" with no count before
// one thing in the singular and "by" a figure asks for the one thing with the highest figure.
// Said in the plural ("top states by") it asks for a list of unsaid length, and is left.
std::optional<std::string> TopOneBy(std::string_view question) {
  static const RE2 kTopBy(
      R"((?i)^(\s*(?:(?:show|tell|give)\s+me\s+)?(?:the\s+)?)top\s+([a-z]+)\s+by\s+)");
  std::string head, noun;
  if (!RE2::PartialMatch(re2::StringPiece(question.data(), question.size()), kTopBy, &head,
                         &noun)) {
    return std::nullopt;
  }
  const std::string lowered = Lower(noun);
  if (lowered.ends_with('s') && !lowered.ends_with("ss") && !lowered.ends_with("us") &&
      !lowered.ends_with("is")) {
    return std::nullopt;
  }
  std::string out(question);
  RE2::Replace(&out, kTopBy, R"(\1\2 with the highest )");
  return out;
}

// One figure of a named column, ranked to its top or bottom row of groups: what "which year
// peaked" or "which day was strongest" asks. A count of rows is no figure the question named.
bool RanksOneNamedFigure(const Parsed& parsed) {
  const Choices& choices = parsed.choices;
  if (choices.measures.size() != 1 || choices.groupings.size() != 1) return false;
  if (!choices.top || choices.top->n != 1) return false;
  const Measure& measure = choices.measures.front();
  return measure.column != "*" && measure.agg != "count" && measure.per.empty() &&
         measure.over.empty();
}

}  // namespace

std::vector<Rewording> RewordVerbs(std::string_view question) {
  std::vector<Rewording> out;
  if (auto text = PeakOfPeriod(question)) {
    out.push_back({std::move(*text), "“peak” read as the highest", VerbSaid::kPeakOfPeriod});
  } else if (auto when = PeakWhen(question)) {
    out.push_back({std::move(*when), "“peak” read as the highest", VerbSaid::kPeakWhen});
  }
  if (auto text = Strength(question)) {
    out.push_back({std::move(*text), "“strongest” or “weakest” read as the highest or lowest",
                   VerbSaid::kStrength});
  }
  if (auto text = Receiving(question)) {
    out.push_back({std::move(*text), "“receives” or “gets” read as “has”", VerbSaid::kReceiving});
  }
  if (auto text = OwnTradeAsPassive(question)) {
    out.push_back({std::move(*text), "the verb read in the passive", VerbSaid::kOwnTrade});
  }
  if (auto text = ExceedAsAbove(question)) {
    out.push_back({std::move(*text), "“exceed” read as “above”", VerbSaid::kExceed});
  }
  for (auto& [text, part] : HyphenedParts(question)) {
    out.push_back(
        {std::move(text), StrCat("read as the ", part, " ranked"), VerbSaid::kHyphenedPart, part});
  }
  if (auto text = Leading(question)) {
    out.push_back({std::move(*text), "leading in a figure read as having the most of it",
                   VerbSaid::kLeading});
  }
  if (auto text = TopOneBy(question)) {
    out.push_back({std::move(*text), "“top” read as the one with the highest", VerbSaid::kTopBy});
  }
  if (auto text = ExtremeValueOf(question)) {
    out.push_back(
        {std::move(*text), "“value of” a column read as the column", VerbSaid::kExtremeValue});
  }
  return out;
}

bool KeepsRewording(const Rewording& rewording, Parsed& parsed) {
  if (!parsed.complete || parsed.writes_data) return false;
  switch (rewording.said) {
    case VerbSaid::kPeakOfPeriod:
      return RanksOneNamedFigure(parsed) && !parsed.choices.top->asc;
    case VerbSaid::kPeakWhen: {
      if (!RanksOneNamedFigure(parsed) || parsed.choices.top->asc) return false;
      // No period said: over a column of periods each row is one period, and the peak is its
      // row; over dates the period meant (day, month, year) is unsaid.
      const Grouping& grouping = parsed.choices.groupings.front();
      if (!grouping.grain.empty()) return false;
      parsed.one_row_per = grouping;
      return true;
    }
    case VerbSaid::kStrength:
      // The figure must be named beside the word: "the strongest wind speed", not "the
      // strongest team".
      return RanksOneNamedFigure(parsed) && parsed.choices.measures.front().from == "user";
    case VerbSaid::kReceiving:
      return parsed.choices.top.has_value() && !parsed.choices.groupings.empty();
    case VerbSaid::kOwnTrade:
      return ReadsWhatWasTraded(rewording.text, parsed);
    case VerbSaid::kHyphenedPart: {
      // The figure ranked must be named by the part: "bill" of bill_length_mm.
      if (!RanksOneNamedFigure(parsed)) return false;
      const std::string name = Lower(parsed.choices.measures.front().column);
      for (const absl::string_view word :
           absl::StrSplit(name, absl::ByAnyChar(" _-"), absl::SkipEmpty())) {
        if (word == rewording.part || word == StrCat(rewording.part, "s")) return true;
      }
      return false;
    }
    case VerbSaid::kExceed:
      // "Above" must bound a figure: a condition on it, or on its total per group.
      return parsed.choices.having.has_value() ||
             std::any_of(parsed.choices.filters.begin(), parsed.choices.filters.end(),
                         [](const Filter& filter) { return filter.op == ">"; });
    case VerbSaid::kLeading:
    case VerbSaid::kTopBy:
      // The one group with the most of one figure named.
      return RanksOneNamedFigure(parsed) && !parsed.choices.top->asc;
    case VerbSaid::kExtremeValue: {
      // The extreme must be of the one column named: its largest or smallest cell, or the top
      // row of groups ranked by it.
      const Choices& choices = parsed.choices;
      if (choices.measures.size() != 1 || choices.measures.front().column == "*") return false;
      const std::string& agg = choices.measures.front().agg;
      return agg == "max" || agg == "min" || RanksOneNamedFigure(parsed);
    }
  }
  return false;
}

std::optional<std::string> WithoutGrainAfterExtreme(std::string_view question,
                                                    std::string_view grain) {
  static const RE2 kGrainAfterExtreme(
      R"((?i)\b((?:largest|highest|biggest|greatest|smallest|lowest|maximum|minimum|max|min))\s+)"
      R"((daily|weekly|monthly|quarterly|yearly|annual)\s+)");
  re2::StringPiece extreme;
  re2::StringPiece adverb;
  re2::StringPiece rest(question.data(), question.size());
  if (!RE2::FindAndConsume(&rest, kGrainAfterExtreme, &extreme, &adverb)) return std::nullopt;
  static const std::pair<std::string_view, std::string_view> kGrains[] = {
      {"daily", "day"},         {"weekly", "week"}, {"monthly", "month"},
      {"quarterly", "quarter"}, {"yearly", "year"}, {"annual", "year"}};
  std::string said(adverb.data(), adverb.size());
  for (char& c : said) c = static_cast<char>(absl::ascii_tolower(static_cast<unsigned char>(c)));
  bool same = false;
  for (const auto& [word, period] : kGrains) same = same || (said == word && period == grain);
  if (!same) return std::nullopt;
  // Keep the extreme and its space; drop the grain word and the space after it.
  const size_t cut_from = static_cast<size_t>(adverb.data() - question.data());
  const size_t cut_to = static_cast<size_t>(rest.data() - question.data());
  std::string out(question.substr(0, cut_from));
  out.append(question.substr(cut_to));
  return out;
}

bool KeepsExtremeCell(const Grouping& per, Parsed& parsed) {
  if (!parsed.complete || parsed.writes_data) return false;
  const Choices& choices = parsed.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.top) return false;
  const Measure& measure = choices.measures.front();
  if (measure.column == "*" || (measure.agg != "max" && measure.agg != "min")) return false;
  parsed.one_row_per = per;
  return true;
}

namespace {

bool NameSaysYear(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(absl::ascii_tolower(static_cast<unsigned char>(c)));
  return lower.find("year") != std::string::npos;
}

// The one visible number column of `table` that is no identifier, no period and no column a
// condition of `choices` is on; null when there is none or several.
const VColumn* OnlyFigureLeft(const VTable& table, const Choices& choices) {
  const std::vector<const VColumn*> dates = table.DateColumns();
  const VColumn* figure = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.hidden || column.kind != "number" || column.role == "id" ||
        NameSaysYear(column.name)) {
      continue;
    }
    if (std::find(dates.begin(), dates.end(), &column) != dates.end()) continue;
    const bool filtered = std::any_of(choices.filters.begin(), choices.filters.end(),
                                      [&](const Filter& f) { return f.column == column.name; });
    if (filtered) continue;
    if (figure != nullptr) return nullptr;
    figure = &column;
  }
  return figure;
}

}  // namespace

std::optional<std::string> HowMuchOfOnlyFigure(const Vocab& vocab, std::string_view question,
                                               const Parsed& parsed, std::string& figure_name) {
  static const RE2 kHowMuch(R"((?i)^(\s*how\s+much\s+)([a-z]+)\b)");
  re2::StringPiece lead;
  re2::StringPiece noun;
  if (!RE2::PartialMatch(re2::StringPiece(question.data(), question.size()), kHowMuch, &lead,
                         &noun)) {
    return std::nullopt;
  }
  const std::string said(noun.data(), noun.size());
  // The noun is left unread, or read only as what the whole file is about ("electricity" of a
  // file of electricity by source), which names no figure either.
  const bool noun_unread = parsed.leftover.size() == 1 && parsed.leftover.front() == said;
  if (!noun_unread && !(parsed.leftover.empty() && !parsed.complete)) return std::nullopt;
  if (!parsed.choices.measures.empty() || !parsed.choices.groupings.empty()) return std::nullopt;
  const VTable* table = nullptr;
  for (const VTable& candidate : vocab.Tables()) {
    if (candidate.ref == parsed.choices.table || candidate.name == parsed.choices.table) {
      table = &candidate;
    }
  }
  if (table == nullptr) return std::nullopt;
  const VColumn* figure = OnlyFigureLeft(*table, parsed.choices);
  if (figure == nullptr) return std::nullopt;
  figure_name = figure->name;
  std::string out(question.substr(0, lead.size()));
  out.append(figure->chat.empty() ? figure->name : figure->chat);
  out.append(question.substr(lead.size() + noun.size()));
  return out;
}

bool KeepsOnlyFigure(std::string_view figure_name, const Parsed& parsed) {
  if (!parsed.complete || parsed.writes_data) return false;
  const Choices& choices = parsed.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.top) return false;
  const Measure& measure = choices.measures.front();
  return measure.column == figure_name && (measure.agg == "sum" || measure.agg == "avg");
}

namespace {

std::string LowerOf(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(absl::ascii_tolower(static_cast<unsigned char>(c)));
  return lower;
}

// What is left of `name` once `side` ("home") is taken from its start or its end, with the
// joining space or underscore; empty when `side` is at neither.
std::string WithoutSide(const std::string& name, std::string_view side) {
  const auto joiner = [](char c) { return c == '_' || c == ' ' || c == '-'; };
  if (name.size() > side.size() + 1 && name.starts_with(side) && joiner(name[side.size()])) {
    return name.substr(side.size() + 1);
  }
  if (name.size() > side.size() + 1 && name.ends_with(side) &&
      joiner(name[name.size() - side.size() - 1])) {
    return name.substr(0, name.size() - side.size() - 1);
  }
  return "";
}

}  // namespace

bool ReadLevelScore(const Vocab& vocab, std::string_view question, Parsed& parsed) {
  static const RE2 kEnded(
      R"((?i)^\s*how\s+many\s+[a-z]+\s+(ended|finished)\s+(?:in\s+a\s+)?(\d{1,2})\s*[-:]\s*(\d{1,2})(?:\s+draws?)?\s*[?.!]*\s*$)");
  std::string verb;
  int home = 0;
  int away = 0;
  if (!RE2::FullMatch(re2::StringPiece(question.data(), question.size()), kEnded, &verb, &home,
                      &away) ||
      home != away) {
    return false;
  }
  const Choices& choices = parsed.choices;
  if (choices.measures.size() != 1 || choices.measures.front().agg != "count" ||
      choices.measures.front().column != "*" || !choices.groupings.empty() ||
      !choices.filters.empty() || choices.top) {
    return false;
  }
  const std::string score = std::to_string(home);
  if (parsed.leftover != std::vector<std::string>{verb, score, score}) return false;
  const VTable* table = nullptr;
  for (const VTable& candidate : vocab.Tables()) {
    if (candidate.ref == choices.table || candidate.name == choices.table) table = &candidate;
  }
  if (table == nullptr) return false;
  const VColumn* home_column = nullptr;
  const VColumn* away_column = nullptr;
  int pairs = 0;
  for (const VColumn& first : table->Columns()) {
    if (first.hidden || first.kind != "number") continue;
    const std::string rest = WithoutSide(LowerOf(first.name), "home");
    if (rest.empty()) continue;
    for (const VColumn& second : table->Columns()) {
      if (second.hidden || second.kind != "number") continue;
      if (WithoutSide(LowerOf(second.name), "away") != rest) continue;
      home_column = &first;
      away_column = &second;
      ++pairs;
    }
  }
  // Two pairs (goals and shots, say) leave which figure ended level unsaid.
  if (pairs != 1) return false;
  for (const VColumn* column : {home_column, away_column}) {
    parsed.choices.filters.push_back(
        Filter{.column = column->name, .op = "=", .values = {home}, .from = "user"});
  }
  parsed.leftover.clear();
  parsed.complete = true;
  parsed.hints.push_back(absl::StrCat("“", score, "-", score, "” is ", home_column->name, " and ",
                                      away_column->name, " both ", score));
  return true;
}

}  // namespace ks::answer::internal

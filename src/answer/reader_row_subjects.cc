// Who or what one row is where the table's name does not say it. A table of people (an age, a
// gender, a job title ...) has its customers or employees for rows, so "which country has the
// most customers" counts them, and a table of movies has its titles. A column CustomerId names
// the customers of the rows, so "which customer" groups by it and "customer 42" keeps the rows it
// holds; a ticker names the companies of a table of figures by ticker.
#include <absl/container/flat_hash_set.h>
#include <absl/strings/ascii.h>
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "answer/ascii.h"
#include "answer/reader_road.h"
#include "base/strings.h"

namespace ks::answer::internal {
namespace {

// The fewest columns of personal details that make a table one of people.
constexpr int kFewestPersonalDetails = 2;
// The shortest noun taken from an id column's name ("car" of car_id).
constexpr size_t kShortestNoun = 3;

bool PersonalDetail(const VColumn& column) {
  static const absl::flat_hash_set<std::string_view> kDetails = {
      "age",        "gender",          "sex",       "marital",     "marital status",
      "education",  "education level", "job",       "job title",   "occupation",
      "first name", "last name",       "full name", "surname",     "birth date",
      "birthdate",  "date of birth",   "dob",       "nationality",
  };
  return !column.hidden && kDetails.contains(Words(column.name));
}

// Nouns that name people as the rows of a table about them, those of one kind of people in one
// family ("staff" and "employees" are the same people).
constexpr std::array<std::array<std::string_view, 3>, 10> kPeopleFamilies = {{
    {"customer", "client", ""},
    {"athlete", "player", "competitor"},
    {"employee", "staff", "worker"},
    {"person", "people", ""},
    {"member", "", ""},
    {"user", "", ""},
    {"student", "", ""},
    {"patient", "", ""},
    {"resident", "", ""},
    {"victim", "", ""},
}};

// The family of a people noun in the singular; -1 for no people noun.
int PeopleFamily(std::string_view singular) {
  if (singular.empty()) return -1;
  for (size_t family = 0; family < kPeopleFamilies.size(); ++family) {
    const auto& nouns = kPeopleFamilies[family];
    if (std::find(nouns.begin(), nouns.end(), singular) != nouns.end()) {
      return static_cast<int>(family);
    }
  }
  return -1;
}

// True for a column that says which of several things a row belongs to by its number or code:
// rows of one customer id are not each a customer of their own. A bare "id" numbers the rows
// themselves.
bool SharedIdentifier(const VTable& table, const VColumn& column) {
  static const RE2 kIdName(R"( (?:id|key|no|number|code)$)");
  if (column.hidden || !RE2::PartialMatch(Words(column.name), kIdName)) return false;
  return column.distinct < 0 || column.distinct < table.rows;
}

// True when another column than `id` says the noun ("product name", "product"): that column, not
// the bare number, names the things.
bool NounNamedElsewhere(const VTable& table, const VColumn& id, std::string_view noun) {
  const std::string head = StrCat(noun, " ");
  return std::any_of(table.Columns().begin(), table.Columns().end(), [&](const VColumn& column) {
    if (&column == &id || column.hidden) return false;
    const std::string words = Words(column.name);
    return words == noun || words.starts_with(head);
  });
}

// The one visible text column named as one of `names`; null when none or several are.
const VColumn* LabelColumn(const VTable& table, std::initializer_list<std::string_view> names) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden || column.personal || column.kind != "text") return false;
    const std::string words = Words(column.name);
    if (std::find(names.begin(), names.end(), words) == names.end()) return false;
    return true;
  });
}

// True when the column is called a symbol and each sampled cell is a short code in capitals
// ("MSFT", "IBM"): the tickers of traded companies, not symbols of elements ("Fe") or of signs.
bool HoldsTickers(const VColumn& column) {
  constexpr size_t kLongestTicker = 5;
  if (Words(column.name) != "symbol" || column.samples.empty()) return false;
  return std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& cell) {
    return !cell.empty() && cell.size() <= kLongestTicker &&
           std::all_of(cell.begin(), cell.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  });
}

// "how many different companies", "which company" over a table of figures by ticker: a ticker
// names a company.
void AddCompanyTerm(const VTable& table, const QuestionText& in_question,
                    std::vector<Term>& terms) {
  // Only where the question asks for companies told apart: "how many companies had a loss"
  // may count the rows of each company's year as well.
  if (!in_question.MayHold("compan") ||
      !(in_question.Holds("which company") || in_question.Holds("what company") ||
        in_question.Holds("different companies") || in_question.Holds("distinct companies"))) {
    return;
  }
  const bool named =
      std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
        return !column.hidden && Contains(Words(column.name), "compan");
      });
  if (named) return;
  const VColumn* ticker = LabelColumn(table, {"ticker", "ticker symbol", "stock symbol"});
  if (ticker == nullptr) {
    ticker = OnlyColumnWhere(table, [](const VColumn& column) {
      return !column.hidden && !column.personal && column.kind == "text" && HoldsTickers(column);
    });
  }
  if (ticker != nullptr) {
    terms.push_back(Term{.words = "company", .kind = "column", .table = &table, .col = ticker});
  }
}

// True when the table is named for works that people call titles: its movies, shows or books.
bool TitledWorks(const VTable& table) {
  static constexpr std::array<std::string_view, 6> kWorks = {"movie", "film",  "show",
                                                             "book",  "album", "song"};
  const std::vector<std::string> name = TableNameWords(table);
  return std::any_of(name.begin(), name.end(), [](const std::string& word) {
    return std::find(kWorks.begin(), kWorks.end(), Singular(word)) != kWorks.end();
  });
}

}  // namespace

const VColumn* IdColumnOf(const VTable& table, std::string_view noun, bool table_noun,
                          std::initializer_list<std::string_view> endings) {
  return OnlyColumnWhere(table, [&](const VColumn& column) {
    if (column.hidden) return false;
    const std::string words = Words(column.name);
    const bool named = std::any_of(endings.begin(), endings.end(), [&](std::string_view ending) {
      return words == StrCat(noun, " ", ending);
    });
    if (!named && !(table_noun && words == "id")) return false;
    return true;
  });
}

// The noun of the table's own name in the singular ("order" of Order, "customer" of customers).
std::string TableNoun(const VTable& table) {
  const std::vector<std::string> words = TableNameWords(table);
  return words.size() == 1 ? Singular(words.front()) : "";
}

std::vector<std::string> SubjectRowNouns(const VTable& table, const QuestionText& in_question) {
  static constexpr std::array<std::string_view, 16> kPlurals = {
      "customers", "employees", "persons",  "clients",    "members", "staff",
      "users",     "students",  "patients", "workers",    "people",  "residents",
      "athletes",  "players",   "victims",  "competitors"};
  std::vector<std::string> nouns;
  for (const std::string_view plural : kPlurals) {
    if (in_question.MayHold(plural) && in_question.Holds(plural) && PeopleRows(table, plural)) {
      nouns.emplace_back(plural);
    }
  }
  if (in_question.MayHold("titles") && in_question.Holds("titles") && TitledWorks(table)) {
    nouns.emplace_back("titles");
  }
  return nouns;
}

bool PeopleRows(const VTable& table, std::string_view plural) {
  const int family = PeopleFamily(Singular(plural));
  if (family < 0) return false;
  const std::vector<std::string> name = TableNameWords(table);
  // A table named for other people ("employees" asked of customers.csv) has those for rows.
  if (std::any_of(name.begin(), name.end(), [&](const std::string& word) {
        const int named = PeopleFamily(Singular(word));
        return named >= 0 && named != family;
      })) {
    return false;
  }
  const auto& columns = table.Columns();
  if (std::count_if(columns.begin(), columns.end(), PersonalDetail) < kFewestPersonalDetails) {
    return false;
  }
  return std::none_of(columns.begin(), columns.end(),
                      [&](const VColumn& column) { return SharedIdentifier(table, column); });
}

std::vector<Term> IdNounTerms(const Vocab& vocab, const QuestionText& in_question) {
  static const RE2 kIdName(R"(^([a-z]+) id$)");
  std::vector<Term> terms;
  for (const VTable& table : vocab.Tables()) {
    const std::string own = TableNoun(table);
    for (const VColumn& column : table.Columns()) {
      // Cheap test first: most names do not end in "id", and their words cost more to make.
      const std::string_view name = column.name;
      if (name.size() < 2 || absl::ascii_tolower(static_cast<unsigned char>(name.back())) != 'd' ||
          absl::ascii_tolower(static_cast<unsigned char>(name[name.size() - 2])) != 'i') {
        continue;
      }
      std::string noun;
      if (column.hidden || !RE2::FullMatch(Words(column.name), kIdName, &noun) ||
          noun.size() < kShortestNoun || IsStopWord(noun) || noun == own ||
          !in_question.MayHold(noun) || !in_question.Holds(noun) ||
          NounNamedElsewhere(table, column, noun) ||
          IdColumnOf(table, noun, /*table_noun=*/false) != &column) {
        continue;
      }
      terms.push_back(Term{.words = noun, .kind = "column", .table = &table, .col = &column});
    }
    AddCompanyTerm(table, in_question, terms);
  }
  return terms;
}

void TakeVerbBeforeMostRows(Road& road) {
  static const RE2 kVerb(
      R"(\b(took|received|placed|made|handled|processed|booked|submitted|served|recorded|logged|)"
      R"(reported|registered|saw|brought\s+in|brought|generated)\s+(?:the\s+)?(?:most|fewest|least)\b)");
  static const RE2 kNeedVerb(
      R"(\b((?:needs?|needed|requires?|required|uses?|used|consumes?|consumed))\s+)"
      R"((?:the\s+)?(?:most|least|fewest|highest|lowest|largest|smallest)\s+)");
  const Choices& choices = road.out.choices;
  if (choices.groupings.size() != 1 || !choices.top || choices.measures.size() != 1) return;
  const Measure& measure = choices.measures.front();
  if (measure.column == "*") {
    if (measure.agg != "count") return;
    re2::StringPiece verb;
    if (!RE2::PartialMatch(road.lowered, kVerb, &verb)) return;
    road.TakeIfFree(verb);
    return;
  }
  // A verb of needing or using before the most of a figure ("which car uses the least fuel")
  // says no more than that the figure is what each one takes, but only where the ranked figure
  // is named right after the rank word.
  re2::StringPiece rest(road.lowered), verb;
  if (!RE2::FindAndConsume(&rest, kNeedVerb, &verb)) return;
  const size_t start = road.OffsetOf(verb);
  const size_t figure_at = road.OffsetOf(rest);
  const bool ranked_figure_after =
      std::any_of(road.figures.begin(), road.figures.end(), [&](const Road::Figure& figure) {
        return figure.start == figure_at && figure.column == measure.column;
      });
  if (ranked_figure_after && road.Free(start, start + verb.size())) {
    road.Take(start, start + verb.size());
  }
}

}  // namespace ks::answer::internal

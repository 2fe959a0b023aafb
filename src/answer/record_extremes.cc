#include "answer/record_extremes.h"

#include <re2/re2.h>

#include <algorithm>
#include <optional>

#include "answer/ascii.h"
#include "answer/reader_road.h"

namespace ks::answer::internal {
namespace {

// Nouns of records each of which is an amount of money changing hands: the largest of them is
// the largest amount. A city, a country or a player is large by other measures.
bool MoneyRecordNoun(std::string_view noun) {
  static constexpr std::string_view kNouns[] = {
      "claim",    "invoice", "order",  "sale",     "payment",  "transaction", "expense",
      "purchase", "bill",    "deal",   "donation", "refund",   "grant",       "contract",
      "loan",     "deposit", "charge", "receipt",  "transfer", "booking"};
  for (const std::string_view known : kNouns) {
    if (noun == known) return true;
  }
  return false;
}

// The one money figure named for the records themselves ("Order Total" of orders, "Claim
// Amount" of claims): their amount, whichever figure the table leads with ("Shipping Cost").
// Nullopt when no figure is so named; null when two are, and which one makes a record large is
// unsaid. A count or a number of the records ("Order Qty") is no amount of money.
std::optional<const VColumn*> RecordsOwnMoney(const VTable& table, std::string_view noun) {
  const auto holds = [](const std::string& words, std::string_view word) {
    return words.find(StrCat(" ", word, " ")) != std::string::npos;
  };
  const VColumn* own = nullptr;
  for (const VColumn& column : table.Columns()) {
    if (column.kind != "number" || column.role == "id" || column.hidden) continue;
    const std::string words = StrCat(" ", Words(column.name), " ");
    if (!holds(words, noun)) continue;
    // A figure of money by its format or by the word for how much it is ("Order Total").
    const bool money = column.ColumnFormat().format == "money" || holds(words, "total") ||
                       holds(words, "amount") || holds(words, "value");
    if (!money) continue;
    if (own != nullptr) return nullptr;
    own = &column;
  }
  if (own == nullptr) return std::nullopt;
  return own;
}

bool ExtremeWord(std::string_view word) {
  return word == "largest" || word == "biggest" || word == "smallest" || word == "highest" ||
         word == "lowest";
}

}  // namespace

std::optional<std::string> ExtremeRecordAsFigure(const Vocab& vocab, std::string_view question,
                                                 const Parsed& parsed, std::string& figure_name) {
  if (parsed.complete || parsed.writes_data || parsed.leftover.empty()) return std::nullopt;
  int extremes = 0;
  for (const std::string& word : parsed.leftover) {
    const std::string lower = Lower(word);
    if (ExtremeWord(lower)) {
      ++extremes;
    } else if (lower != "single") {
      return std::nullopt;
    }
  }
  const Choices& choices = parsed.choices;
  if (extremes != 1 || choices.measures.size() != 1 || choices.measures.front().agg != "count" ||
      choices.measures.front().column != "*" || !choices.groupings.empty() || choices.top ||
      choices.having) {
    return std::nullopt;
  }
  const VTable* table = nullptr;
  for (const VTable& candidate : vocab.Tables()) {
    if (candidate.ref == choices.table || candidate.name == choices.table) table = &candidate;
  }
  if (table == nullptr) return std::nullopt;
  // "the largest [single] claim", the records' noun up to the end or a word that goes on to
  // a condition ("in May", "from Acme").
  static const RE2 kRecord(
      R"((?i)\b(largest|biggest|smallest|highest|lowest)\s+(?:single\s+)?([a-z]+(?:\s+[a-z]+)?)\s*(?:[?.!]|$|\s(?:in|of|for|from|by|on|at|during|with|to|this|last)\b))");
  re2::StringPiece extreme, noun;
  if (!RE2::PartialMatch(re2::StringPiece(question.data(), question.size()), kRecord, &extreme,
                         &noun)) {
    return std::nullopt;
  }
  // "Which is the largest invoice" asks for the invoice, not its amount.
  static const RE2 kWhich(R"((?i)^\s*(?:which|who)\b)");
  if (RE2::PartialMatch(re2::StringPiece(question.data(), question.size()), kWhich)) {
    return std::nullopt;
  }
  std::string last = Lower(std::string_view(noun.data(), noun.size()));
  last = last.substr(last.rfind(' ') == std::string::npos ? 0 : last.rfind(' ') + 1);
  if (last.size() > 3 && last.ends_with('s')) last.pop_back();
  if (!MoneyRecordNoun(last)) return std::nullopt;
  const VColumn* figure = RecordsOwnMoney(*table, last).value_or(MainMoney(*table));
  if (figure == nullptr) return std::nullopt;
  figure_name = figure->name;
  const size_t from = static_cast<size_t>(extreme.data() - question.data()) + extreme.size();
  const size_t to = static_cast<size_t>(noun.data() - question.data()) + noun.size();
  std::string out(question.substr(0, from));
  out.append(" ");
  out.append(figure->chat.empty() ? figure->name : figure->chat);
  out.append(question.substr(to));
  return out;
}

bool KeepsExtremeOfFigure(std::string_view figure_name, const Parsed& parsed) {
  if (!parsed.complete || parsed.writes_data) return false;
  const Choices& choices = parsed.choices;
  if (choices.measures.size() != 1 || !choices.groupings.empty() || choices.top) return false;
  const Measure& measure = choices.measures.front();
  return measure.column == figure_name && (measure.agg == "max" || measure.agg == "min");
}

}  // namespace ks::answer::internal

/*
 * Rewrites a question that ranks people by pay so that it names the pay column, and judges the
 * reading of the new text. BestPaidAsPay works from an incomplete first reading; KeepsBestPaid
 * then takes the second reading with the `pay_name` the first call set.
 */
#include "answer/best_paid.h"

#include <re2/re2.h>

#include "answer/ascii.h"
#include "answer/everyday_column_names.h"

namespace ks::answer::internal {

std::optional<std::string> BestPaidAsPay(const Vocab& vocab, std::string_view question,
                                         const Parsed& parsed, std::string& pay_name) {
  if (parsed.complete || parsed.writes_data) return std::nullopt;
  static const RE2 kPaid(R"((?i)(\b(highest|best|top|lowest|worst|least)[- ]paid\s+([a-z]+)\b))");
  re2::StringPiece whole, rank, noun;
  if (!RE2::PartialMatch(re2::StringPiece(question.data(), question.size()), kPaid, &whole, &rank,
                         &noun)) {
    return std::nullopt;
  }
  // Nothing else said may leave the table unchosen; a source of one table holds the pay asked.
  const VTable* table = vocab.TableOrOnly(parsed.choices.table);
  const VColumn* pay = table == nullptr ? nullptr : PayColumn(*table);
  if (pay == nullptr) return std::nullopt;
  pay_name = pay->name;
  const std::string said = Lower(std::string_view(rank.data(), rank.size()));
  const bool low = said == "lowest" || said == "worst" || said == "least";
  // `whole` points into the question's own buffer, so the difference is its offset: 11 in "Who is
  // the highest paid employee?", which becomes "Who is the employee with the highest salary?" for
  // a column called salary.
  const size_t start = static_cast<size_t>(whole.data() - question.data());
  std::string out(question.substr(0, start));
  out.append(noun.data(), noun.size());
  out.append(low ? " with the lowest " : " with the highest ");
  out.append(pay->chat.empty() ? Words(pay->name) : pay->chat);
  out.append(question.substr(start + whole.size()));
  return out;
}

bool KeepsBestPaid(std::string_view pay_name, const Parsed& parsed) {
  if (!parsed.complete || parsed.writes_data) return false;
  const Choices& choices = parsed.choices;
  // Exactly one ranked row and one measure; anything more means the rewording was read as another
  // question.
  if (!choices.top || choices.top->n != 1 || choices.measures.size() != 1) return false;
  const Measure& measure = choices.measures.front();
  return measure.column == pay_name && (measure.agg == "max" || measure.agg == "min");
}

}  // namespace ks::answer::internal

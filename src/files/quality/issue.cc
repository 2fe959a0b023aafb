// Placeholder until the issue record lands.
#include "files/quality/issue.h"

namespace ks::files::quality {

IssueRec NewIssue(std::string_view id, std::string_view kind, std::string_view dimension,
                  std::string_view severity, IssueContent content) {
  Json j = {{"id", id}, {"kind", kind}, {"dimension", dimension}, {"severity", severity}};
  return {std::move(j), std::move(content.mask)};
}
Json OptionRec(std::string_view action, std::string_view label, std::string_view effect) {
  return {{"action", action}, {"label", label}, {"effect", effect}};
}
std::string_view ScoreDimension(std::string_view) { return ""; }
std::string_view RuleDimension(std::string_view) { return ""; }
std::string CountWords(int64_t count, std::string_view noun, std::string_view verb) {
  return std::to_string(count) + " " + std::string(noun) + " " + std::string(verb);
}
std::string FmtAmount(double amount) { return std::to_string(amount); }
std::vector<std::string> Measures(const Json&, const std::vector<core::ColumnGuess>&) { return {}; }
Json Impact(const Mask*, const Internals&, const std::vector<std::string>&) { return nullptr; }
double Num(const Json& value) { return value.is_number() ? value.get<double>() : 0; }
bool Truthy(const Json& value) { return !value.is_null(); }
bool AmountNamed(std::string_view) { return false; }
bool PeriodNamed(std::string_view) { return false; }
bool PostalCodeNamed(std::string_view) { return false; }
bool TrailingZeros(std::string_view) { return false; }
const Json& ColumnProfile(const Json&, std::string_view) {
  static const Json* empty = new Json(Json::object());
  return *empty;
}
std::string TypeText(const Json&) { return ""; }

}  // namespace ks::files::quality

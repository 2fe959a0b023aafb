// Column names in an expert's query, and the names and words the fix proposer gives things.
#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_split.h>

#include <set>

#include "answer/ascii.h"
#include "answer/period_phrases.h"
#include "answer/question_compare.h"
#include "answer/reader.h"
#include "answer/shape.h"
#include "answer/sql_scan.h"
#include "base/strings.h"
#include "base/text.h"
#include "learn/shape_reading.h"

namespace ks::learn {
namespace {

using answer::SqlTok;
using answer::TokKind;

// SQL words that are never taken for column references.
constexpr std::string_view kNotColumnWords[] = {
    "DISTINCT", "CASE",     "WHEN",      "IS",      "NOT",      "IN",        "BETWEEN",
    "LIKE",     "DATE",     "CAST",      "INTEGER", "DECIMAL",  "NUMERIC",   "INT",
    "FLOAT",    "DAY",      "MONTH",     "YEAR",    "INTERVAL", "TRUE",      "FALSE",
    "VARCHAR",  "CHAR",     "TIMESTAMP", "ESCAPE",  "OVER",     "PARTITION", "BY",
    "ON",       "DATETIME", "DATETIME2", "BIGINT",  "DOUBLE",   "PRECISION", "REAL",
    "TEXT",     "NUMBER",   "TO_DATE",   "DATEDIFF"};

bool IsName(const SqlTok& tok) {
  return tok.kind == TokKind::kWord || tok.kind == TokKind::kQuoted;
}

bool IsDot(const SqlTok& tok) { return tok.kind == TokKind::kSymbol && tok.text == "."; }

// A word or quoted name, ".", and a word or quoted name, from `at`.
bool PairAt(const std::vector<SqlTok>& toks, size_t at) {
  // Needs three tokens from `at`, so it is false near the end of the list and callers need no
  // bounds check of their own.
  return at + 2 < toks.size() && IsName(toks[at]) && IsDot(toks[at + 1]) && IsName(toks[at + 2]);
}

bool NotColumnWord(const SqlTok& tok) {
  for (std::string_view word : kNotColumnWords) {
    if (tok.Is(word)) return true;
  }
  return false;
}

// A bare word that names a column: not an SQL word, a function or an alias.
bool BareColumnWord(const std::vector<SqlTok>& toks, size_t at) {
  const SqlTok& tok = toks[at];
  if (answer::IsClauseStopWord(tok) || answer::IsAggregateWord(tok) || NotColumnWord(tok)) {
    return false;
  }
  // A word directly before "(" is a function name, so in "ROUND(amount)" only amount can count as
  // a column.
  if (at + 1 < toks.size() && toks[at + 1].kind == TokKind::kSymbol && toks[at + 1].text == "(") {
    return false;
  }
  // The word after AS is an alias being defined, not a column being read.
  return at == 0 || !toks[at - 1].Is("AS");
}

// Appends to refs, so ColumnRefs can collect from many texts into one list. Pairs are tried before
// single tokens; otherwise "o.amount" would be listed as two separate columns.
void RefsOf(std::string_view text, std::vector<ColumnRef>& refs) {
  const std::vector<SqlTok> toks = answer::ScanSql(text);
  for (size_t at = 0; at < toks.size();) {
    if (PairAt(toks, at)) {
      // Three-part name: for "dbo.orders.amount" the tokens at +2 and +4 give {"orders",
      // "amount"}, and all five tokens are consumed so that no part is listed again.
      if (at + 4 < toks.size() && IsDot(toks[at + 3])) {
        refs.push_back({answer::Unquoted(toks[at + 2]), answer::Unquoted(toks[at + 4])});
        at += 5;
      } else {
        refs.push_back({answer::Unquoted(toks[at]), answer::Unquoted(toks[at + 2])});
        at += 3;
      }
      continue;
    }
    // A quoted name skips the word checks, so a column quoted because it is called "date" is still
    // listed.
    if (toks[at].kind == TokKind::kQuoted) {
      refs.push_back({"", answer::Unquoted(toks[at])});
    } else if (toks[at].kind == TokKind::kWord && BareColumnWord(toks, at)) {
      refs.push_back({"", toks[at].text});
    }
    ++at;
  }
}

// The qualifier of a text read as one column reference; "" when it is none or has none.
std::string QualifierOf(std::string_view text) {
  const std::vector<SqlTok> toks = answer::ScanSql(text);
  const std::optional<answer::QualifiedName> name = answer::QualifiedColumn(toks);
  return name ? name->qualifier : "";
}

// The text inside an aggregate call: between the first "(" and the last ")", trimmed, a
// leading DISTINCT dropped.
std::string CallArgument(std::string_view expr) {
  // Pairing the first "(" with the last ")" keeps nested calls whole: "SUM(ROUND(o.amount, 2))"
  // gives "ROUND(o.amount, 2)", and "COUNT(DISTINCT o.id)" gives "o.id". Text without a usable
  // pair of brackets gives "".
  const size_t open = expr.find('(');
  const size_t close = expr.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close <= open) {
    return "";
  }
  std::string_view inside = TrimSpace(expr.substr(open + 1, close - open - 1));
  if (inside.starts_with("DISTINCT")) inside = TrimSpace(inside.substr(8));
  return std::string(inside);
}

std::string UpperFirst(std::string text) {
  if (!text.empty()) text[0] = absl::ascii_toupper(static_cast<unsigned char>(text[0]));
  return text;
}

// The alias without a final currency word ("net_sales_inr", "price in rupees").
std::string WithoutCurrency(std::string_view alias) {
  const std::string lower = answer::Lower(alias);
  // The order matters: "in rupees" comes before "rupees", so "price in rupees" becomes "price" and
  // not "price in".
  for (std::string_view word : {"in rupees", "rupees", "inr", "usd", "rs"}) {
    // An alias that is nothing but the currency word is kept, since cutting it would leave no
    // name.
    if (lower.size() <= word.size() || !lower.ends_with(word)) continue;
    // The word must stand apart after a space or underscore. "net_sales_inr" is cut to
    // "net_sales", while "hours" keeps its final "rs" because a "u" comes before it.
    const char before = lower[lower.size() - word.size() - 1];
    if (before == ' ' || before == '_') {
      return std::string(alias.substr(0, alias.size() - word.size() - 1));
    }
  }
  return std::string(alias);
}

}  // namespace

// Works on token positions in the original text, so spacing, literals and operators are copied as
// they were. With a renaming that drops qualifiers, "SUM(o.amount) / 2" is built from "SUM(",
// "amount" and ") / 2".
std::string RewriteColumns(std::string_view text, const Renaming& renaming) {
  const std::vector<SqlTok> toks = answer::ScanSql(text);
  std::string out;
  size_t copied = 0;
  for (size_t at = 0; at < toks.size();) {
    // A pair followed by another dot is not the last pair of its name, so the scan moves on one
    // token at a time until it reaches the last one.
    if (!PairAt(toks, at) || (at + 3 < toks.size() && IsDot(toks[at + 3]))) {
      ++at;
      continue;
    }
    out.append(text.substr(copied, toks[at].pos - copied));
    out += renaming(answer::Unquoted(toks[at]), answer::Unquoted(toks[at + 2]));
    copied = toks[at + 2].end;
    at += 3;
  }
  out.append(text.substr(copied));
  return out;
}

answer::SqlShape RenameShape(const answer::SqlShape& shape, const Renaming& renaming) {
  answer::SqlShape renamed = shape;
  for (answer::ShapeItem& item : renamed.items) {
    // Keeps the expression as it was before rewriting. The item's column and arg fields carry no
    // qualifier, so the renaming can learn it only from this text.
    const std::string expr = item.expr;
    item.expr = RewriteColumns(expr, renaming);
    if (!item.column.empty()) item.column = renaming(QualifierOf(expr), item.column);
    // "*" stands for whole rows and must not reach the renaming.
    if (!item.arg.empty() && item.arg != "*") {
      item.arg = renaming(QualifierOf(CallArgument(expr)), item.arg);
    }
  }
  for (answer::ShapeCond& cond : renamed.conds) {
    if (cond.column.empty()) continue;
    // Conditions store their qualifier separately, so it is passed on directly and then cleared,
    // as the new name replaces both parts. cond.text is not rewritten, and that is what ColumnRefs
    // reads for conditions.
    cond.column = renaming(cond.qual, cond.column);
    cond.qual.clear();
  }
  // GROUP BY names come without a qualifier, so a renaming must be able to handle "" as its first
  // argument.
  for (std::string& name : renamed.group_by) name = renaming("", name);
  return renamed;
}

// Repeats are kept: a column both selected and grouped by appears once for each place.
std::vector<ColumnRef> ColumnRefs(const answer::SqlShape& shape) {
  std::vector<ColumnRef> refs;
  for (const answer::ShapeItem& item : shape.items) RefsOf(item.expr, refs);
  for (const answer::ShapeCond& cond : shape.conds) RefsOf(cond.text, refs);
  for (const std::string& name : shape.group_by) refs.push_back({"", name});
  return refs;
}

std::string NextDay(std::string_view text) {
  const std::optional<absl::CivilDay> day = answer::ParseDay(text);
  // Civil-day arithmetic carries over month and year ends, so "2024-02-28" gives "2024-02-29" and
  // "2024-12-31" gives "2025-01-01".
  return day ? answer::FormatDay(*day + 1) : std::string(text);
}

std::string PeriodPhrase(const answer::Calendar& calendar, const answer::Period& period) {
  std::vector<std::string> tries = {period.label};
  // A label may end in a bracketed part that the calendar cannot read, so the text before " (" is
  // tried second.
  if (const size_t cut = period.label.find(" ("); cut != std::string::npos) {
    tries.push_back(period.label.substr(0, cut));
  }
  for (const std::string& phrase : tries) {
    const std::optional<answer::Period> read = answer::Resolve(calendar, phrase);
    // Reading back is not enough; both dates must match, or the phrase would stand for another
    // period. The label returned at the end may be one that does not resolve.
    if (read && read->start == period.start && read->end == period.end) return phrase;
  }
  return period.label;
}

std::string KeyOf(const answer::VTable& table) {
  static constexpr std::string_view kGrain = "one row per ";
  if (table.grain.starts_with(kGrain)) {
    const std::string rest = table.grain.substr(kGrain.size());
    // A comma or semicolon means the grain says more than a single column, so the table name is
    // used instead. The same happens when the grain names a column the table lacks.
    if (rest.find_first_of(",;") == std::string::npos) {
      if (const answer::VColumn* column = table.Column(rest)) return column->name;
    }
  }
  const std::string name = answer::Lower(table.name);
  std::vector<std::string> stems;
  // Both plural endings are tried because the spelling does not tell which applies. "branches"
  // gives "branche", "branch" and "branches", so branch_id is found through the second stem. Each
  // stem is tried with all three endings before the next stem.
  if (name.ends_with("s")) stems.push_back(name.substr(0, name.size() - 1));
  if (name.ends_with("es")) stems.push_back(name.substr(0, name.size() - 2));
  stems.push_back(name);
  for (const std::string& stem : stems) {
    for (std::string_view ending : {"_id", "_no", "_code"}) {
      if (const answer::VColumn* column = table.Column(stem + std::string(ending))) {
        return column->name;
      }
    }
  }
  return "";
}

std::string MeasureName(const std::vector<answer::ShapeItem>& items, size_t index,
                        std::string_view fallback) {
  // The alias loses its currency word before it is turned into words, so the unit does not become
  // part of the measure's name.
  if (index >= items.size() || items[index].alias.empty()) return std::string(fallback);
  return UpperFirst(answer::Words(WithoutCurrency(items[index].alias)));
}

std::vector<std::string> SynonymsFrom(const answer::Vocab& vocab, const answer::Calendar& calendar,
                                      std::string_view question, std::string_view name) {
  // Stems are compared rather than words, so another form of a word in the name can still match.
  std::set<std::string> stems;
  for (absl::string_view word : absl::StrSplit(answer::Lower(name), ' ', absl::SkipEmpty())) {
    stems.insert(answer::Stem(ToStd(word)));
  }
  std::vector<std::string> found;
  for (const std::string& left : answer::Parse(vocab, question, calendar).leftover) {
    const std::string word = answer::Lower(left);
    // Only a word equal to the whole name is left out: for "Net sales" the word "sales" stays,
    // while for "Revenue" the word "revenue" would add nothing.
    if (stems.contains(answer::Stem(word)) && !absl::EqualsIgnoreCase(word, ToAbsl(name))) {
      found.push_back(word);
    }
  }
  return answer::SortedSet(std::move(found));
}

std::string JoinValues(const std::vector<nlohmann::json>& values) {
  std::vector<std::string> texts;
  for (const nlohmann::json& value : values) {
    // Strings are taken out directly, because dumping them as JSON would add quotes.
    texts.push_back(value.is_string() ? value.get<std::string>() : answer::CellText(value));
  }
  return absl::StrJoin(texts, ", ");
}

}  // namespace ks::learn

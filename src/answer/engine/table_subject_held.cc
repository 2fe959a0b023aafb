#include "answer/engine/table_subject_held.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_split.h>

#include <optional>
#include <vector>

#include "access/visibility.h"
#include "answer/ascii.h"
#include "answer/engine/result_count.h"
#include "answer/engine/unsampled_values.h"
#include "answer/sql_dialect.h"
#include "base/errors.h"
#include "errcodes/error.h"

namespace ks::answer {
namespace {

// The figures LookUpValuesSql gives for each phrase, and the place of the count of rows whose
// cell holds the phrase anywhere.
constexpr size_t kFiguresPerPhrase = 5;
constexpr size_t kHoldsAnywhere = 1;
// Words shorter than this are part of many cells ("al", "de") and are not asked alone.
constexpr size_t kShortestWordAsked = 3;

// The name as typed, its possessive ending off, and each of its words long enough to ask.
std::vector<std::string> PhrasesOfName(std::string_view name) {
  std::vector<std::string> phrases;
  std::string whole = Lower(name);
  for (std::string_view possessive : {"'s", "\u2019s", "'"}) {
    if (whole.ends_with(possessive)) {
      whole.resize(whole.size() - possessive.size());
      break;
    }
  }
  phrases.push_back(whole);
  const std::vector<std::string> words = absl::StrSplit(whole, ' ', absl::SkipEmpty());
  if (words.size() > 1) {
    for (const std::string& word : words) {
      if (word.size() >= kShortestWordAsked) phrases.push_back(word);
    }
  }
  return phrases;
}

// True when the column's cells hold one of `phrases` anywhere; nullopt when the source does not
// answer in time.
std::optional<bool> ColumnHolds(const Context& ctx, const plugin::Source& source,
                                const SqlDialect& dialect, const VTable& table,
                                const VColumn& column, const std::vector<std::string>& phrases) {
  plugin::Result result;
  try {
    result = source.Query(ctx.WithTimeout(kLookUpTimeout),
                          LookUpValuesSql(dialect, table, column.name, phrases), {.max_rows = 1});
  } catch (const Error&) {  // the source's coded refusal: the name stays unsure
    ctx.Check();
    return std::nullopt;
  } catch (const KindError&) {  // the driver's failure: the name stays unsure
    ctx.Check();
    return std::nullopt;
  }
  if (result.rows.size() != 1 || result.rows.front().size() != kFiguresPerPhrase * phrases.size()) {
    return std::nullopt;
  }
  for (size_t index = 0; index < phrases.size(); ++index) {
    if (CountOf(result.rows.front()[index * kFiguresPerPhrase + kHoldsAnywhere]) != 0) return true;
  }
  return false;
}

}  // namespace

std::string TableSubjectHeld(const Context& ctx, const plugin::Source& source, const Vocab& vocab,
                             const store::User* user, const Parsed& parsed) {
  if (!parsed.complete || parsed.table_subject.empty()) return "";
  const std::string unsure =
      absl::StrCat("“", parsed.table_subject, "” could not be made sure of as the table's subject");
  const VTable* table = vocab.Table(parsed.choices.table);
  if (table == nullptr || !table->view_sql.empty() || table->kind == "saved_view") return unsure;
  std::optional<SqlDialect> dialect;
  try {
    dialect =
        SqlDialect::For(vocab.dialect.engine, vocab.dialect.quote_left, vocab.dialect.quote_right);
  } catch (const InvalidArgument&) {
    return unsure;  // an engine no SQL is written for is not asked
  }
  const bool sees_personal = access::SeesPersonal(user);
  const std::vector<std::string> phrases = PhrasesOfName(parsed.table_subject);
  std::vector<const VColumn*> asked;
  for (const VColumn& column : table->Columns()) {
    if (column.kind != "text" || column.hidden) continue;
    if (column.personal && !sees_personal) return unsure;
    asked.push_back(&column);
  }
  // Every text cell is read once a phrase: only within the budget of a look-up, and only where
  // the rows are known.
  if (table->rows <= 0 || asked.empty() ||
      table->rows > kMaxLookUpCells / static_cast<int64_t>(asked.size())) {
    return asked.empty() ? "" : unsure;
  }
  for (const VColumn* column : asked) {
    const std::optional<bool> holds = ColumnHolds(ctx, source, *dialect, *table, *column, phrases);
    if (!holds) return unsure;
    if (*holds) {
      return absl::StrCat("“", parsed.table_subject, "” is in cells of ", column->name,
                          ", so it may pick rows rather than name the table's subject");
    }
  }
  return "";
}

}  // namespace ks::answer

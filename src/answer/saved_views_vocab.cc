/*
 * Turns stored views into vocabulary tables, and checks or composes the SQL around them. Both
 * table makers start from the same shells and settle a column's personal mark before Finish
 * decides whether it may carry samples. CleanViewSql refuses text that cannot stand as a subquery,
 * because ProbeSql and DistinctSql later place a view's SQL inside parentheses as it is.
 */
#include "answer/saved_views_vocab.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <unordered_map>
#include <utility>

#include "answer/ascii.h"
#include "answer/expert_sql.h"
#include "answer/sql_dialect.h"
#include "answer/sql_scan.h"
#include "base/errors.h"
#include "base/text.h"
#include "live/answerkit/masking.h"

namespace ks::answer {
namespace {

constexpr size_t kMinViewNameChars = 3;
constexpr size_t kMaxViewNameChars = 60;
constexpr UChar32 kRightSingleQuote = 0x2019;

std::string_view Trim(std::string_view text) {
  return ToStd(absl::StripAsciiWhitespace(ToAbsl(text)));
}

// The column names that a personal mark of any table makes personal in a view.
std::set<std::string> PersonalNames(const std::set<std::string>& personal) {
  // The text after the last dot is the column, so "sales.orders.Email" gives "email". A key
  // without a dot names no column and adds nothing.
  std::set<std::string> names;
  for (const std::string& key : personal) {
    const size_t dot = key.rfind('.');
    if (dot != std::string::npos) names.insert(Lower(key.substr(dot + 1)));
  }
  return names;
}

VTable ViewTableShell(int64_t view_id, std::string_view label, std::string_view ref,
                      std::string_view sql, const std::vector<std::string>& synonyms) {
  // ProbeSql tells a view from a stored table by `view_sql` being filled, not by `kind`.
  VTable table;
  table.ref = table.name = std::string(ref);
  table.label = std::string(label);
  table.kind = "saved_view";
  table.rows = -1;
  table.view_sql = std::string(sql);
  table.view_id = view_id;
  table.synonyms = synonyms;
  return table;
}

VColumn ViewColumnShell(const store::ViewColumn& column) {
  return VColumn{.name = column.name, .db_type = column.db_type, .kind = column.kind};
}

// Overwrites the personal mark instead of adding to it, so it must run before the tests by name in
// AddSavedViews. An empty chat name is fine here, since Finish fills it in.
void TakeDictEntry(const DictEntry& entry, VColumn& column) {
  column.from_dict = true;
  column.chat = entry.chat_name;
  column.meaning = entry.meaning;
  column.synonyms = entry.synonyms;
  column.role = entry.role;
  column.is_main = entry.is_main;
  column.format = entry.format;
  column.currency = entry.currency;
  column.hidden = !entry.shown_in_chat;
  column.personal = entry.personal;
}

// Chat name and samples once the column's personal mark is settled.
void Finish(VColumn& column, const std::map<std::string, std::vector<std::string>>* samples) {
  if (column.chat.empty()) column.chat = Words(column.name);
  // The early return keeps samples off a personal column, so the mark must be final before this
  // call. Samples are then found by the exact column name, case included.
  if (column.personal || samples == nullptr) return;
  auto it = samples->find(column.name);
  if (it != samples->end()) column.samples = it->second;
}

bool NameChar(UChar32 c) {
  return u_isalpha(c) || u_isdigit(c) || c == ' ' || c == '&' || c == '\'' ||
         c == kRightSingleQuote || c == '(' || c == ')' || c == '-';
}

}  // namespace

void AddSavedViews(Vocab& vocab, const std::vector<store::SavedView>& views,
                   const std::vector<DictEntry>& dictionary,
                   const std::set<std::string>& personal) {
  const std::set<std::string> personal_names = PersonalNames(personal);
  std::unordered_map<std::string, const DictEntry*> entries;
  // With two entries for one column the first wins, as emplace leaves an existing key alone. The
  // map points into `dictionary` and copies no entry.
  for (const DictEntry& entry : dictionary) {
    entries.emplace(Lower(entry.table_ref) + "|" + Lower(entry.column), &entry);
  }
  for (const store::SavedView& view : views) {
    if (view.status != "published" || view.columns.empty()) continue;
    VTable table = ViewTableShell(view.id, view.name, view.ref, view.sql, view.synonyms);
    table.comment = view.description;
    table.attention = view.attention;
    for (const store::ViewColumn& stored : view.columns) {
      VColumn column = ViewColumnShell(stored);
      auto entry = entries.find(Lower(view.ref) + "|" + Lower(stored.name));
      if (entry != entries.end()) TakeDictEntry(*entry->second, column);
      // The marks are joined by "or": a dictionary entry that says "not personal" cannot lift a
      // mark that the column's name or the source gives.
      column.personal = column.personal || live::answerkit::LooksPersonal(column.name) ||
                        personal_names.contains(Lower(column.name));
      Finish(column, &view.samples);
      table.AddColumn(std::move(column));
    }
    vocab.AddView(std::move(table), Vocab::RefClash::kKeep);
  }
}

VTable NewViewTable(int64_t view_id, std::string_view label, std::string_view ref,
                    std::string_view sql,
                    const std::map<std::string, std::vector<std::string>>* samples,
                    const std::vector<store::ViewColumn>& columns,
                    const std::vector<std::string>& synonyms) {
  VTable table = ViewTableShell(view_id, label, ref, sql, synonyms);
  for (const store::ViewColumn& stored : columns) {
    VColumn column = ViewColumnShell(stored);
    // No dictionary or source marks are at hand here, so the name alone decides.
    column.personal = live::answerkit::LooksPersonal(column.name);
    Finish(column, samples);
    table.AddColumn(std::move(column));
  }
  return table;
}

// Length is counted in code points after trimming, so "é" is one character whatever its bytes. The
// caller's text stays untrimmed.
std::string CheckViewName(std::string_view name) {
  name = Trim(name);
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  const auto length = static_cast<int32_t>(name.size());
  std::vector<UChar32> chars;
  for (int32_t at = 0; at < length;) {
    // U8_NEXT moves `at` forward itself and sets `c` below zero for malformed UTF-8. That value is
    // kept, so the `c >= 0` tests below refuse the name.
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    chars.push_back(c);
  }
  bool ok = chars.size() >= kMinViewNameChars && chars.size() <= kMaxViewNameChars;
  for (size_t i = 0; ok && i < chars.size(); ++i) {
    const UChar32 c = chars[i];
    const bool alnum = c >= 0 && (u_isalpha(c) || u_isdigit(c));
    // The ends are stricter than the middle: "Orders (2024)" passes because a closing bracket may
    // come last, while "Orders -" and "(Orders)" fail.
    if (i == 0) {
      ok = alnum;
    } else if (i + 1 == chars.size()) {
      ok = alnum || c == ')';
    } else {
      ok = c >= 0 && NameChar(c);
    }
  }
  if (ok) return "";
  return "a view's name is 3 to 60 letters, digits and spaces (for example “Invoiced orders”)";
}

ViewSqlCheck CleanViewSql(std::string_view sql) {
  // Measured before trimming, so surrounding blanks count towards the limit.
  if (sql.size() > kMaxExpertSqlChars) {
    return {.problem =
                absl::StrFormat("a view's query is longer than %d characters", kMaxExpertSqlChars)};
  }
  // Trimming again after each semicolon clears spaced runs: "SELECT 1 ; ;" becomes "SELECT 1 ;"
  // and then "SELECT 1".
  sql = Trim(sql);
  while (!sql.empty() && sql.back() == ';') sql = Trim(sql.substr(0, sql.size() - 1));
  const std::vector<SqlTok> tokens = ScanSql(sql);
  if (tokens.empty()) return {.problem = "the view has no query"};
  const bool with = tokens[0].Is("WITH");
  if (!with && !tokens[0].Is("SELECT")) return {.problem = "a view is one SELECT query"};
  for (size_t i = 0; i < tokens.size(); ++i) {
    const SqlTok& tok = tokens[i];
    // Only the top level is held to these rules, so the ORDER BY in "ROW_NUMBER() OVER (ORDER BY
    // id)" passes.
    if (tok.depth != 0) continue;
    if (tok.kind == TokKind::kSymbol && tok.text == ";") {
      return {.problem = "a view is one query: nothing may follow a semicolon"};
    }
    if (tok.Is("ORDER") && i + 1 < tokens.size() && EqualFold(tokens[i + 1].text, "BY")) {
      return {.problem = "a view has no ORDER BY: leave it out (the answer sorts its own rows)"};
    }
    if (with && i > 0 && tok.Is("WITH")) {
      return {.problem = "a view may not hold a second WITH"};
    }
  }
  // Refused only after the loop, so that a query with WITH first hears of a semicolon, an ORDER BY
  // or a second WITH.
  if (with) {
    return {.problem =
                "write the view without WITH (use a subquery in FROM instead): SQL Server "
                "cannot read a WITH query inside another query"};
  }
  return {.sql = std::string(sql)};
}

std::string ProbeSql(const Vocab& vocab, std::string_view table_ref, std::string_view expression) {
  if (expression.size() > kMaxExpertSqlChars) {
    throw InvalidArgument(
        absl::StrFormat("an expression is at most %d characters", kMaxExpertSqlChars));
  }
  const VTable* table = vocab.Table(table_ref);
  if (table == nullptr) {
    throw NotFound(
        absl::StrFormat("there is no table %s in %s", Quote(table_ref), vocab.source_name));
  }
  std::string from;
  if (!table->view_sql.empty()) {
    // SQL Server and MySQL demand an alias for a subquery in FROM, and Oracle refuses AS before
    // one, hence the bare "v".
    from = "(" + table->view_sql + ") v";
  } else {
    const SqlDialect dialect =
        SqlDialect::For(vocab.dialect.engine, vocab.dialect.quote_left, vocab.dialect.quote_right);
    from = dialect.TableName(table->schema, table->name);
  }
  // The expression goes in as written, so it must already be in the source's own dialect.
  return absl::StrCat("SELECT ", ToAbsl(expression), " AS value FROM ", from);
}

std::string DistinctSql(const Vocab& vocab, std::string_view view_sql, std::string_view column) {
  if (view_sql.size() > kMaxExpertSqlChars) {
    throw InvalidArgument(
        absl::StrFormat("a view's query is longer than %d characters", kMaxExpertSqlChars));
  }
  const SqlDialect dialect =
      SqlDialect::For(vocab.dialect.engine, vocab.dialect.quote_left, vocab.dialect.quote_right);
  // Only the column is quoted. The view's SQL must come without a closing semicolon, as
  // CleanViewSql leaves it, or the parentheses would not parse.
  return absl::StrCat("SELECT DISTINCT ", dialect.Ident(column), " FROM (", ToAbsl(view_sql),
                      ") v");
}

}  // namespace ks::answer

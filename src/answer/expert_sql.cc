/*
 * Reads one SELECT statement into a SqlShape that tells its columns, tables, conditions, grouping,
 * sort direction and row limit. ReadSql scans the text into tokens that carry their parenthesis
 * depth, NoteClauses finds where the top-level clauses begin, and a reader for each clause works
 * on a span of those tokens. The spans and offsets refer to the token vector and the trimmed text
 * held by ReadSql, so both must outlive the reading. The select list has to be read before GROUP
 * BY, whose numbers point into it. Forms the readers do not know are kept as text or flagged, not
 * thrown as errors.
 */
#include "answer/expert_sql.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>

#include <array>
#include <limits>

#include "answer/ascii.h"
#include "answer/calendar.h"

namespace ks::answer {
namespace {

using Run = std::span<const SqlTok>;
// Marks a clause that is absent, and in ReadOperator a condition that is no IN. As the largest
// size_t it cannot collide with a real token index.
constexpr size_t kNone = std::numeric_limits<size_t>::max();

// The clause keywords whose first top-level place the reader notes.
enum Clause : size_t { kFrom, kWhere, kGroup, kHaving, kOrder, kLimit, kFetch, kOffset, kCount };
using Places = std::array<size_t, kCount>;

// The result is a view into the argument, so it lives only as long as that text does.
std::string_view Trim(std::string_view text) {
  return ToStd(absl::StripAsciiWhitespace(ToAbsl(text)));
}

bool IsSymbol(const SqlTok& tok, std::string_view symbol) {
  return tok.kind == TokKind::kSymbol && tok.text == symbol;
}

// A quoted token is a name whatever it spells, while a bare word must not be a stop word. This
// keeps the END of a CASE from being taken for an alias.
bool IsNameToken(const SqlTok& tok) {
  return tok.kind == TokKind::kQuoted || (tok.kind == TokKind::kWord && !IsClauseStopWord(tok));
}

// The statement's characters from the run's first token to its last, trimmed.
std::string TextOf(std::string_view sql, Run run) {
  if (run.empty()) return "";
  // The offsets count from the start of the text that was scanned, so sql must be that same
  // trimmed text. Spacing between the tokens is kept as written.
  return std::string(Trim(sql.substr(run.front().pos, run.back().end - run.front().pos)));
}

// The number token read as a whole number; 0 when it is not one.
int64_t WholeNumber(const SqlTok& tok) {
  int64_t n = 0;
  return absl::SimpleAtoi(ToAbsl(tok.text), &n) ? n : 0;
}

// Pieces of `run` cut at the commas standing at the depth of its first token.
std::vector<Run> SplitCommas(Run run) {
  // Commas inside a call sit deeper and do not cut: "a, COALESCE(b, 0)" makes two pieces. A
  // trailing comma leaves an empty last piece, which callers must be able to take.
  std::vector<Run> pieces;
  if (run.empty()) return pieces;
  const int depth = run.front().depth;
  size_t start = 0;
  for (size_t i = 0; i < run.size(); ++i) {
    if (run[i].depth == depth && IsSymbol(run[i], ",")) {
      pieces.push_back(run.subspan(start, i - start));
      start = i + 1;
    }
  }
  pieces.push_back(run.subspan(start));
  return pieces;
}

std::optional<std::string> DayOfFirstTen(std::string_view text) {
  // Drops a time of day: "2024-03-05 10:30:00" gives "2024-03-05". A shorter text, or one whose
  // first ten characters are no day, gives nothing.
  if (text.size() < 10) return std::nullopt;
  std::string_view day = text.substr(0, 10);
  if (!ParseDay(day)) return std::nullopt;
  return std::string(day);
}

Places NoteClauses(Run tokens, bool& union_seen) {
  Places places;
  places.fill(kNone);
  auto note = [&](Clause clause, size_t at) {
    // The first place wins, so a repeated keyword does not move a clause.
    if (places[clause] == kNone) places[clause] = at;
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    const SqlTok& tok = tokens[i];
    // Only depth 0 counts; otherwise the FROM in EXTRACT(YEAR FROM d), or one in a subquery, would
    // be taken for the statement's own.
    if (tok.depth != 0 || tok.kind != TokKind::kWord) continue;
    const bool by_follows = i + 1 < tokens.size() && tokens[i + 1].Is("BY");
    if (tok.Is("FROM")) note(kFrom, i);
    if (tok.Is("WHERE")) note(kWhere, i);
    if (tok.Is("HAVING")) note(kHaving, i);
    if (tok.Is("LIMIT")) note(kLimit, i);
    if (tok.Is("FETCH")) note(kFetch, i);
    if (tok.Is("OFFSET")) note(kOffset, i);
    if (tok.Is("GROUP") && by_follows) note(kGroup, i);
    if (tok.Is("ORDER") && by_follows) note(kOrder, i);
    if (tok.Is("UNION") || tok.Is("INTERSECT") || tok.Is("EXCEPT") || tok.Is("MINUS")) {
      union_seen = true;
    }
  }
  return places;
}

// Where the clause whose body starts at `body` ends: the nearest later noted clause keyword.
size_t ClauseEnd(const Places& places, size_t body, size_t size) {
  // In "SELECT a FROM t WHERE x = 1" FROM is token 2 and WHERE token 4, so the FROM body starts at
  // 3 and ends at 4. Taking the nearest keyword means the clauses need not come in the order of
  // this list.
  size_t end = size;
  for (Clause clause : {kWhere, kGroup, kHaving, kOrder, kLimit, kFetch, kOffset}) {
    if (places[clause] != kNone && places[clause] >= body && places[clause] < end) {
      end = places[clause];
    }
  }
  return end;
}

// The tokens of the clause whose body starts at `body`, up to its end.
Run ClauseBody(Run tokens, const Places& places, size_t body) {
  // A statement that stops right at a keyword puts the body past the last token, where subspan
  // would be undefined.
  if (body >= tokens.size()) return {};
  return tokens.subspan(body, ClauseEnd(places, body, tokens.size()) - body);
}

void ReadAggregate(Run run, ShapeItem& item) {
  // This tests only the outer form, which "SUM(a) / SUM(b)" also passes. Its inside then reads "a
  // ) / SUM ( b", which is no column, so the item still ends as complex.
  const bool one_call = run.size() >= 4 && IsAggregateWord(run[0]) && IsSymbol(run[1], "(") &&
                        IsSymbol(run.back(), ")") && run.back().depth == run[0].depth;
  if (!one_call) {
    item.complex = true;
    return;
  }
  const std::string function = Lower(run[0].text);
  // Leaves out the function name and both parentheses: SUM(t.x) has six tokens, and the three of
  // "t.x" remain.
  const Run inside = run.subspan(2, run.size() - 3);
  // DISTINCT is read for COUNT of a single column only. COUNT(DISTINCT a, b) and SUM(DISTINCT a)
  // fall through to complex.
  if (function == "count" && !inside.empty() && inside[0].Is("DISTINCT")) {
    if (std::optional<QualifiedName> column = QualifiedColumn(inside.subspan(1))) {
      item.agg = "count_distinct";
      item.arg = column->name;
      return;
    }
  } else if (function == "count" && run.size() == 4 && IsSymbol(run[2], "*")) {
    item.agg = "count";
    item.arg = "*";
    return;
  } else if (std::optional<QualifiedName> column = QualifiedColumn(inside)) {
    item.agg = function;
    item.arg = column->name;
    return;
  }
  item.complex = true;
}

ShapeItem ReadItem(std::string_view sql, Run run) {
  ShapeItem item;
  if (run.size() >= 3 && run[run.size() - 2].Is("AS")) {
    item.alias = Unquoted(run.back());
    run = run.first(run.size() - 2);
  } else if (run.size() >= 2 && IsNameToken(run.back())) {
    // Without AS, the last name is an alias only if the token before it can end an expression. In
    // "SUM(x) total" that is ")", so total is the alias; in "t.total" it is a dot, so total stays
    // part of the column.
    const SqlTok& before = run[run.size() - 2];
    if (before.kind == TokKind::kWord || before.kind == TokKind::kQuoted ||
        before.kind == TokKind::kNumber || IsSymbol(before, ")")) {
      item.alias = Unquoted(run.back());
      run = run.first(run.size() - 1);
    }
  }
  item.expr = TextOf(sql, run);
  if (std::optional<QualifiedName> column = QualifiedColumn(run)) {
    item.column = column->name;
    return item;
  }
  bool calls_aggregate = false;
  for (size_t i = 0; i + 1 < run.size(); ++i) {
    // The parenthesis is required so that a column merely called count is not taken for a call.
    calls_aggregate = calls_aggregate || (IsAggregateWord(run[i]) && IsSymbol(run[i + 1], "("));
  }
  if (calls_aggregate) ReadAggregate(run, item);
  return item;
}

bool EndsTableAlias(const SqlTok& tok) {
  // These words can follow a table that has no alias; without the check "orders JOIN customers"
  // would give orders the alias JOIN and lose the second table.
  for (std::string_view word : {"ON", "USING", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER",
                                "CROSS", "NATURAL", "WHERE", "GROUP", "ORDER"}) {
    if (tok.Is(word)) return true;
  }
  return false;
}

void ReadFrom(Run run, SqlShape& shape) {
  if (run.empty()) return;
  // Whatever is inside parentheses is dropped, but the parentheses themselves carry the outer
  // depth and stay, which is how a derived table is noticed below.
  std::vector<SqlTok> level;  // the tokens at the clause's own depth
  for (const SqlTok& tok : run) {
    if (tok.depth == run.front().depth) level.push_back(tok);
  }
  // True at the start and after a comma or JOIN. It is false once a table is read, so the columns
  // of an ON condition are not taken for tables.
  bool may_start = true;
  for (size_t i = 0; i < level.size(); ++i) {
    const SqlTok& tok = level[i];
    if (IsSymbol(tok, "(")) {
      if (may_start) shape.derived = true;
      may_start = false;
      continue;
    }
    if (IsSymbol(tok, ",") || tok.Is("JOIN")) {
      may_start = true;
      continue;
    }
    if (!may_start || !IsNameToken(tok) || tok.Is("LATERAL")) continue;
    ShapeTable table{.name = Unquoted(tok)};
    // Joins a dotted name into one: "sales.orders o" gives the name "sales.orders", and the alias
    // o is read after it.
    while (i + 2 < level.size() && IsSymbol(level[i + 1], ".") &&
           (level[i + 2].kind == TokKind::kWord || level[i + 2].kind == TokKind::kQuoted)) {
      table.name += "." + Unquoted(level[i + 2]);
      i += 2;
    }
    if (i + 1 < level.size() && level[i + 1].Is("AS")) ++i;
    if (i + 1 < level.size()) {
      const SqlTok& next = level[i + 1];
      if (next.kind == TokKind::kQuoted || (next.kind == TokKind::kWord && !EndsTableAlias(next))) {
        table.alias = Unquoted(next);
        ++i;
      }
    }
    shape.tables.push_back(std::move(table));
    may_start = false;
  }
}

std::vector<Run> SplitAnd(Run run) {
  std::vector<Run> pieces;
  if (run.empty()) return pieces;
  const int depth = run.front().depth;
  // The first AND after BETWEEN belongs to it, so "d BETWEEN 1 AND 5 AND x = 2" gives two pieces,
  // not three.
  bool in_between = false;
  size_t start = 0;
  for (size_t i = 0; i < run.size(); ++i) {
    if (run[i].depth != depth) continue;
    if (run[i].Is("BETWEEN")) {
      in_between = true;
    } else if (run[i].Is("AND")) {
      if (in_between) {
        in_between = false;
      } else {
        pieces.push_back(run.subspan(start, i - start));
        start = i + 1;
      }
    }
  }
  pieces.push_back(run.subspan(start));
  return pieces;
}

bool WrappedInParentheses(Run run) {
  if (run.size() < 2 || !IsSymbol(run.front(), "(") || !IsSymbol(run.back(), ")") ||
      run.front().depth != run.back().depth) {
    return false;
  }
  // Rules out "(a) AND (b)", whose first and last parentheses are not a pair: the ")" after a is
  // back at the outer depth.
  for (size_t i = 1; i + 1 < run.size(); ++i) {
    if (run[i].depth <= run.front().depth) return false;
  }
  return true;
}

bool AddLiteral(Run run, ShapeCond& cond) {
  std::optional<LiteralValue> literal = ReadLiteral(run);
  if (!literal) return false;
  cond.values.push_back(std::move(literal->value));
  cond.date = cond.date || literal->date;
  return true;
}

// The operator and values of the tokens after the column; false when they are no form read.
bool ReadOperator(Run rest, ShapeCond& cond) {
  // The run must not be empty; ReadCond makes sure of it by trying only lengths shorter than the
  // condition.
  const SqlTok& first = rest.front();
  for (std::string_view symbol : {"=", "<>", "!=", ">", ">=", "<", "<="}) {
    if (!IsSymbol(first, symbol)) continue;
    cond.op = symbol == "<>" ? "!=" : std::string(symbol);
    // Everything after the operator must be one literal, so "x = y" and "x = 1 + 2" are not read.
    return AddLiteral(rest.subspan(1), cond);
  }
  // Holds the index of IN itself, so 1 also tells that NOT came before it.
  const size_t in_at = first.Is("NOT") && rest.size() > 1 && rest[1].Is("IN") ? 1
                       : first.Is("IN")                                       ? 0
                                                                              : kNone;
  if (in_at != kNone) {
    const Run list = rest.subspan(in_at + 1);
    if (list.size() < 3 || !IsSymbol(list.front(), "(") || !IsSymbol(list.back(), ")")) {
      return false;
    }
    cond.op = in_at == 1 ? "not_in" : "in";
    for (Run part : SplitCommas(list.subspan(1, list.size() - 2))) {
      // A subquery or a column in the list fails here, and the whole condition stays unread.
      if (!AddLiteral(part, cond)) return false;
    }
    return true;
  }
  if (first.Is("BETWEEN")) {
    for (size_t i = 1; i < rest.size(); ++i) {
      if (!rest[i].Is("AND")) continue;
      cond.op = "between";
      return AddLiteral(rest.subspan(1, i - 1), cond) && AddLiteral(rest.subspan(i + 1), cond);
    }
    return false;
  }
  if (rest.size() == 2 && first.Is("IS") && rest[1].Is("NULL")) {
    cond.op = "is_null";
    return true;
  }
  if (rest.size() == 3 && first.Is("IS") && rest[1].Is("NOT") && rest[2].Is("NULL")) {
    cond.op = "not_null";
    return true;
  }
  return false;
}

ShapeCond ReadCond(std::string_view sql, Run run) {
  // The text is taken before the outer parentheses come off, so it shows the condition as written.
  ShapeCond cond{.text = TextOf(sql, run)};
  while (WrappedInParentheses(run)) run = run.subspan(1, run.size() - 2);
  // Tries the longest column first: a.b.c is five tokens, t.a three, a one. Starting with one
  // would take the t of "t.a = 1" for the column and leave a dot where the operator belongs.
  for (size_t length : {5, 3, 1}) {
    if (run.size() <= length) continue;
    std::optional<QualifiedName> column = QualifiedColumn(run.first(length));
    if (!column) continue;
    // Works on a copy because ReadOperator may set the operator and some values before it fails;
    // the caller then gets the condition with its text alone.
    ShapeCond read = cond;
    read.column = column->name;
    read.qual = column->qualifier;
    if (ReadOperator(run.subspan(length), read)) return read;
    return cond;
  }
  return cond;
}

void ReadGroupBy(Run run, SqlShape& shape) {
  if (run.empty()) return;
  for (Run piece : SplitCommas(run)) {
    if (std::optional<QualifiedName> column = QualifiedColumn(piece)) {
      shape.group_by.push_back(column->name);
      continue;
    }
    int64_t position = 0;
    const std::string text = piece.size() == 1 ? piece[0].text : "";
    // A number counts select items from 1. With "region, SUM(x)" selected, GROUP BY 1 means
    // region, while 2 points at an item that is no plain column and sets group_expr, as 0 or 3
    // would.
    if (!absl::SimpleAtoi(ToAbsl(text), &position) || position < 1 ||
        position > static_cast<int64_t>(shape.items.size()) ||
        shape.items[position - 1].column.empty()) {
      shape.group_expr = true;
      continue;
    }
    shape.group_by.push_back(shape.items[position - 1].column);
  }
}

void ReadOrderBy(Run run, SqlShape& shape) {
  if (run.empty()) return;
  const Run key = SplitCommas(run).front();
  if (key.empty()) return;
  // The second test finds DESC in "x DESC NULLS LAST", where it stands third from the end. Only
  // the first sort key is looked at, and one with no direction is ascending.
  const bool descending =
      key.back().Is("DESC") ||
      (key.size() >= 3 && key[key.size() - 3].Is("DESC") && key[key.size() - 2].Is("NULLS"));
  shape.top_asc = !descending;
}

// The select list after SELECT, with DISTINCT and TOP n taken off.
void ReadSelectList(std::string_view sql, Run tokens, size_t from, SqlShape& shape) {
  size_t start = 1;
  if (start < from && tokens[start].Is("DISTINCT")) {
    shape.distinct = true;
    ++start;
  }
  // A number must follow, so a column called top is still read as an item.
  if (start + 1 < tokens.size() && tokens[start].Is("TOP") &&
      tokens[start + 1].kind == TokKind::kNumber) {
    shape.top = WholeNumber(tokens[start + 1]);
    start += 2;
  }
  if (start >= from) return;
  for (Run piece : SplitCommas(tokens.subspan(start, from - start))) {
    shape.items.push_back(ReadItem(sql, piece));
  }
}

void ReadLimits(Run tokens, const Places& places, SqlShape& shape) {
  if (const size_t at = places[kLimit];
      at != kNone && at + 1 < tokens.size() && tokens[at + 1].kind == TokKind::kNumber) {
    shape.top = WholeNumber(tokens[at + 1]);
  }
  if (const size_t at = places[kFetch]; at != kNone) {
    // The number stands a word or so after FETCH, as in FETCH FIRST 10 ROWS ONLY. With none in
    // reach, the limit read earlier stays.
    for (size_t i = at + 1; i < tokens.size() && i <= at + 3; ++i) {
      if (tokens[i].kind == TokKind::kNumber) {
        shape.top = WholeNumber(tokens[i]);
        break;
      }
    }
  }
}

}  // namespace

bool IsClauseStopWord(const SqlTok& tok) {
  if (tok.kind != TokKind::kWord) return false;
  for (std::string_view word :
       {"FROM", "WHERE", "AND", "OR", "END", "ELSE", "THEN", "DESC", "ASC", "NULL", "AS"}) {
    if (tok.Is(word)) return true;
  }
  return false;
}

bool IsAggregateWord(const SqlTok& tok) {
  if (tok.kind != TokKind::kWord) return false;
  // A call to another function, such as STDDEV, is not seen as an aggregate, and its item keeps
  // just the expression and alias.
  for (std::string_view word : {"SUM", "COUNT", "AVG", "MIN", "MAX"}) {
    if (tok.Is(word)) return true;
  }
  return false;
}

std::string Unquoted(const SqlTok& tok) {
  if (tok.kind != TokKind::kQuoted || tok.text.size() < 2) return tok.text;
  // Takes off one character at each end; a doubled quote inside the name stays doubled.
  return tok.text.substr(1, tok.text.size() - 2);
}

std::optional<QualifiedName> QualifiedColumn(Run run) {
  if (run.size() != 1 && run.size() != 3 && run.size() != 5) return std::nullopt;
  for (size_t i = 0; i < run.size(); ++i) {
    const bool ok = i % 2 == 0 ? IsNameToken(run[i]) : IsSymbol(run[i], ".");
    if (!ok) return std::nullopt;
  }
  QualifiedName column{.name = Unquoted(run.back())};
  // The qualifier is the name right before the column: sales.orders.total gives total with orders,
  // and sales is dropped.
  if (run.size() > 1) column.qualifier = Unquoted(run[run.size() - 3]);
  return column;
}

std::optional<LiteralValue> ReadLiteral(Run run) {
  if (run.size() == 1 && run[0].kind == TokKind::kNumber) {
    int64_t whole = 0;
    double real = 0;
    // Whole numbers are tried first so that 10 stays an integer and only 2.5 becomes a real. A
    // negated number is read as a real in either case.
    if (absl::SimpleAtoi(ToAbsl(run[0].text), &whole)) return LiteralValue{.value = whole};
    if (absl::SimpleAtod(ToAbsl(run[0].text), &real)) return LiteralValue{.value = real};
    return std::nullopt;
  }
  if (run.size() == 2 && IsSymbol(run[0], "-") && run[1].kind == TokKind::kNumber) {
    double real = 0;
    if (!absl::SimpleAtod(ToAbsl(run[1].text), &real)) return std::nullopt;
    return LiteralValue{.value = -real};
  }
  if (run.size() == 1 && run[0].kind == TokKind::kString) {
    std::string value = run[0].Value();
    // A plain string that is a day is marked as a date but kept whole, unlike the typed forms
    // below, which are cut to their first ten characters.
    const bool date = ParseDay(value).has_value();
    return LiteralValue{.value = std::move(value), .date = date};
  }
  std::optional<std::string> day;
  if (run.size() == 2 && (run[0].Is("DATE") || run[0].Is("TIMESTAMP")) &&
      run[1].kind == TokKind::kString) {
    day = DayOfFirstTen(run[1].Value());
  } else if (run.size() == 6 && run[0].Is("CAST") && run[2].kind == TokKind::kString &&
             run[3].Is("AS") &&
             (run[4].Is("DATE") || run[4].Is("DATETIME") || run[4].Is("DATETIME2"))) {
    day = DayOfFirstTen(run[2].Value());
  } else if (run.size() >= 4 && run[0].Is("TO_DATE") && IsSymbol(run[1], "(") &&
             run[2].kind == TokKind::kString) {
    // The format argument is not looked at; the text counts only if its first ten characters
    // already read as a day.
    day = DayOfFirstTen(run[2].Value());
  }
  if (!day) return std::nullopt;
  return LiteralValue{.value = std::move(*day), .date = true};
}

SqlShape ReadSql(std::string_view sql) {
  SqlShape shape;
  if (sql.size() > kMaxExpertSqlChars) return shape;
  sql = Trim(sql);
  while (!sql.empty() && sql.back() == ';') sql = Trim(sql.substr(0, sql.size() - 1));
  const std::vector<SqlTok> scanned = ScanSql(sql);
  const Run tokens(scanned);
  if (tokens.empty() || !tokens[0].Is("SELECT")) {
    // A statement opening with WITH is flagged as derived and read no further.
    shape.derived = !tokens.empty() && tokens[0].Is("WITH");
    return shape;
  }
  const Places places = NoteClauses(tokens, shape.has_union);
  if (shape.has_union || places[kFrom] == kNone) return shape;

  const size_t from = places[kFrom];
  ReadSelectList(sql, tokens, from, shape);
  const Run from_clause = ClauseBody(tokens, places, from + 1);
  shape.from_text = TextOf(sql, from_clause);
  ReadFrom(from_clause, shape);
  shape.joins = shape.tables.size() > 1;

  if (const size_t at = places[kWhere]; at != kNone) {
    const Run where = ClauseBody(tokens, places, at + 1);
    for (const SqlTok& tok : where)
      shape.or_at_top = shape.or_at_top || (tok.depth == 0 && tok.Is("OR"));
    // An OR does not cut, so "a = 1 OR b = 2" stays one condition with only its text, and
    // or_at_top tells why.
    for (Run piece : SplitAnd(where)) shape.conds.push_back(ReadCond(sql, piece));
  }
  if (const size_t at = places[kGroup]; at != kNone) {
    // The body starts two tokens on, past both GROUP and BY.
    ReadGroupBy(ClauseBody(tokens, places, at + 2), shape);
  }
  shape.having = places[kHaving] != kNone;
  if (const size_t at = places[kOrder]; at != kNone) {
    ReadOrderBy(ClauseBody(tokens, places, at + 2), shape);
  }
  // Runs after the select list, so a LIMIT replaces a TOP, and a FETCH with a number replaces
  // both.
  ReadLimits(tokens, places, shape);
  // Says nothing of HAVING, a top-level OR or complex items; a caller that cannot handle those
  // must look at their own flags.
  shape.readable = !shape.items.empty() && !shape.tables.empty() && !shape.derived;
  return shape;
}

}  // namespace ks::answer

/*
 * Decides from a query's tokens how far each result column may be shown, then rewrites single
 * values to match. MaskModes lexes the query and asks whether it can reach personal data by name,
 * by star or by whole row; if so, it hides every column it cannot tie to a harmless source, with
 * SafeAliases clearing computed aliases. Its modes go to Apply, value by value, and partial
 * display goes through MaskValue. A false match in the reach tests only hides more, while a missed
 * one shows a value. LooksPersonal and VisibleSamples judge names alone, without a query.
 */
#include "live/answerkit/masking.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <initializer_list>
#include <variant>

#include "base/strings.h"
#include "base/text.h"
#include "live/answerkit/mask_lineage.h"
#include "live/answerkit/mask_text.h"
#include "live/guard/tokens.h"

namespace ks::live::answerkit {
namespace {

using mask_text::Lower;
using mask_text::Reader;
using mask_text::Tokens;
using mask_text::Words;

// Words that end a table name in a FROM list. Entries in these tables are upper case because
// Reader compares them with a token's upper-case form.
const Words kClauseWords = {
    "WHERE",   "GROUP",       "ORDER",     "HAVING", "LIMIT",   "OFFSET", "FETCH",     "JOIN",
    "INNER",   "LEFT",        "RIGHT",     "FULL",   "CROSS",   "OUTER",  "NATURAL",   "ON",
    "USING",   "UNION",       "INTERSECT", "EXCEPT", "MINUS",   "WINDOW", "QUALIFY",   "FOR",
    "LATERAL", "TABLESAMPLE", "WITH",      "PIVOT",  "UNPIVOT", "SAMPLE", "PARTITION", "APPLY",
    "AS",      "SELECT",      "FROM",      "AND",    "OR"};
// Words that cannot be a table's alias unless AS precedes them. The erased ones do count as
// aliases, so "FROM t PIVOT (...)" looks like an alias with a column list and makes
// ReachesWholeRows return true. Must stay below kClauseWords, which it copies during
// initialisation.
const Words kAliasStopWords = [] {
  Words words = kClauseWords;
  for (std::string_view word :
       {"MINUS", "QUALIFY", "PIVOT", "UNPIVOT", "SAMPLE", "PARTITION", "APPLY"}) {
    words.erase(word);
  }
  return words;
}();
// Words whose "(" opens no column list. In "city IN (SELECT name ...)" the IN follows a word and
// so passes as an alias itself; without this table "name" would be recorded as renamed.
const Words kNotColumnListWords = {"IN",  "OVER", "FILTER", "WITHIN", "VALUES",
                                   "ANY", "SOME", "ALL",    "EXISTS"};
const Words kCountFunctions = {"COUNT", "COUNT_BIG"};
const Words kXmlRowFunctions = {"XMLQUERY",   "XMLTABLE",    "XMLEXISTS",    "EXTRACTVALUE",
                                "EXISTSNODE", "CURSOR",      "XMLTRANSFORM", "XMLTYPE",
                                "XMLPARSE",   "XMLSEQUENCE", "TRANSFORM"};
// Before a "*" these words mean "all columns" and not a left operand, as in "SELECT DISTINCT *".
const Words kSelectModifiers = {"SELECT",
                                "DISTINCT",
                                "ALL",
                                "PERCENT",
                                "TIES",
                                "STRAIGHT_JOIN",
                                "SQL_NO_CACHE",
                                "SQL_CACHE",
                                "HIGH_PRIORITY",
                                "SQL_CALC_FOUND_ROWS",
                                "SQL_SMALL_RESULT",
                                "SQL_BIG_RESULT",
                                "SQL_BUFFER_RESULT",
                                "DISTINCTROW",
                                "UNIQUE"};
const Words kAfterStarWords = {"FROM",  "EXCLUDE", "EXCEPT",    "REPLACE", "RENAME",
                               "INTO",  "UNION",   "INTERSECT", "MINUS",   "WHERE",
                               "ORDER", "GROUP",   "LIMIT"};
// Matched anywhere inside a name that LooksPersonal has put in lower case with underscores, so
// entries need that same form. "pan" alone is not here, since it would also match "company"; it is
// tested as a whole word instead.
constexpr std::string_view kPersonalFragments[] = {
    "email",          "phone",        "mobile",     "aadhaar",  "aadhar", "pan_no",
    "pan_number",     "passport",     "ssn",        "password", "passwd", "dob",
    "birth",          "salary",       "address",    "fax",      "gstin",  "contact_name",
    "contact_person", "bank_account", "card_number"};

// Keeps only the part after the last dot, so "sales.customers.email" gives "email" and
// "result.total" gives "total". With the table dropped, one personal "email" makes that name
// personal in every table. Keys without a dot are skipped.
std::set<std::string> PersonalNames(const std::set<std::string>& personal) {
  std::set<std::string> names;
  for (const std::string& key : personal) {
    const size_t dot = key.rfind('.');
    if (dot != std::string::npos) names.insert(Lower(std::string_view(key).substr(dot + 1)));
  }
  return names;
}

// Takes the part before the column from keys of three or more parts: "sales.customers.email" gives
// "customers". A "result.email" key has two parts and names no table.
std::set<std::string> PersonalTables(const std::set<std::string>& personal) {
  std::set<std::string> tables;
  for (const std::string& key : personal) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t dot = key.find('.'); dot != std::string::npos; dot = key.find('.', start)) {
      parts.push_back(std::string_view(key).substr(start, dot - start));
      start = dot + 1;
    }
    parts.push_back(std::string_view(key).substr(start));
    if (parts.size() >= 3) tables.insert(Lower(parts[parts.size() - 2]));
  }
  return tables;
}

// Looks at every depth. A set operation pairs columns by position, so "SELECT name FROM a UNION
// SELECT email FROM b" returns emails under "name", and names can no longer be trusted to tell the
// source.
bool HasSetOperation(const Reader& r) {
  for (size_t i = 0; i < r.size(); ++i) {
    if (r.WordIn(i, {"UNION", "INTERSECT", "EXCEPT", "MINUS"})) return true;
  }
  return false;
}

// WITH counts in any role, "WITH TIES" included; the cost is only that a column is hidden where it
// might have been partly shown.
bool HasSubquery(const Reader& r) {
  for (size_t i = 0; i < r.size(); ++i) {
    if ((r.Word(i, "SELECT") && r[i].depth > 0) || r.Word(i, "WITH") || r.Word(i, "VALUES")) {
      return true;
    }
  }
  return false;
}

// Names given by string values, "name = expression" in a select list and column lists: names
// whose values cannot be traced to one expression.
std::set<std::string> RenamedNames(const Reader& r, const std::set<std::string>& positioned) {
  std::set<std::string> aliases;
  // 2. String values, "name = expression" in a select list, and table-function column lists.
  static const Words kSelectListStops = {"ON",   "SET",   "FROM",  "WHEN",  "THEN",  "ELSE",
                                         "CASE", "GROUP", "ORDER", "WHERE", "HAVING"};
  for (size_t i = 0; i < r.size(); ++i) {
    // Some engines accept a string as an alias, as in "SELECT email 'city'". Every string in the
    // query is taken, even one in a WHERE clause, so a mere comparison with 'city' also stops a
    // city column from counting as harmless.
    if (r[i].string) {
      aliases.insert(Lower(ToStd(absl::StripAsciiWhitespace(guard::StringValue(r[i])))));
    }
    // Catches "SELECT total = SUM(x)". Walking back to SELECT without meeting a stop word keeps
    // out "SET a = 1, b = 2" and comparisons in later clauses.
    if (r.Name(i) && r.Punct(i + 1, "=") && i > 0 &&
        (r.Punct(i - 1, ",") || r.Word(i - 1, "SELECT") || r.Word(i - 1, "DISTINCT")) &&
        r.ReachesBack(i, "SELECT", kSelectListStops)) {
      aliases.insert(r.LowerText(i));
    }
    // Records the first name of each item: "COLUMNS (a INT PATH '$.a', b TEXT)" gives a and b.
    if ((r.Word(i, "COLUMNS") || r.Word(i, "WITH")) && r.Punct(i + 1, "(")) {
      const size_t open = i + 1;
      const size_t close = r.Closing(open);
      bool item_start = true;
      for (size_t j = open + 1; j < close; ++j) {
        // Deeper tokens are skipped so that the comma in "NUMERIC(10, 2)" does not start a new
        // item.
        if (r[j].depth != r[open].depth + 1) continue;
        if (r.Punct(j, ",")) {
          item_start = true;
          continue;
        }
        if (item_start && r.Name(j)) aliases.insert(r.LowerText(j));
        item_start = false;
      }
    }
  }
  // 3. Column lists after a named thing followed by "(".
  for (size_t i = 1; i < r.size(); ++i) {
    // "name AS (" opens a WITH query, whose select list is no column list.
    if (!r.Name(i) || !r.Punct(i + 1, "(") || r.Word(i, "AS")) continue;
    const size_t close = r.Closing(i + 1);
    const bool not_list = r.WordIn(i, kNotColumnListWords);
    // A known alias followed by "(" renames columns: in "(SELECT ...) t(a, b)" the t follows ")",
    // so a and b are recorded. Names added earlier in this function count as known too.
    const bool renames =
        (positioned.contains(r.LowerText(i)) || aliases.contains(r.LowerText(i))) &&
        (r.Punct(i - 1, ")") || r.Word(i - 1, "AS") ||
         ((r[i - 1].word || r[i - 1].quoted) && !not_list));
    // A "*" may stand between a table and its alias, as in "customers * c(a, b)". A product such
    // as "price * ROUND(qty)" matches as well and merely adds qty.
    const bool after_star = r.Punct(i - 1, "*") && i >= 2 && r.Name(i - 2) && !not_list;
    // "WITH t(a, b) AS (" or "AS [NOT] MATERIALIZED (". The AS after the closing parenthesis tells
    // it from a plain function call.
    const bool cte_list =
        (r.Punct(i - 1, ",") || r.Word(i - 1, "WITH") || r.Word(i - 1, "RECURSIVE")) &&
        r.Word(close + 1, "AS") &&
        (r.Punct(close + 2, "(") || r.Word(close + 2, "MATERIALIZED") || r.Word(close + 2, "NOT"));
    if (!renames && !after_star && !cte_list) continue;
    for (size_t j = i + 2; j < close; ++j) {
      if (r.Name(j)) aliases.insert(r.LowerText(j));
    }
  }
  return aliases;
}

// Names in an alias position.
std::set<std::string> PositionedAliases(const Reader& r) {
  std::set<std::string> aliases;
  // Starts at 1 because an alias needs a token before it. The test is broad: table aliases, and
  // even the FROM in "SELECT city FROM", are collected, which can only take names off the harmless
  // list.
  for (size_t i = 1; i < r.size(); ++i) {
    if (r.Name(i) && r.OutputAlias(i)) aliases.insert(r.LowerText(i));
  }
  return aliases;
}

std::set<std::string> AliasNames(const Reader& r) {
  std::set<std::string> aliases = PositionedAliases(r);
  aliases.merge(RenamedNames(r, aliases));
  return aliases;
}

// Tells the FROM of "EXTRACT(YEAR FROM ts)" from one that lists tables. It walks back to the
// innermost parenthesis still open, skipping closed pairs, and checks the word before it: in
// "SUBSTRING(f(x) FROM 2)" the pair of f is passed over and SUBSTRING is found.
bool InsideFunctionFrom(const Reader& r, size_t from) {
  int depth = 0;
  for (size_t i = from; i-- > 0;) {
    if (r.Punct(i, ")")) ++depth;
    if (r.Punct(i, "(")) {
      if (depth == 0) {
        return i > 0 &&
               r.WordIn(i - 1, {"TRIM", "SUBSTR", "EXTRACT", "OVERLAY", "POSITION", "SUBSTRING"});
      }
      --depth;
    }
  }
  return false;
}

// True for a FROM with no select list ahead of it, a form that returns every column of its tables.
// "a IS DISTINCT FROM b" matches too, through DISTINCT.
bool StartsQuery(const Reader& r, size_t from) {
  return from == 0 || r.Punct(from - 1, "(") ||
         r.WordIn(from - 1, {"UNION", "INTERSECT", "EXCEPT", "MINUS", "ALL", "DISTINCT", "AS"});
}

// Tells "FROM (SELECT ...)" from a parenthesised join such as "FROM (a JOIN b ...)", whose first
// word is a table.
bool StartsSubquery(const Reader& r, size_t i) {
  return r.WordIn(i, {"SELECT", "WITH", "VALUES", "TABLE", "FROM", "SUMMARIZE", "PIVOT", "UNPIVOT",
                      "DESCRIBE"});
}

// True when the query may return columns it does not spell out, so that a search for personal
// names would miss them. The first pass collects table names and aliases with the positions where
// they are declared, and stops early on column renames; the second looks for row-valued constructs
// and for those names used as values.
bool ReachesWholeRows(const Reader& r) {
  static const Words kFromListStops = {"ON", "GROUP", "ORDER", "WHERE", "HAVING", "SELECT"};
  std::set<std::string> relations;
  // Token positions, not names: the second pass must skip the declaration of a name yet still see
  // its other uses.
  std::set<size_t> declared;
  std::set<size_t> join_closers;
  auto record = [&](size_t i) {
    relations.insert(r.LowerText(i));
    declared.insert(i);
  };
  // The alias after a table; true when a column list renames the table's columns.
  auto alias_at = [&](size_t i) {
    bool after_as = false;
    if (r.Word(i, "AS")) {
      after_as = true;
      ++i;
    }
    if (!r.In(i)) return false;
    // After AS even a clause word is taken as the name; without it, JOIN in "FROM a JOIN b" must
    // not become a's alias.
    if (r[i].quoted || (r[i].word && (after_as || !r.WordIn(i, kAliasStopWords)))) {
      record(i);
      return r.Punct(i + 1, "(");
    }
    return false;
  };
  for (size_t i = 0; i < r.size(); ++i) {
    // Handles the alias of a parenthesised join, "(a JOIN b ...) j(x, y)". The forward walk has
    // always stored the ")" before it gets there.
    if (join_closers.contains(i) && alias_at(i + 1)) return true;
    const bool from = r.Word(i, "FROM");
    const bool starts_list = (from && !InsideFunctionFrom(r, i)) || r.Word(i, "JOIN") ||
                             r.Word(i, "APPLY") ||
                             (r.Punct(i, ",") && r.ReachesBack(i, "FROM", kFromListStops));
    if (!starts_list) continue;
    if (from && StartsQuery(r, i)) return true;
    size_t at = i + 1;
    for (;;) {
      if (r.Word(at, "LATERAL") || r.Word(at, "ONLY")) {
        ++at;
        continue;
      }
      // A "(" before a plain word that begins no subquery holds a join: step inside to read its
      // first table, and remember the ")" for the alias that may follow.
      if (r.Punct(at, "(") && r.In(at + 1) && r[at + 1].word && !StartsSubquery(r, at + 1)) {
        join_closers.insert(r.Closing(at));
        ++at;
        continue;
      }
      break;
    }
    if (r.Punct(at, "(")) {
      // Only `at` jumps past the subquery, to its alias. The outer loop still walks through the
      // tokens inside, so the subquery's own FROM is read in turn.
      at = r.Closing(at) + 1;
    } else {
      // Every part of a dotted name is recorded: "sales.customers" adds both sales and customers,
      // and the token after the last part is left for alias_at.
      while (r.In(at) && (r[at].quoted || (r[at].word && !r.WordIn(at, kClauseWords)))) {
        record(at);
        if (r.Punct(at + 1, ".") && r.In(at + 2)) {
          at += 2;
        } else {
          ++at;
          break;
        }
      }
      if (r.Punct(at, "*")) ++at;
    }
    if (alias_at(at)) return true;
  }

  const std::set<std::string> aliases = AliasNames(r);
  for (size_t i = 0; i < r.size(); ++i) {
    if (r.WordIn(i, {"COLUMNS", "STRUCT_PACK", "ROW"}) && r.Punct(i + 1, "(")) return true;
    if (r.Word(i, "FOR") && (r.Word(i + 1, "JSON") || r.Word(i + 1, "XML"))) return true;
    if (r.WordIn(i, kXmlRowFunctions) && r.Punct(i + 1, "(")) return true;
    if (r[i].string) {
      const std::string lower = Lower(r[i].text);
      if (absl::StrContains(lower, "oradb:") || absl::StrContains(lower, "ora:view") ||
          absl::StrContains(lower, "fn:collection")) {
        return true;
      }
    }
    // A name written U&"..." may spell its letters as escapes, so its text would not match a
    // personal name.
    if (r[i].quoted && i >= 2 && r.Punct(i - 1, "&") && r.Word(i - 2, "U")) return true;
    // A nested "c.*", as in "COUNT(c.*)" or a subquery's select list, stands for a whole row.
    if (r.Punct(i, "*") && r[i].depth > 0 && i > 0 && r.Punct(i - 1, ".")) return true;
    if (r.Punct(i, "*") && i >= 2 && r.Punct(i - 1, "(") && r[i - 2].word &&
        !r.WordIn(i - 2, kCountFunctions)) {
      return true;
    }
    if (r.Punct(i, "#") && r.In(i + 1) && r[i + 1].number) return true;
    // A table's name or alias with no dot on either side can be the row itself: in "SELECT c FROM
    // customers c" the first c is undeclared and follows SELECT, so the value holds every column.
    // "c.city" names one column and does not match.
    if (r.Name(i) && !declared.contains(i) && relations.contains(r.LowerText(i)) &&
        !r.Punct(i + 1, ".") && !(i > 0 && r.Punct(i - 1, "."))) {
      if (i == 0) return true;
      const bool by_alias =
          (r.Word(i - 1, "BY") || r.Punct(i - 1, ",")) && aliases.contains(r.LowerText(i));
      if (!r.OutputAlias(i) && !by_alias) return true;
    }
  }
  return false;
}

// Tells multiplication from "all columns" by needing an operand on both sides: "price * 2" and "a
// * -1" are products, "SELECT * FROM" and "c.*, x" are not. A star at either end of the query
// never is.
bool Product(const Reader& r, size_t star) {
  if (star == 0 || star + 1 >= r.size()) return false;
  const size_t before = star - 1;
  const bool left = r[before].number || r[before].quoted || r[before].string ||
                    r.Punct(before, ")") || (r[before].word && !r.WordIn(before, kSelectModifiers));
  const size_t after = star + 1;
  if (r[after].number || r[after].quoted || r[after].string || r.Punct(after, "(") ||
      r.Punct(after, "-") || r.Punct(after, "+")) {
    return left;
  }
  if (r[after].word) return left && !r.WordIn(after, kAfterStarWords);
  return false;
}

// Any star that is neither a product nor COUNT(*) is paired with any mention of a personal table,
// without checking that the star covers that table.
bool StarOverPersonal(const Reader& r, const std::set<std::string>& personal_tables) {
  bool star = false;
  for (size_t i = 1; i < r.size() && !star; ++i) {
    const bool count_star = r.Punct(i - 1, "(") && i >= 2 && r.WordIn(i - 2, kCountFunctions);
    star = r.Punct(i, "*") && !Product(r, i) && !count_star;
  }
  if (!star) return false;
  for (size_t i = 0; i < r.size(); ++i) {
    if (r.Name(i) && personal_tables.contains(r.LowerText(i))) return true;
  }
  return false;
}

// True when an item of the first outermost SELECT is the column alone, perhaps qualified. `column`
// must be lower case. It does not rule out another item aliased to the same name, so the caller
// checks aliases as well.
bool BareInSelectList(const Reader& r, const std::string& column) {
  size_t select = 0;
  while (select < r.size() && !(r.Word(select, "SELECT") && r[select].depth == 0)) ++select;
  if (select == r.size()) return false;
  auto matches = [&](std::vector<size_t> item) {
    if (!item.empty() && (r.Word(item[0], "DISTINCT") || r.Word(item[0], "ALL"))) {
      item.erase(item.begin());
    }
    // A bare name is names joined by dots, so its token count is odd: "c.email" has three.
    // "UPPER(email)" has four and fails here; "email AS e" has three but fails below, as AS is no
    // dot.
    if (item.empty() || item.size() % 2 == 0) return false;
    if (!r.Name(item.back()) || r.LowerText(item.back()) != column) return false;
    for (size_t k = 0; k < item.size(); ++k) {
      if (k % 2 == 0 ? !r.Name(item[k]) : !r.Punct(item[k], ".")) return false;
    }
    return true;
  };
  std::vector<size_t> item;
  for (size_t i = select + 1; i < r.size(); ++i) {
    const bool top = r[i].depth == 0;
    if (top && (r.Punct(i, ",") || r.Word(i, "FROM"))) {
      if (matches(item)) return true;
      if (r.Word(i, "FROM")) return false;
      item.clear();
      continue;
    }
    item.push_back(i);
  }
  // Reached when no FROM follows, with the last item still untested.
  return matches(item);
}

}  // namespace

bool LooksPersonal(std::string_view column_name) {
  std::string name = Lower(column_name);
  std::replace(name.begin(), name.end(), ' ', '_');
  std::replace(name.begin(), name.end(), '-', '_');
  for (std::string_view fragment : kPersonalFragments) {
    if (absl::StrContains(name, ToAbsl(fragment))) return true;
  }
  // A word is a run of letters and digits of any script: "pan" beside "é" is not a word of its
  // own, while "pan" beside "–" is.
  std::string_view rest = name;
  while (!rest.empty()) {
    size_t word_bytes = 0;
    // Holds the byte length of the last character decoded, which after the inner loop is the one
    // that ended the word, so a multi-byte separator is removed whole.
    size_t size = 0;
    while (word_bytes < rest.size() &&
           u_isalnum(static_cast<UChar32>(DecodeRune(rest.substr(word_bytes), &size)))) {
      word_bytes += size;
    }
    if (rest.substr(0, word_bytes) == "pan") return true;
    // Past the word and the one character that ended it.
    rest.remove_prefix(word_bytes < rest.size() ? word_bytes + size : word_bytes);
  }
  return false;
}

std::vector<MaskMode> MaskModes(std::string_view sql, std::string_view engine,
                                const std::vector<std::string>& columns,
                                const std::set<std::string>& personal,
                                const std::vector<CatalogTable>* catalog, bool show_personal) {
  // Columns start as shown; each step below can only be overridden towards hiding for a personal
  // name.
  std::vector<MaskMode> modes(columns.size(), MaskMode::kNone);
  if (show_personal || personal.empty()) return modes;
  const std::set<std::string> names = PersonalNames(personal);
  std::vector<bool> marked(columns.size());
  // A result column with a personal name is marked whatever the query looks like, and stays
  // marked, since the later `safe` test also demands a name that is not personal.
  for (size_t c = 0; c < columns.size(); ++c) marked[c] = names.contains(Lower(columns[c]));

  const guard::TokensResult lexed = guard::Tokens(sql, engine);
  const Tokens* tokens = std::get_if<Tokens>(&lexed);
  const Tokens empty;
  const Reader r(tokens != nullptr ? *tokens : empty);
  bool touches = false;
  for (size_t i = 0; i < r.size() && !touches; ++i) {
    touches = r.Name(i) && names.contains(r.LowerText(i));
  }
  // A query that could not be lexed counts as touching personal data, which hides all its columns
  // below.
  touches = touches || tokens == nullptr || ReachesWholeRows(r) ||
            StarOverPersonal(r, PersonalTables(personal));
  const bool set_operation = tokens != nullptr && HasSetOperation(r);
  std::set<std::string> aliases;
  if (touches) {
    if (tokens == nullptr || set_operation) {
      std::fill(marked.begin(), marked.end(), true);
    } else {
      // Column names that are personal in no table: if "name" is personal in customers, the "name"
      // of products is left out too, because a result column does not say which table it came
      // from. With a null catalogue the set stays empty and only traced aliases can be shown.
      std::set<std::string> harmless;
      if (catalog != nullptr) {
        for (const CatalogTable& table : *catalog) {
          for (const std::string& column : table.columns) {
            const std::string lower = Lower(column);
            if (!personal.contains(table.schema + "." + table.name + "." + column) &&
                !names.contains(lower)) {
              harmless.insert(lower);
            }
          }
        }
      }
      aliases = PositionedAliases(r);
      // Kept apart from the positioned aliases until SafeAliases has run: an "expr AS n" alias may
      // still be traced to its expression, a renamed one may not. Both are merged afterwards for
      // the test below.
      const std::set<std::string> renamed = RenamedNames(r, aliases);
      const std::set<std::string> traced =
          SafeAliases(r, {.harmless = &harmless, .personal = &names, .renamed = &renamed});
      aliases.insert(renamed.begin(), renamed.end());
      for (size_t c = 0; c < columns.size(); ++c) {
        const std::string lower = Lower(columns[c]);
        // With email personal and city harmless, "SELECT city, email" shows city, but "SELECT
        // email AS city" hides it, because there city is an alias. "COUNT(email) AS n" is shown
        // through `traced`.
        const bool safe =
            !names.contains(lower) &&
            ((harmless.contains(lower) && !aliases.contains(lower)) || traced.contains(lower));
        marked[c] = !safe;
      }
    }
  }
  const bool plain = tokens != nullptr && !set_operation && !HasSubquery(r);
  if (plain && aliases.empty()) aliases = AliasNames(r);
  for (size_t c = 0; c < columns.size(); ++c) {
    if (!marked[c]) continue;
    const std::string lower = Lower(columns[c]);
    // "SELECT email FROM customers" is partly shown; "SELECT name AS email" is hidden, since the
    // name is an alias and no longer proves what the value is.
    const bool partial =
        plain && names.contains(lower) && !aliases.contains(lower) && BareInSelectList(r, lower);
    modes[c] = partial ? MaskMode::kPartial : MaskMode::kHidden;
  }
  return modes;
}

std::string MaskValue(const nlohmann::json& value) {
  // Strings are taken raw because dump() would add quotes, which would then be the first and last
  // characters shown.
  const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
  std::vector<std::string> characters;
  for (size_t at = 0; at < text.size();) {
    size_t size = 1;
    DecodeRune(std::string_view(text).substr(at), &size);
    // Splitting by code point keeps a multi-byte first or last character whole; cutting by bytes
    // could give invalid UTF-8.
    characters.push_back(text.substr(at, size));
    at += size;
  }
  constexpr size_t kShortest = 6;
  constexpr size_t kMostDots = 8;
  // Also keeps the unsigned `size() - 2` below from wrapping.
  if (characters.size() < kShortest) return std::string(kMask);
  std::string masked = characters.front();
  // One dot per hidden character up to eight: "abcdef" gives "a••••f", and texts of ten characters
  // or more all come out at the same length.
  for (size_t dot = 0; dot < std::min(characters.size() - 2, kMostDots); ++dot) masked += "•";
  return masked + characters.back();
}

// Null is tested first, so a missing value stays visible as missing even in a hidden column.
nlohmann::json Apply(MaskMode mode, const nlohmann::json& value) {
  if (value.is_null() || mode == MaskMode::kNone) return value;
  if (mode == MaskMode::kPartial) return MaskValue(value);
  return std::string(kMask);
}

std::map<std::string, std::vector<std::string>> VisibleSamples(
    const std::map<std::string, std::vector<std::string>>& samples,
    const std::set<std::string>& marked, bool show_personal) {
  if (show_personal) return samples;
  std::map<std::string, std::vector<std::string>> visible;
  for (const auto& [key, values] : samples) {
    if (marked.contains(key)) continue;
    const size_t dot = key.rfind('.');
    // Drops a key by its column name even when it is not in `marked`, which is compared exactly,
    // case included. A key without a dot is judged by `marked` alone.
    if (dot != std::string::npos && LooksPersonal(std::string_view(key).substr(dot + 1))) continue;
    visible.emplace(key, values);
  }
  return visible;
}

}  // namespace ks::live::answerkit

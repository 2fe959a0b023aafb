/*
 * Parses DuckDB type text into a tree by recursive descent, then walks such a tree to build SQL
 * that adds up the bytes a value's text takes. The parser hands a position along: a call returns
 * where it stopped and its caller resumes there, so truncated text ends the parse instead of
 * raising an error. In the SQL half an empty string means that the type costs no text, and
 * enclosing types leave that term out.
 */
#include "files/readers/parquet/duck_type.h"

#include <algorithm>
#include <array>

namespace ks::files::readers::parquet {
namespace {

std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

size_t SkipSpaces(std::string_view s, size_t i) {
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

// Compares the whole name, so it relies on ParseTypeAt having dropped the arguments:
// "DECIMAL(18,3)" matches only as "DECIMAL".
bool IsFixedWidth(std::string_view base) {
  static constexpr std::array<std::string_view, 27> kFixed = {
      "BOOLEAN",
      "TINYINT",
      "SMALLINT",
      "INTEGER",
      "BIGINT",
      "HUGEINT",
      "UTINYINT",
      "USMALLINT",
      "UINTEGER",
      "UBIGINT",
      "UHUGEINT",
      "FLOAT",
      "DOUBLE",
      "DECIMAL",
      "DATE",
      "TIME",
      "TIME WITH TIME ZONE",
      "TIMETZ",
      "TIME_NS",
      "TIMESTAMP",
      "TIMESTAMP WITH TIME ZONE",
      "TIMESTAMPTZ",
      "TIMESTAMP_S",
      "TIMESTAMP_MS",
      "TIMESTAMP_NS",
      "INTERVAL",
      "UUID",
  };
  return std::find(kFixed.begin(), kFixed.end(), base) != kFixed.end();
}

// Counts a control character as four bytes, any other byte as one, plus two for quotes. With s
// bytes of which k are control characters, 4s - 3(s - k) is s + 3k: five bytes with one control
// character give 20 - 12 + 2 = 10. NULL gives 0.
std::string NestedVarchar(const std::string& e) {
  return "COALESCE(strlen(" + e + ") * 4 - 3 * strlen(regexp_replace(" + e +
         ", '[\\x00-\\x1f\\x7f]', '', 'g')) + 2, 0)";
}

std::string Quoted(std::string_view name) {
  std::string out = "'";
  for (char c : name) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

}  // namespace

ParsedName ParseFieldName(std::string_view text, size_t start) {
  ParsedName out{"", start};
  if (start < text.size() && text[start] == '"') {
    size_t i = start + 1;
    while (i < text.size()) {
      if (text[i] == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          out.name += '"';
          i += 2;
          continue;
        }
        out.pos = i + 1;
        return out;
      }
      out.name += text[i++];
    }
    // An unclosed quote takes the rest of the text as the name.
    out.pos = text.size();
    return out;
  }
  size_t end = text.find(' ', start);
  if (end == std::string_view::npos) end = text.size();
  out.name = std::string(text.substr(start, end - start));
  out.pos = end;
  return out;
}

ParsedType ParseTypeAt(std::string_view text, size_t start) {
  size_t i = std::min(start, text.size());
  // Stopping at a comma or closing parenthesis lets a member's type end where its parent goes on;
  // spaces do not stop it, which keeps "TIMESTAMP WITH TIME ZONE" whole.
  const size_t stop = text.find_first_of("(),[", i);
  const size_t end = stop == std::string_view::npos ? text.size() : stop;
  DuckType t;
  t.base = Trim(text.substr(i, end - i));
  i = end;
  if (i < text.size() && text[i] == '(') {
    ++i;
    if (t.base == "STRUCT" || t.base == "UNION") {
      while (i < text.size() && text[i] != ')') {
        i = SkipSpaces(text, i);
        ParsedName name = ParseFieldName(text, i);
        i = SkipSpaces(text, name.pos);
        ParsedType member = ParseTypeAt(text, i);
        i = member.pos;
        t.fields.push_back(std::move(name.name));
        t.elems.push_back(std::move(member.type));
        if (i < text.size() && text[i] == ',') ++i;
      }
    } else if (t.base == "MAP") {
      // The key's own parentheses are consumed by the recursive call, so the comma met next is the
      // one between key and value.
      ParsedType key = ParseTypeAt(text, i);
      i = key.pos;
      if (i < text.size() && text[i] == ',') ++i;
      i = SkipSpaces(text, i);
      ParsedType value = ParseTypeAt(text, i);
      i = value.pos;
      t.elems.push_back(std::move(key.type));
      t.elems.push_back(std::move(value.type));
    } else {
      // Other arguments are skipped, not kept. The loop stops on the matching parenthesis, which
      // the shared step after the branches then passes.
      int level = 1;
      while (i < text.size()) {
        if (text[i] == '(') {
          ++level;
        } else if (text[i] == ')' && --level == 0) {
          break;
        }
        ++i;
      }
    }
    if (i < text.size() && text[i] == ')') ++i;
  }
  // Suffixes wrap from left to right, so the last one is outermost: "INTEGER[][3]" is an ARRAY of
  // LIST of INTEGER.
  while (i < text.size() && text[i] == '[') {
    const size_t close = text.find(']', i + 1);
    if (close == std::string_view::npos) break;
    DuckType wrapped;
    wrapped.base = close == i + 1 ? "LIST" : "ARRAY";
    wrapped.elems.push_back(std::move(t));
    t = std::move(wrapped);
    i = close + 1;
  }
  return {std::move(t), i};
}

std::string ParquetTextOf(const std::string& expr, const DuckType* type, bool nested, int depth) {
  const std::string base = type != nullptr ? type->base : "";
  // An unknown type (nullptr) must not return here: its empty base falls through to the cast at
  // the end.
  if (type != nullptr && IsFixedWidth(base)) return "";
  if (base == "VARCHAR") {
    return nested ? NestedVarchar(expr) : "COALESCE(strlen(" + expr + "), 0)";
  }
  if (base == "BLOB") {
    return "COALESCE(strlen(CAST(" + expr + " AS VARCHAR)) + 3, 0)";
  }
  if (base == "STRUCT" && !type->fields.empty()) {
    std::string joined;
    for (size_t i = 0; i < type->fields.size() && i < type->elems.size(); ++i) {
      const std::string member = "struct_extract(" + expr + ", " + Quoted(type->fields[i]) + ")";
      // Depth stays the same because the members' lambdas stand side by side, not inside one
      // another, and may share a variable name.
      const std::string r = ParquetTextOf(member, &type->elems[i], true, depth);
      if (r.empty()) continue;
      if (!joined.empty()) joined += " + ";
      joined += r;
    }
    return joined.empty() ? "" : "(" + joined + ")";
  }
  if (base == "LIST" && type->elems.size() == 1) {
    // Each list level needs its own variable: for VARCHAR[][] the lambda over x0 contains one over
    // x1, whose list is x0.
    const std::string x = "x" + std::to_string(depth);
    const std::string r = ParquetTextOf(x, &type->elems[0], true, depth + 1);
    if (r.empty()) return "";
    // The sum over an empty or NULL list is NULL; COALESCE makes it 0 so that it cannot turn an
    // enclosing sum into NULL.
    return "COALESCE(list_sum(list_transform(" + expr + ", " + x + " -> " + r + ")), 0)";
  }
  if (base == "MAP" && type->elems.size() == 2) {
    std::string joined;
    const char* parts[] = {"map_keys(", "map_values("};
    for (int k = 0; k < 2; ++k) {
      // A map is measured as a list of keys plus a list of values, so MAP(INTEGER, VARCHAR) costs
      // only its values.
      DuckType list;
      list.base = "LIST";
      list.elems.push_back(type->elems[k]);
      const std::string r = ParquetTextOf(parts[k] + expr + ")", &list, true, depth);
      if (r.empty()) continue;
      if (!joined.empty()) joined += " + ";
      joined += r;
    }
    return joined.empty() ? "" : "(" + joined + ")";
  }
  // Whatever has no rule above, such as ARRAY, UNION or an unknown type, is measured by its text
  // as DuckDB casts it.
  return NestedVarchar("CAST(" + expr + " AS VARCHAR)");
}

}  // namespace ks::files::readers::parquet

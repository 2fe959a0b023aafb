// File: answer/expert_template.h
//
// Expert query templates: the literals of an expert's query that can change (a period, a day,
// a row count, the values compared with a column), the query with markers in their places, and
// the filling of those markers with SQL literals for the source's dialect, from the expert's
// own values or from what a new question gives.
//
// Markers are "{{p1}}" for values and counts and "{{p2.start}}", "{{p2.end}}", "{{p3.day}}"
// for dates. Filling writes every value only as the dialect's string or date literal or as a
// whole number, in one pass over the template: text put in is never scanned again, so a value
// that itself holds a marker, a quote or a comment stays one literal.
//
// Pure functions: they read the SQL, the vocabulary and the calendar and run nothing.
//
// Example:
//   std::vector<Placeholder> parts = FindPlaceholders(sql, calendar);
//   std::string tmpl = MakeTemplate(sql, parts);
//   Bindings bound = BindQuestion(vocab, "sales for the west in May 2024", calendar, parts);
//   std::string filled = FillTemplate(vocab, tmpl, parts, &bound);   // throws TemplateError
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "answer/calendar.h"
#include "answer/sql_dialect.h"
#include "answer/vocab.h"
#include "base/errors.h"

namespace ks::answer {

// One place of a part in the query: byte offsets [a, b) in the query with its surrounding
// white space trimmed. JSON: "role" ("value", "top", "day", "start" or "end"), "a", "b".
struct LitSpan {
  std::string role;
  size_t a = 0;
  size_t b = 0;
  bool operator==(const LitSpan&) const = default;
};

// One changeable part. Stored as JSON with verified answers ("params"): keys "name", "kind",
// "column", "start", "end", "day", "values", "op", "n", "end_inclusive", "start_strict",
// "suggested", "label", "spans"; empty ones left out except "suggested" and "label".
struct Placeholder {
  std::string name;  // "p1", "p2", ...
  std::string kind;  // "period", "date", "top" or "value"
  std::string column;
  std::string start;                // period: first day
  std::string end;                  // period: the day after the last day
  std::string day;                  // date
  std::vector<std::string> values;  // value: without repeats, ignoring case
  std::string op;                   // value: "=", "<>", "!=", "in" or "not_in"
  int64_t n = 0;                    // top
  // period: the query wrote the last day itself ("<=" or BETWEEN), one day before `end`.
  bool end_inclusive = false;
  // period: the query wrote the lower bound with ">", so its literal is the day before `start`.
  bool start_strict = false;
  bool suggested = false;
  std::string label;
  std::vector<LitSpan> spans;

  bool operator==(const Placeholder&) const = default;
};

void to_json(nlohmann::json& json, const LitSpan& span);
void from_json(const nlohmann::json& json, LitSpan& span);
void to_json(nlohmann::json& json, const Placeholder& part);
void from_json(const nlohmann::json& json, Placeholder& part);

// What a new question gives one part; an empty field gives nothing.
struct Binding {
  std::string start;  // with end: a period, end exclusive
  std::string end;
  std::string day;
  std::vector<std::string> values;
  int64_t n = 0;
};
using Bindings = std::map<std::string, Binding>;  // by part name

// A template that cannot be made or filled; what() is the reason, in plain words.
class TemplateError : public InvalidArgument {
 public:
  using InvalidArgument::InvalidArgument;
};

// The changeable parts of an expert's query, named p1, p2, ... in order: periods, single days,
// row counts, then values by column and operator. A text over kMaxExpertSqlChars has none.
std::vector<Placeholder> FindPlaceholders(std::string_view sql, const Calendar& calendar);

// The query with each place of `parts` replaced by its marker, and an IN list of one part's
// markers collapsed to one marker. Throws TemplateError when a part has no place, a place lies
// outside the text or two places overlap.
std::string MakeTemplate(std::string_view sql, const std::vector<Placeholder>& parts);

// The template filled with the parts' values, each overridden by its binding when given
// (`bindings` may be null). Throws TemplateError for a value that cannot be used or a marker
// left unfilled; the first refusal ends the fill.
std::string FillTemplate(const SqlDialect& dialect, std::string_view template_sql,
                         const std::vector<Placeholder>& parts, const Bindings* bindings);
// The same in the vocabulary's dialect.
std::string FillTemplate(const Vocab& vocab, std::string_view template_sql,
                         const std::vector<Placeholder>& parts, const Bindings* bindings);

// What `question` gives each part: a top, a single day, a period, or known values of a value
// part's column named in it. Parts the question says nothing about are left out. Never fails.
Bindings BindQuestion(const Vocab& vocab, std::string_view question, const Calendar& calendar,
                      const std::vector<Placeholder>& parts);

// "The expert's query, for top 10 · status paid." naming each part's value as filled; empty
// when there are no parts.
std::string BindingNote(const std::vector<Placeholder>& parts, const Bindings& bindings,
                        const Calendar& calendar);

// Which differences between two questions a template absorbs.
struct ParamCover {
  std::set<std::string> columns;  // lower-case columns of the value parts
  bool period = false;
  bool date = false;
  bool top = false;
};
ParamCover ParamColumns(const std::vector<Placeholder>& parts);

// The sampled values of a column, from every table and then every saved view that has it and
// where it is not personal, in order and without repeats.
std::vector<std::string> ValuesOf(const Vocab& vocab, std::string_view column);

// The day after / before a YYYY-MM-DD date; any other text comes back unchanged.
std::string NextDay(std::string_view day);
std::string PrevDay(std::string_view day);

}  // namespace ks::answer

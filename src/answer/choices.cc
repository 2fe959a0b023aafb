/*
 * Turns a set of choices into compact JSON text and back, and holds the word lists that output
 * kinds, origins and operators are checked and labelled against. Choices::Json writes fields in a
 * fixed order, drops most empty ones, and gives up with an empty text when a number cannot be held
 * in JSON. ParseChoices goes the other way: ReadObject matches each key to a reader bound to one
 * member, and any mismatch ends as a single InvalidArgument. Clone is the two run back to back, so
 * a member must be known to both the writer and the reader, under the same key, to survive a copy.
 */
#include "answer/choices.h"

#include <absl/strings/ascii.h>
#include <absl/strings/match.h>
#include <absl/strings/str_replace.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <utility>

#include "base/errors.h"
#include "base/strings.h"

namespace ks::answer {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Doubles up to this magnitude that hold a whole number are written without a fraction, the
// shortest form that reads back to the same value.
constexpr double kLargestPlainWhole = 1e15;

// Thrown inside the reader; ParseChoices turns it into the one message callers see.
class ReadFault : public InvalidArgument {
 public:
  using InvalidArgument::InvalidArgument;
};

// ---- writing ----

bool WriteNumber(double value, OrderedJson& out) {
  // JSON has no form for NaN or infinity. The false travels up through WriteValue, WriteFilter and
  // WriteFilters until Choices::Json returns an empty text.
  if (!std::isfinite(value)) return false;
  // 3.0 is written as 3, while 2.5 and 1e15 itself stay doubles. The bound is tested first, which
  // also keeps the cast below well inside the range of int64_t.
  if (std::fabs(value) < kLargestPlainWhole && value == std::trunc(value)) {
    out = static_cast<int64_t>(value);
  } else {
    out = value;
  }
  return true;
}

// Copies a filter value, writing doubles in their shortest form; false for a value JSON
// cannot hold.
bool WriteValue(const Json& value, OrderedJson& out) {
  if (value.is_number_float()) return WriteNumber(value.get<double>(), out);
  if (value.is_array()) {
    out = OrderedJson::array();
    // Each item is built apart and added only once it is complete; one item that cannot be written
    // fails the whole value, however deep it sits.
    for (const Json& item : value) {
      OrderedJson copy;
      if (!WriteValue(item, copy)) return false;
      out.push_back(std::move(copy));
    }
    return true;
  }
  if (value.is_object()) {
    out = OrderedJson::object();
    // The source type keeps its keys sorted, so nested objects come out in key order whatever
    // order they were filled in.
    for (const auto& [key, item] : value.items()) {
      OrderedJson copy;
      if (!WriteValue(item, copy)) return false;
      out[key] = std::move(copy);
    }
    return true;
  }
  // What is left, such as a string, a boolean, null or an integer, crosses into the ordered JSON
  // type by way of its text.
  out = OrderedJson::parse(value.dump());
  return true;
}

// Leaves an empty text out altogether, so in the written form an unset field and an empty one are
// the same thing.
void PutText(OrderedJson& out, const char* key, const std::string& text) {
  if (!text.empty()) out[key] = text;
}

// The name is written even when empty; the rest appear only when set, with a measure_id of 0
// counting as unset. Having figures are written here too, so a new field reaches both places,
// provided ReadMeasure learns the same key.
OrderedJson WriteMeasure(const Measure& m) {
  OrderedJson out = OrderedJson::object();
  out["name"] = m.name;
  PutText(out, "column", m.column);
  PutText(out, "agg", m.agg);
  PutText(out, "per", m.per);
  PutText(out, "over", m.over);
  PutText(out, "weight", m.weight);
  PutText(out, "grain", m.grain);
  PutText(out, "pair", m.pair);
  if (!m.plus.empty()) out["plus"] = m.plus;
  PutText(out, "less", m.less);
  if (m.measure_id != 0) out["measure_id"] = m.measure_id;
  PutText(out, "definition", m.definition);
  PutText(out, "format", m.format);
  PutText(out, "currency", m.currency);
  PutText(out, "from", m.from);
  return out;
}

// The column is written even when empty, unlike the grain and the origin.
OrderedJson WriteGrouping(const Grouping& g) {
  OrderedJson out = OrderedJson::object();
  out["column"] = g.column;
  PutText(out, "grain", g.grain);
  PutText(out, "from", g.from);
  return out;
}

// Serves both the period and the comparison period. Phrase and label are written even when empty,
// and relative only when true, so its absence has to read as false.
OrderedJson WritePeriod(const Period& p) {
  OrderedJson out = OrderedJson::object();
  out["phrase"] = p.phrase;
  PutText(out, "start", p.start);
  PutText(out, "end", p.end);
  out["label"] = p.label;
  PutText(out, "kind", p.kind);
  if (p.relative) out["relative"] = true;
  PutText(out, "from", p.from);
  return out;
}

// Returns false when a value cannot be written, leaving out half filled; the caller then discards
// it. A filter without values, as is_null can be, has no values key at all.
bool WriteFilter(const Filter& f, OrderedJson& out) {
  out = OrderedJson::object();
  out["column"] = f.column;
  out["op"] = f.op;
  if (!f.values.empty()) {
    OrderedJson values = OrderedJson::array();
    for (const Json& value : f.values) {
      OrderedJson copy;
      if (!WriteValue(value, copy)) return false;
      values.push_back(std::move(copy));
    }
    out["values"] = std::move(values);
  }
  PutText(out, "from", f.from);
  if (f.rule_id != 0) out["rule_id"] = f.rule_id;
  PutText(out, "figure_of", f.figure_of);
  PutText(out, "pair", f.pair);
  return true;
}

// An empty list writes no key and still counts as success. The key is set only after every filter
// has been written, so a failure never leaves a shortened list behind.
bool WriteFilters(const char* key, const std::vector<Filter>& filters, OrderedJson& out) {
  if (filters.empty()) return true;
  OrderedJson list = OrderedJson::array();
  for (const Filter& filter : filters) {
    OrderedJson item;
    if (!WriteFilter(filter, item)) return false;
    list.push_back(std::move(item));
  }
  out[key] = std::move(list);
  return true;
}

// The JSON writer's escaping of characters that are unsafe inside HTML and JavaScript. Each
// can only occur inside a string of the compact text, so a plain replacement is exact.
std::string EscapeForHtml(std::string text) {
  return absl::StrReplaceAll(text, {{"<", "\\u003c"},
                                    {">", "\\u003e"},
                                    {"&", "\\u0026"},
                                    {"\u2028", "\\u2028"},
                                    {"\u2029", "\\u2029"}});
}

// ---- reading ----

std::string_view TypeName(const Json& value) {
  // Signed, unsigned and floating numbers are separate types inside the library; they all fall to
  // the default and are called a number.
  switch (value.type()) {
    case Json::value_t::object:
      return "object";
    case Json::value_t::array:
      return "array";
    case Json::value_t::string:
      return "string";
    case Json::value_t::boolean:
      return "boolean";
    case Json::value_t::null:
      return "null";
    default:
      return "number";
  }
}

// Being noreturn, it lets each reader test the type and then carry on without an else. A text
// given for the n of top reads: cannot read string into field top.n of type whole number.
[[noreturn]] void WrongType(const Json& value, std::string_view path, std::string_view want) {
  throw ReadFault(
      ks::StrCat("cannot read ", TypeName(value), " into field ", path, " of type ", want));
}

// Ties one key to the reader of one member. The readers made below hold a reference to that
// member, so a Field must not outlive the object being filled.
struct Field {
  std::string_view key;
  std::function<void(const Json&, const std::string&)> read;  // (value, path)
};

// Reads an object field by field. Null leaves every field as it is.
void ReadObject(const Json& value, const std::string& path, std::string_view type,
                std::initializer_list<Field> fields) {
  // Null members and null list items are skipped before they get here, so this mainly serves a
  // whole text of null, which leaves the choices at their defaults.
  if (value.is_null()) return;
  if (!value.is_object()) WrongType(value, path, type);
  for (const auto& [key, item] : value.items()) {
    const Field* match = nullptr;
    // The exact spelling is tried first and letter case is ignored only after that, so Table also
    // fills table. If a text holds both, keys come in sorted order with capitals first, so the
    // exact table is read last and its value stands.
    for (const Field& field : fields) {
      if (field.key == key) {
        match = &field;
        break;
      }
    }
    if (match == nullptr) {
      for (const Field& field : fields) {
        if (absl::EqualsIgnoreCase(ToAbsl(field.key), key)) {
          match = &field;
          break;
        }
      }
    }
    // One unknown key fails the whole read. A key added to the writer but not to the matching
    // reader would therefore make Clone return empty choices.
    if (match == nullptr) throw ReadFault(ks::StrCat("unknown field \"", key, "\""));
    // Null means not given, so the member keeps what it had. This is how the null that
    // Choices::Json writes for an empty measures list reads back as an empty list.
    if (item.is_null()) continue;
    // The path is built from the listed key, not the spelling in the text, so messages name fields
    // in one way. At the top level the path is empty and no dot is put in front.
    match->read(item, path.empty() ? std::string(match->key) : ks::StrCat(path, ".", match->key));
  }
}

// Returns a reader that keeps a reference to out; the other makers below work the same way. A
// number is refused, not turned into text.
auto Text(std::string& out) {
  return [&out](const Json& value, const std::string& path) {
    if (!value.is_string()) WrongType(value, path, "string");
    out = value.get<std::string>();
  };
}

// Takes only true and false; 0, 1 and quoted words are refused.
auto Flag(bool& out) {
  return [&out](const Json& value, const std::string& path) {
    if (!value.is_boolean()) WrongType(value, path, "boolean");
    out = value.get<bool>();
  };
}

// Accepts whole numbers as well, which it must, since WriteNumber writes 3.0 as 3.
auto Real(double& out) {
  return [&out](const Json& value, const std::string& path) {
    if (!value.is_number()) WrongType(value, path, "number");
    out = value.get<double>();
  };
}

// Reads an integer only when it fits the member's type, and refuses it otherwise instead of
// cutting it down. A 2.0 is refused too, because the parser holds it as a floating number.
template <typename Int>
auto Whole(Int& out) {
  return [&out](const Json& value, const std::string& path) {
    // The library reports unsigned numbers as integers too. Parsed numbers of zero or more are
    // held unsigned and negative ones signed, so each kind gets its own range test.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
      const int64_t n = value.get<int64_t>();
      if (n >= std::numeric_limits<Int>::min() && n <= std::numeric_limits<Int>::max()) {
        out = static_cast<Int>(n);
        return;
      }
    } else if (value.is_number_unsigned()) {
      const uint64_t n = value.get<uint64_t>();
      // The limit is cast to unsigned so that both sides of the comparison have the same
      // signedness; no lower bound is needed here.
      if (n <= static_cast<uint64_t>(std::numeric_limits<Int>::max())) {
        out = static_cast<Int>(n);
        return;
      }
    }
    WrongType(value, path, "whole number");
  };
}

// Replaces the list instead of adding to it. Items are read under the list's own path, without an
// index, so a bad agg in the third measure is reported as measures.agg.
template <typename T, typename ReadItem>
auto List(std::vector<T>& out, ReadItem read_item) {
  return [&out, read_item](const Json& value, const std::string& path) {
    if (!value.is_array()) WrongType(value, path, "array");
    out.clear();
    for (const Json& item : value) {
      T element{};
      // A null item still takes its place as a default element, so the count and the positions of
      // the others hold.
      if (!item.is_null()) read_item(item, path, element);
      out.push_back(std::move(element));
    }
  };
}

// Creates the value only when the key is present and not null, so an empty object gives a value
// with default fields, while null leaves it unset.
template <typename T, typename ReadItem>
auto Optional(std::optional<T>& out, ReadItem read_item) {
  return [&out, read_item](const Json& value, const std::string& path) {
    // A value that is already there is kept and filled further, not reset.
    if (!out) out.emplace();
    read_item(value, path, *out);
  };
}

// Every number among filter values becomes a double, at any depth.
Json NumbersAsDoubles(const Json& value) {
  // A filter value of 5 is held as 5.0, so 5 and 5.0 in a text end up the same, and WriteNumber
  // writes either as 5.
  if (value.is_number()) return Json(value.get<double>());
  if (value.is_array()) {
    Json out = Json::array();
    for (const Json& item : value) out.push_back(NumbersAsDoubles(item));
    return out;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (const auto& [key, item] : value.items()) out[key] = NumbersAsDoubles(item);
    return out;
  }
  return value;
}

// Gives Text the three-argument shape that List expects of its item reader.
void ReadText(const Json& value, const std::string& path, std::string& out) {
  Text(out)(value, path);
}

// Fills one measure, for the measures list and for the figure of a having alike. The keys must
// stay in step with WriteMeasure.
void ReadMeasure(const Json& value, const std::string& path, Measure& m) {
  ReadObject(value, path, "Measure",
             {{"name", Text(m.name)},
              {"column", Text(m.column)},
              {"agg", Text(m.agg)},
              {"per", Text(m.per)},
              {"over", Text(m.over)},
              {"weight", Text(m.weight)},
              {"grain", Text(m.grain)},
              {"pair", Text(m.pair)},
              {"plus", List(m.plus, ReadText)},
              {"less", Text(m.less)},
              {"measure_id", Whole(m.measure_id)},
              {"definition", Text(m.definition)},
              {"format", Text(m.format)},
              {"currency", Text(m.currency)},
              {"from", Text(m.from)}});
}

void ReadGrouping(const Json& value, const std::string& path, Grouping& g) {
  ReadObject(value, path, "Grouping",
             {{"column", Text(g.column)}, {"grain", Text(g.grain)}, {"from", Text(g.from)}});
}

// Only reads what is there: dates and phrase are taken as plain text, with no check that they are
// dates or agree with each other.
void ReadPeriod(const Json& value, const std::string& path, Period& p) {
  ReadObject(value, path, "Period",
             {{"phrase", Text(p.phrase)},
              {"start", Text(p.start)},
              {"end", Text(p.end)},
              {"label", Text(p.label)},
              {"kind", Text(p.kind)},
              {"relative", Flag(p.relative)},
              {"from", Text(p.from)}});
}

// A null among the values is not dropped: List keeps it as a JSON null, so the number of values
// stays as written.
void ReadFilter(const Json& value, const std::string& path, Filter& f) {
  ReadObject(value, path, "Filter",
             {{"column", Text(f.column)},
              {"op", Text(f.op)},
              {"values", List(f.values, [](const Json& item, const std::string&,
                                           Json& out) { out = NumbersAsDoubles(item); })},
              {"from", Text(f.from)},
              {"rule_id", Whole(f.rule_id)},
              {"figure_of", Text(f.figure_of)},
              {"pair", Text(f.pair)}});
}

void ReadSort(const Json& value, const std::string& path, Sort& s) {
  ReadObject(value, path, "Sort",
             {{"column", Text(s.column)}, {"desc", Flag(s.desc)}, {"from", Text(s.from)}});
}

// Any whole number that fits is accepted for n and place, negative ones included. The writer puts
// out place only above zero, so a lower one does not survive a round trip.
void ReadTop(const Json& value, const std::string& path, Top& t) {
  ReadObject(value, path, "Top",
             {{"n", Whole(t.n)},
              {"asc", Flag(t.asc)},
              {"each_held", Flag(t.each_held)},
              {"place", Whole(t.place)},
              {"from", Text(t.from)}});
}

void ReadRowPlace(const Json& value, const std::string& path, RowPlace& r) {
  ReadObject(value, path, "RowPlace",
             {{"place", Text(r.place)},
              {"column", Text(r.column)},
              {"value", Text(r.value)},
              {"from", Text(r.from)}});
}

// The figure is a whole measure nested in the object, so a fault inside it is reported under
// having.figure.
void ReadHaving(const Json& value, const std::string& path, Having& h) {
  ReadObject(value, path, "Having",
             {{"column", Text(h.column)},
              {"grain", Text(h.grain)},
              {"figure",
               [&h](const Json& item, const std::string& at) { ReadMeasure(item, at, h.figure); }},
              {"op", Text(h.op)},
              {"value", Real(h.value)},
              {"from", Text(h.from)}});
}

void ReadBin(const Json& value, const std::string& path, Bin& b) {
  ReadObject(value, path, "Bin",
             {{"width", Real(b.width)}, {"key", Text(b.key)}, {"from", Text(b.from)}});
}

// Lets Optional fill a bare double, as it does for against.
void ReadReal(const Json& value, const std::string& path, double& out) { Real(out)(value, path); }

// Lists every top-level key that Choices::Json can write. The empty path keeps messages short, as
// in table instead of a dotted name.
void ReadChoices(const Json& value, Choices& c) {
  ReadObject(value, "", "Choices",
             {{"v", Whole(c.v)},
              {"source_id", Whole(c.source_id)},
              {"source_from", Text(c.source_from)},
              {"table", Text(c.table)},
              {"table_from", Text(c.table_from)},
              {"measures", List(c.measures, ReadMeasure)},
              {"groupings", List(c.groupings, ReadGrouping)},
              {"date_column", Text(c.date_column)},
              {"date_column_from", Text(c.date_column_from)},
              {"period", Optional(c.period, ReadPeriod)},
              {"compare", Optional(c.compare, ReadPeriod)},
              {"filters", List(c.filters, ReadFilter)},
              {"share_of", List(c.share_of, ReadFilter)},
              {"columns", List(c.columns, ReadText)},
              {"sort", Optional(c.sort, ReadSort)},
              {"top", Optional(c.top, ReadTop)},
              {"row_place", Optional(c.row_place, ReadRowPlace)},
              {"having", Optional(c.having, ReadHaving)},
              {"against", Optional(c.against, ReadReal)},
              {"output", Text(c.output)},
              {"output_from", Text(c.output_from)},
              {"chart", Text(c.chart)},
              {"chart_from", Text(c.chart_from)},
              {"bin", Optional(c.bin, ReadBin)},
              {"notes", List(c.notes, ReadText)}});
}

// The array size is spelled out. One entry too many does not compile, but one too few compiles and
// leaves a pair of empty texts at the end.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kOriginLabels = {{
    {"user", "from your words"},
    {"dictionary", "from the data dictionary"},
    {"rule", "a rule in the data dictionary"},
    {"default", "the usual choice"},
    {"model", "read by the AI model"},
    {"verified", "from a verified answer"},
}};

// Keep the size equal to the number of entries: a spare empty pair would make OperatorLabel accept
// an empty operator.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kOperatorLabels = {{
    {"=", "is"},
    {"!=", "is not"},
    {"in", "is one of"},
    {"not_in", "is none of"},
    {">", "is more than"},
    {">=", "is at least"},
    {"<", "is less than"},
    {"<=", "is at most"},
    {"between", "is between"},
    {"contains", "contains"},
    {"starts_with", "starts with"},
    {"is_null", "is empty"},
    {"not_null", "is not empty"},
    // A month of every year the data spans: the value is the month's number, 1 to 12.
    {"month", "is in month"},
    // Days of every week the data spans: the values are ISO weekday numbers, 1 (Monday) to 7.
    {"weekday", "is on weekday"},
    // A day of every year the data spans: the value is "MM-DD".
    {"month_day", "is on the day"},
}};

}  // namespace

// The ordered type keeps keys as inserted, so the same choices give the same text each time. An
// empty result means that a filter value, the having value, against or the bin width was not
// finite.
std::string Choices::Json() const {
  OrderedJson out = OrderedJson::object();
  out["v"] = v;
  out["source_id"] = source_id;
  PutText(out, "source_from", source_from);
  out["table"] = table;
  PutText(out, "table_from", table_from);
  // An empty measures list is written as null, while the other empty lists are left out; both read
  // back as empty.
  if (measures.empty()) {
    out["measures"] = nullptr;
  } else {
    OrderedJson list = OrderedJson::array();
    for (const Measure& m : measures) list.push_back(WriteMeasure(m));
    out["measures"] = std::move(list);
  }
  if (!groupings.empty()) {
    OrderedJson list = OrderedJson::array();
    for (const Grouping& g : groupings) list.push_back(WriteGrouping(g));
    out["groupings"] = std::move(list);
  }
  PutText(out, "date_column", date_column);
  PutText(out, "date_column_from", date_column_from);
  if (period) out["period"] = WritePeriod(*period);
  if (compare) out["compare"] = WritePeriod(*compare);
  // The second list is not tried once the first has failed, and the part already built is dropped.
  if (!WriteFilters("filters", filters, out) || !WriteFilters("share_of", share_of, out)) {
    return "";
  }
  if (!columns.empty()) out["columns"] = columns;
  if (sort) {
    OrderedJson s = OrderedJson::object();
    s["column"] = sort->column;
    if (sort->desc) s["desc"] = true;
    PutText(s, "from", sort->from);
    out["sort"] = std::move(s);
  }
  if (top) {
    OrderedJson t = OrderedJson::object();
    t["n"] = top->n;
    if (top->asc) t["asc"] = true;
    if (top->each_held) t["each_held"] = true;
    if (top->place > 0) t["place"] = top->place;
    PutText(t, "from", top->from);
    out["top"] = std::move(t);
  }
  if (row_place) {
    OrderedJson r = OrderedJson::object();
    r["place"] = row_place->place;
    PutText(r, "column", row_place->column);
    PutText(r, "value", row_place->value);
    PutText(r, "from", row_place->from);
    out["row_place"] = std::move(r);
  }
  if (having) {
    OrderedJson h = OrderedJson::object();
    h["column"] = having->column;
    PutText(h, "grain", having->grain);
    h["figure"] = WriteMeasure(having->figure);
    h["op"] = having->op;
    // Indexing creates the value key before the number is written into it. On failure the key
    // would hold null, but the whole text is given up.
    if (!WriteNumber(having->value, h["value"])) return "";
    PutText(h, "from", having->from);
    out["having"] = std::move(h);
  }
  // The key is created only when against is set, as the test stops before that otherwise. It is
  // the presence that counts, so an against of 0 is written.
  if (against && !WriteNumber(*against, out["against"])) return "";
  out["output"] = output;
  PutText(out, "output_from", output_from);
  PutText(out, "chart", chart);
  PutText(out, "chart_from", chart_from);
  if (bin) {
    OrderedJson b = OrderedJson::object();
    if (!WriteNumber(bin->width, b["width"])) return "";
    PutText(b, "key", bin->key);
    PutText(b, "from", bin->from);
    out["bin"] = std::move(b);
  }
  if (!notes.empty()) out["notes"] = notes;
  // Invalid UTF-8 is written as U+FFFD rather than refused, as the record's texts come from
  // questions people typed.
  return EscapeForHtml(out.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

// Copies by writing and reading back, so the copy is normalised: numeric filter values become
// doubles and a v of 0 becomes 1.
Choices Choices::Clone() const {
  try {
    // Inside this class Json names the method, which hides the alias of that name above. If it
    // returns an empty text, parsing throws and the copy comes out as empty choices.
    return ParseChoices(Json());
  } catch (const InvalidArgument&) {
    return Choices{};
  }
}

Choices ParseChoices(std::string_view text) {
  Choices choices;
  try {
    // operator>> reads exactly one JSON value and leaves whatever follows unread.
    std::istringstream stream{std::string(text)};
    // Text that is not JSON, an empty one included, throws the library's exception; well-formed
    // JSON of the wrong shape throws ReadFault from the readers. Both leave as InvalidArgument
    // with the same opening words, and the partly filled choices are lost.
    nlohmann::json value;
    stream >> value;
    ReadChoices(value, choices);
  } catch (const ReadFault& e) {
    throw InvalidArgument(ks::StrCat("the choices are not readable: json: ", e.what()));
  } catch (const nlohmann::json::exception& e) {
    throw InvalidArgument(ks::StrCat("the choices are not readable: ", e.what()));
  }
  if (choices.v == 0) choices.v = 1;
  return choices;
}

// Builds the object form a filter value takes when it points at a row: for column City and value
// Oslo, a single key row holding an object with those two.
nlohmann::json RowReference(std::string_view column, const nlohmann::json& value) {
  return {{"row", {{"column", column}, {"value", value}}}};
}

std::optional<NamedRow> AsRowReference(const nlohmann::json& value) {
  // The order of the tests matters: indexing a const object by a key it does not have is
  // undefined, so contains comes before each lookup.
  if (!value.is_object() || value.size() != 1 || !value.contains("row")) return std::nullopt;
  const nlohmann::json& row = value["row"];
  // Exactly two keys are accepted, and the value must be a text or a number. Anything else, a
  // boolean value for example, is simply not a reference, and no error is raised.
  if (!row.is_object() || row.size() != 2 || !row.contains("column") || !row.contains("value") ||
      !row["column"].is_string() || !(row["value"].is_string() || row["value"].is_number())) {
    return std::nullopt;
  }
  return NamedRow{.column = row["column"].get<std::string>(), .value = row["value"]};
}

nlohmann::json ColumnReference(std::string_view column) { return {{"column", column}}; }

// Undoes ColumnReference. An object with one more key does not count, and a row reference is never
// taken for a column one, since its only outer key is row.
std::optional<std::string> AsColumnReference(const nlohmann::json& value) {
  if (!value.is_object() || value.size() != 1 || !value.contains("column") ||
      !value["column"].is_string()) {
    return std::nullopt;
  }
  return value["column"].get<std::string>();
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<std::string>& OutputKinds() {
  static const std::vector<std::string> kKinds = {"number", "ranking", "trend",        "comparison",
                                                  "change", "share",   "distribution", "list"};
  return kKinds;
}

bool ValidOutput(std::string_view output) {
  // The gap between two named rows, a yes or no on it, and the longest run of consecutive
  // rows, are read from a question only, never offered to build.
  if (output == "difference" || output == "yes_no" || output == "longest_run" ||
      EitherWords(output)) {
    return true;
  }
  const auto& kinds = OutputKinds();
  return std::find(kinds.begin(), kinds.end(), output) != kinds.end();
}

// Splits a name such as more_or_less into more and less. The order is fixed, so less_or_more gives
// nullopt. The views point at string literals and stay valid after output is gone.
std::optional<std::pair<std::string_view, std::string_view>> EitherWords(std::string_view output) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kPairs = {
      {{"more", "less"}, {"higher", "lower"}, {"before", "after"}, {"above", "below"}}};
  for (const auto& [first, second] : kPairs) {
    // The length test, here 4 + 4 + 4 = 12, comes first: it rules out extra letters in the middle
    // and guarantees that the substr starts within the text.
    if (output.size() == first.size() + 4 + second.size() && output.starts_with(first) &&
        output.substr(first.size(), 4) == "_or_" && output.ends_with(second)) {
      return std::pair{first, second};
    }
  }
  return std::nullopt;
}

bool NeedsCompare(std::string_view output) { return output == "comparison" || output == "change"; }

// An unknown origin gives an empty text, so it cannot be told from one with no label;
// OperatorLabel returns nullopt for that case.
std::string_view OriginLabel(std::string_view origin) {
  for (const auto& [key, words] : kOriginLabels) {
    if (key == origin) return words;
  }
  return "";
}

std::optional<std::string_view> OperatorLabel(std::string_view op) {
  for (const auto& [key, words] : kOperatorLabels) {
    if (key == op) return words;
  }
  return std::nullopt;
}

// Having compares against a single number, so the operators that need a list, two bounds or a text
// are not among these six.
bool HavingComparison(std::string_view op) {
  static constexpr std::array<std::string_view, 6> kOps = {"=", "!=", "<", "<=", ">", ">="};
  return std::find(kOps.begin(), kOps.end(), op) != kOps.end();
}

}  // namespace ks::answer

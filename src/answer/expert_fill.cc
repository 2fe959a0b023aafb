// Filling an expert query template, and what a new question gives its parts.
#include <absl/strings/ascii.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_join.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "answer/ascii.h"
#include "answer/expert_template.h"
#include "answer/reader.h"
#include "answer/words.h"

namespace ks::answer {
namespace {

// The most rows a filled template may ask for.
constexpr int64_t kMaxTopRows = 100000;

// The marker at `at` ("{{p2}}", "{{p2.start}}"), or an empty view.
std::string_view MarkerAt(std::string_view text, size_t at) {
  // At the text's end substr yields fewer than three characters, so a cut-off "{{" is ordinary
  // text and not an error.
  if (text.substr(at, 3) != "{{p") return {};
  size_t end = at + 3;
  while (end < text.size() && absl::ascii_isdigit(static_cast<unsigned char>(text[end]))) ++end;
  // At least one digit must follow the p, so "{{p}}" is copied through as plain text.
  if (end == at + 3) return {};
  // The empty role passes only when "}}" follows the digits at once. For "{{p2.start}}" it fails,
  // ".start" matches, and the whole twelve characters are returned; an unlisted role such as
  // "{{p2.week}}" yields no marker at all.
  for (std::string_view role : {"", ".start", ".end", ".day"}) {
    if (text.substr(end, role.size()) == role && text.substr(end + role.size(), 2) == "}}") {
      return text.substr(at, end + role.size() + 2 - at);
    }
  }
  return {};
}

// The SQL text of every marker of one part.
void MarkerTexts(const SqlDialect& dialect, const Placeholder& part, const Binding* bound,
                 std::map<std::string, std::string>& texts) {
  // These keys must be spelled exactly as MarkerAt returns them, since FillTemplate looks them up
  // as text. The bare form is filled for a top or a value only; a date has just ".day", a period
  // just ".start" and ".end".
  const std::string plain = "{{" + part.name + "}}";
  if (part.kind == "top") {
    // A bound of 0 means the question gave no number, and the template's own is used. The range
    // check below covers both sources.
    const int64_t n = bound != nullptr && bound->n > 0 ? bound->n : part.n;
    if (n < 1 || n > kMaxTopRows) {
      throw TemplateError(absl::StrCat("a top of ", n, " rows cannot be used"));
    }
    texts[plain] = absl::StrCat(n);
  } else if (part.kind == "date") {
    const std::string& day = bound != nullptr && !bound->day.empty() ? bound->day : part.day;
    if (!ParseDay(day)) throw TemplateError("the day " + day + " cannot be used");
    texts["{{" + part.name + ".day}}"] = dialect.DateLit(day);
  } else if (part.kind == "value") {
    std::vector<std::string> values =
        bound != nullptr && !bound->values.empty() ? bound->values : part.values;
    // Only the list operators take several literals. For "=" with values A and B just A is kept,
    // because "A, B" would not be valid SQL there.
    if (part.op != "in" && part.op != "not_in" && values.size() > 1) values.resize(1);
    if (values.empty()) return;  // left unfilled
    std::vector<std::string> literals;
    for (const std::string& value : values) literals.push_back(dialect.Str(value));
    texts[plain] = absl::StrJoin(literals, ", ");
  } else if (part.kind == "period") {
    // Both ends come from the same source: a binding with only one of them is ignored, so a new
    // start is never paired with the template's old end.
    const bool rebound = bound != nullptr && !bound->start.empty() && !bound->end.empty();
    const std::string& start = rebound ? bound->start : part.start;
    const std::string& end = rebound ? bound->end : part.end;
    // The end is the first day after the period, so an equal start and end would be empty and is
    // refused. The comparison is of text and relies on days being written year first at a fixed
    // width.
    if (!ParseDay(start) || !ParseDay(end) || end <= start) {
      throw TemplateError("the period " + start + " – " + end + " cannot be used");
    }
    // The literals stand where the expert wrote them: a ">" bound holds the day before the
    // start, a "<=" or BETWEEN bound the last day itself.
    texts["{{" + part.name + ".start}}"] =
        dialect.DateLit(part.start_strict ? PrevDay(start) : start);
    // For January 2024 the period is held as 2024-01-01 to 2024-02-01. A "<" bound gets 2024-02-01
    // and a "<=" bound 2024-01-31, while a strict start gets 2023-12-31.
    texts["{{" + part.name + ".end}}"] = dialect.DateLit(part.end_inclusive ? PrevDay(end) : end);
  }
}

}  // namespace

std::string FillTemplate(const SqlDialect& dialect, std::string_view template_sql,
                         const std::vector<Placeholder>& parts, const Bindings* bindings) {
  std::map<std::string, std::string> texts;
  // Every part is worked out before the template is walked, so a part with an unusable top, day or
  // period throws even if the template holds no marker for it.
  for (const Placeholder& part : parts) {
    const Binding* bound = nullptr;
    if (bindings != nullptr) {
      auto it = bindings->find(part.name);
      if (it != bindings->end()) bound = &it->second;
    }
    MarkerTexts(dialect, part, bound, texts);
  }
  // One pass: what is put in is never looked at again, so a value holding a marker stays text.
  std::string out;
  out.reserve(template_sql.size());
  for (size_t at = 0; at < template_sql.size();) {
    const std::string_view marker = MarkerAt(template_sql, at);
    if (marker.empty()) {
      out.push_back(template_sql[at++]);
      continue;
    }
    // A marker with no text stops the fill instead of leaving braces in the SQL. This is also
    // where a value part with no values ends up, but only if the template uses it.
    auto it = texts.find(std::string(marker));
    if (it == texts.end()) {
      throw TemplateError("a changeable part of the expert's query was left unfilled");
    }
    out += it->second;
    at += marker.size();
  }
  return out;
}

std::string FillTemplate(const Vocab& vocab, std::string_view template_sql,
                         const std::vector<Placeholder>& parts, const Bindings* bindings) {
  const SqlDialect dialect =
      SqlDialect::For(vocab.dialect.engine, vocab.dialect.quote_left, vocab.dialect.quote_right);
  return FillTemplate(dialect, template_sql, parts, bindings);
}

// Gathers the sampled cells of every table and view that has a column of this name, tables first,
// each distinct value once in the order first met. Personal columns are skipped, so their cells
// are not offered for matching against a question.
std::vector<std::string> ValuesOf(const Vocab& vocab, std::string_view column) {
  std::vector<std::string> values;
  auto take = [&](const std::vector<VTable>& tables) {
    for (const VTable& table : tables) {
      const VColumn* found = table.Column(column);
      if (found == nullptr || found->personal) continue;
      for (const std::string& sample : found->samples) {
        if (std::find(values.begin(), values.end(), sample) == values.end()) {
          values.push_back(sample);
        }
      }
    }
  };
  take(vocab.Tables());
  take(vocab.Views());
  return values;
}

// Returns entries only for the parts the question speaks to. FillTemplate and BindingNote fall
// back to the part's own value for the rest, so a question that names nothing yields an empty map.
Bindings BindQuestion(const Vocab& vocab, std::string_view question, const Calendar& calendar,
                      const std::vector<Placeholder>& parts) {
  const Parsed parsed = Parse(vocab, question, calendar);
  const std::string lowered = LowerKeepOffsets(question);
  const Period* as_of = nullptr;
  const Period* main = nullptr;
  // Keeps the first as-of period and the first other one, passing over "all" and those with a
  // marker. Both pointers look into parsed, which must stay alive and unchanged until the parts
  // are bound.
  for (const Found& found : parsed.periods) {
    if (!found.period || !found.marker.empty()) continue;
    if (found.as_of) {
      if (as_of == nullptr) as_of = &*found.period;
    } else if (main == nullptr && found.period->kind != "all") {
      main = &*found.period;
    }
  }
  Bindings bindings;
  for (const Placeholder& part : parts) {
    Binding bound;
    if (part.kind == "top" && parsed.choices.top && parsed.choices.top->n > 0) {
      bound.n = parsed.choices.top->n;
    } else if (part.kind == "date") {
      // An as-of day wins. Otherwise the main period serves only if it is a single day, as
      // 2024-03-05 to 2024-03-06 is; a whole month leaves the part unbound.
      if (as_of != nullptr && !as_of->start.empty()) {
        bound.day = as_of->start;
      } else if (main != nullptr && !main->start.empty() && NextDay(main->start) == main->end) {
        bound.day = main->start;
      }
    } else if (part.kind == "value") {
      for (const std::string& value : ValuesOf(vocab, part.column)) {
        const std::string normal = NormalPhrase(value);
        // One-character values are passed over, since a value such as "A" would match the article
        // in an ordinary sentence.
        if (normal.size() > 1 && !WordIndex(lowered, normal).empty()) bound.values.push_back(value);
      }
    } else if (part.kind == "period" && main != nullptr && !main->start.empty() &&
               !main->end.empty()) {
      bound.start = main->start;
      bound.end = main->end;
    }
    // The start alone stands for a period here because start and end are set together above.
    const bool gives =
        bound.n > 0 || !bound.day.empty() || !bound.values.empty() || !bound.start.empty();
    if (gives) bindings[part.name] = std::move(bound);
  }
  return bindings;
}

std::string BindingNote(const std::vector<Placeholder>& parts, const Bindings& bindings,
                        const Calendar& calendar) {
  std::vector<std::string> pieces;
  for (const Placeholder& part : parts) {
    auto it = bindings.find(part.name);
    const Binding empty;
    // A part without a binding reads from an empty one, so each branch below needs a single
    // fallback test.
    const Binding& bound = it != bindings.end() ? it->second : empty;
    if (part.kind == "top") {
      pieces.push_back(absl::StrCat("top ", bound.n > 0 ? bound.n : part.n));
    } else if (part.kind == "date") {
      pieces.push_back(bound.day.empty() ? part.day : bound.day);
    } else if (part.kind == "value") {
      const std::vector<std::string>& values = bound.values.empty() ? part.values : bound.values;
      pieces.push_back(absl::StrCat(Words(part.column), " ", absl::StrJoin(values, ", ")));
    } else if (part.kind == "period") {
      const bool rebound = !bound.start.empty();
      pieces.push_back(calendar.Label(Period{.start = rebound ? bound.start : part.start,
                                             .end = rebound ? bound.end : part.end}));
    }
  }
  if (pieces.empty()) return "";
  return absl::StrCat("The expert's query, for ", absl::StrJoin(pieces, " · "), ".");
}

ParamCover ParamColumns(const std::vector<Placeholder>& parts) {
  ParamCover cover;
  for (const Placeholder& part : parts) {
    // Column names are stored in lower case, so a lookup in this set must use lower case too.
    if (part.kind == "value") cover.columns.insert(Lower(part.column));
    cover.period = cover.period || part.kind == "period";
    cover.date = cover.date || part.kind == "date";
    cover.top = cover.top || part.kind == "top";
  }
  return cover;
}

}  // namespace ks::answer

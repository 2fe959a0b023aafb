/*
 * Checks an industry pack, finds which columns of a table play the pack's roles, and writes its
 * measure formulas out with those columns. CheckIndustry is meant to pass first, since the later
 * steps build on the rules it enforces. MatchTable produces a Match from role ids to column names;
 * Clear, Key and Fill then read that Match together with the pack. Column names, questions and
 * topic words are compared in the reduced form made by PlainName.
 */
#include "packs/industry.h"

#include <absl/strings/str_format.h>
#include <absl/strings/str_split.h>
#include <re2/re2.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "base/errors.h"
#include "base/strings.h"
#include "base/text.h"
#include "packs/packs.h"

namespace ks::packs {
namespace {

// Throws at the first problem found. Being noreturn, it lets the checks below go on without an
// else, as what they tested holds from there on.
[[noreturn]] void Broken(std::string message) { throw Internal(std::move(message)); }

const RE2& FormulaPattern() {
  // Allows a fixed set of pieces in any order and does not parse: "SUM({amount}) /
  // NULLIF(COUNT({id}), 0)" matches, while lower-case keywords, quotes and semicolons do not.
  // Compiled once, on first use.
  static const RE2 pattern(
      R"(^(?:\s|SUM|COUNT|DISTINCT|CASE|WHEN|THEN|ELSE|END|NULLIF|COALESCE|AND|OR|[0-9.]+|[-+*/(),<>=]|\{[a-z0-9_]+\})*$)");
  return pattern;
}

const RE2& RolePlace() {
  static const RE2 pattern(R"(\{([a-z0-9_]+)\})");
  return pattern;
}

template <class Each>
void ForEachRolePlace(std::string_view expr, Each each) {
  // FindAndConsume moves this view past each place it finds, so places come from left to right and
  // a role used twice is visited twice.
  re2::StringPiece input(expr.data(), expr.size());
  std::string role;
  while (RE2::FindAndConsume(&input, RolePlace(), &role)) each(role);
}

bool Contains(const std::vector<std::string>& list, std::string_view value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void CheckMeasure(const PackMeasure& m, const std::set<std::string>& role_ids,
                  std::set<std::string>& measure_ids) {
  // The insertion doubles as the test for repeats: it reports false when an earlier measure has
  // already put the same id into the set shared by all calls.
  if (m.id.empty() || !measure_ids.insert(m.id).second) {
    Broken(absl::StrFormat("measure %s: an id of its own is needed", Quote(m.id)));
  }
  const auto default_name = m.names.find("default");
  if (default_name == m.names.end() || default_name->second.empty() || m.definition.empty()) {
    Broken(absl::StrFormat("measure %s: a default name and a definition are needed", m.id));
  }
  if (m.format != "money" && m.format != "number" && m.format != "percent") {
    Broken(absl::StrFormat("measure %s: format %s", m.id, Quote(m.format)));
  }
  if (m.at != "date" && m.at != "period")
    Broken(absl::StrFormat("measure %s: at %s", m.id, Quote(m.at)));
  if (!m.good.empty() && m.good != "higher" && m.good != "lower") {
    Broken(absl::StrFormat("measure %s: good %s", m.id, Quote(m.good)));
  }
  if (!RE2::FullMatch(m.expr, FormulaPattern())) {
    Broken(absl::StrFormat(
        "measure %s: the formula may hold only aggregates, CASE, arithmetic and {roles}", m.id));
  }
  // First each need must be a role of the pack, then each place in the formula must be among the
  // needs. Together they ensure that a formula refers only to known roles, and that Fill can test
  // the needs alone.
  for (const std::string& need : m.needs) {
    if (!role_ids.contains(need))
      Broken(absl::StrFormat("measure %s needs no role %s", m.id, Quote(need)));
  }
  ForEachRolePlace(m.expr, [&](const std::string& role) {
    if (!Contains(m.needs, role))
      Broken(absl::StrFormat("measure %s uses {%s} without needing it", m.id, role));
  });
}

}  // namespace

void CheckIndustry(const Industry& industry, std::string_view folder) {
  if (industry.id != folder || industry.kind != "industry" || industry.title.empty()) {
    Broken("pack.json: the id (its folder's name), the kind industry and a title are needed");
  }
  std::set<std::string> role_ids;
  for (const Role& role : industry.roles) {
    if (role.id.empty() || !role_ids.insert(role.id).second || role.names.empty() ||
        role.types.empty() || role.meaning.empty()) {
      Broken(absl::StrFormat("role %s: an id of its own, names, types and a meaning are needed",
                             Quote(role.id)));
    }
  }
  for (const Cannot& topic : industry.cannot) {
    if (topic.words.empty() || topic.why.empty()) Broken("cannot: words and why are needed");
  }
  std::vector<const std::vector<std::string>*> sets = {&industry.clear_match};
  for (const auto& set : industry.clear_matches) sets.push_back(&set);
  // Both the single set and the list are checked, although Clear ignores the single one when the
  // list has entries. All roles have been collected by now, so their order in the pack does not
  // matter.
  for (const auto* set : sets) {
    for (const std::string& id : *set) {
      if (!role_ids.contains(id))
        Broken(absl::StrFormat("clear_match names no role %s", Quote(id)));
    }
  }
  std::set<std::string> measure_ids;
  for (const PackMeasure& measure : industry.measures) CheckMeasure(measure, role_ids, measure_ids);
}

std::string PlainName(std::string_view s) {
  std::string lower;
  // The root locale keeps lower-casing the same on every computer; under Turkish rules "ID" would
  // get a dotless i and no longer become "id".
  icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())))
      .toLower(icu::Locale::getRoot())
      .toUTF8String(lower);
  std::string out;
  out.reserve(lower.size());
  bool pending_separator = false;
  for (char c : lower) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      // A run of other characters becomes one underscore, written only when a kept character
      // follows, so none stands at either end: " Amount (INR) " gives "amount_inr". Bytes of
      // non-ASCII letters count as separators too, so "Café Total" gives "caf_total".
      if (pending_separator && !out.empty()) out.push_back('_');
      pending_separator = false;
      out.push_back(c);
    } else {
      pending_separator = true;
    }
  }
  return out;
}

Match MatchTable(const Industry& industry, std::string_view table,
                 const std::vector<Column>& columns) {
  std::map<std::string, const Column*> by_plain_name;
  for (const Column& column : columns)
    by_plain_name[PlainName(column.name)] = &column;  // later wins
  // A column fills at most one role. Roles are served in pack order, so an earlier role takes a
  // column that a later one also names.
  std::set<const Column*> claimed;
  Match match{std::string(table), {}};
  for (const Role& role : industry.roles) {
    for (const std::string& name : role.names) {
      // Role names are looked up as written, without PlainName, so a pack must list them in plain
      // form: "invoice_no" finds a column "Invoice No.", "Invoice No" finds nothing.
      const auto it = by_plain_name.find(name);
      if (it == by_plain_name.end()) continue;
      const Column* column = it->second;
      // A column that is taken or of the wrong kind does not end the search; the role's next name
      // is tried, and a role without a fit is simply left out of the match.
      if (claimed.contains(column) || !Contains(role.types, column->kind)) continue;
      match.roles[role.id] = column->name;
      claimed.insert(column);
      break;
    }
  }
  return match;
}

// One fully matched set is enough. The list of sets, when it has entries, replaces the single set
// instead of adding to it.
bool Clear(const Match& match, const Industry& industry) {
  std::vector<const std::vector<std::string>*> sets;
  if (industry.clear_matches.empty()) {
    sets.push_back(&industry.clear_match);
  } else {
    for (const auto& set : industry.clear_matches) sets.push_back(&set);
  }
  for (const auto* set : sets) {
    // all_of is true for an empty range, so without this line an empty set would make every table
    // a clear match.
    if (set->empty()) continue;
    const bool all = std::all_of(set->begin(), set->end(),
                                 [&](const std::string& id) { return match.roles.contains(id); });
    if (all) return true;
  }
  return false;
}

// Returns the first matched role of kind "key" in pack order, or an empty KeyColumn. The result
// points into the pack, which must outlive it.
KeyColumn Key(const Match& match, const Industry& industry) {
  for (const Role& role : industry.roles) {
    if (role.kind != "key") continue;
    if (const auto it = match.roles.find(role.id); it != match.roles.end())
      return {&role, it->second};
  }
  return {};
}

std::optional<std::string> Fill(const Match& match, const PackMeasure& measure,
                                const std::function<std::string(std::string_view)>& quote) {
  // One unmatched need gives nullopt, so a measure is filled completely or not at all.
  for (const std::string& need : measure.needs) {
    if (!match.roles.contains(need)) return std::nullopt;
  }
  std::string out;
  re2::StringPiece input(measure.expr.data(), measure.expr.size());
  const char* copied_to = input.data();
  std::string role;
  while (RE2::FindAndConsume(&input, RolePlace(), &role)) {
    // input now starts just past the place; the place itself is "{" role "}".
    const char* place_end = input.data();
    // The 2 stands for the braces. In "SUM({amount})" the view stands at offset 12 after the
    // match, and 12 - 6 - 2 = 4 is the opening brace; "SUM(" is copied, then the quoted column,
    // and the last append adds ")".
    const char* place_begin = place_end - role.size() - 2;
    out.append(copied_to, place_begin);
    const auto it = match.roles.find(role);
    // A place whose role is not in "needs" is refused at load; write it back unchanged if met.
    out += it != match.roles.end() ? quote(it->second) : StrCat("{", role, "}");
    copied_to = place_end;
  }
  out.append(copied_to, measure.expr.data() + measure.expr.size());
  return out;
}

// Prefers the region's own name, then the default one; CheckMeasure insists on a default, so the
// empty result is left for measures that did not pass it.
std::string NameIn(const PackMeasure& measure, const Region& region) {
  if (const auto it = measure.names.find(region.id); it != measure.names.end()) return it->second;
  if (const auto it = measure.names.find("default"); it != measure.names.end()) return it->second;
  return {};
}

std::string Name(const PackMeasure& measure) { return NameIn(measure, *Active()); }

const Cannot* CannotFor(const Industry& industry, std::string_view question) {
  // Underscores at both ends make the search match whole words only: "What tax is due?" becomes
  // "_what_tax_is_due_" and contains "_tax_", while "taxi" does not. Phrases of several words work
  // the same way.
  const std::string q = StrCat("_", PlainName(question), "_");
  for (const Cannot& topic : industry.cannot) {
    for (const std::string& word : topic.words) {
      const std::string plain = PlainName(word);
      // A word without letters or digits reduces to nothing and would be searched as "__", which
      // is exactly what an empty question becomes; the test keeps the two from matching. The
      // pointer returned belongs to the pack.
      if (!plain.empty() && q.find(StrCat("_", plain, "_")) != std::string::npos) return &topic;
    }
  }
  return nullptr;
}

// Compares the whole name, unlike CannotFor: "Profit Margin" equals "profit_margin", but a topic
// word "profit" alone does not name it.
bool Names(const Cannot& topic, std::string_view name) {
  const std::string plain = PlainName(name);
  return std::any_of(topic.words.begin(), topic.words.end(),
                     [&](const std::string& word) { return PlainName(word) == plain; });
}

std::set<std::string> Disabled(std::string_view setting) {
  std::set<std::string> ids;
  for (absl::string_view piece : absl::StrSplit(ToAbsl(setting), ',')) {
    // Blanks and empty pieces drop out and repeats merge, so "a, b,,a" gives the two ids a and b.
    const std::string_view id = TrimSpace(ToStd(piece));
    if (!id.empty()) ids.emplace(id);
  }
  return ids;
}

}  // namespace ks::packs

// The saved view an expert's query over joined tables makes.
#include <absl/strings/ascii.h>
#include <absl/strings/str_join.h>

#include <map>
#include <set>

#include "answer/ascii.h"
#include "answer/saved_views_vocab.h"
#include "answer/sql_scan.h"
#include "learn/propose.h"
#include "learn/shape_reading.h"

namespace ks::learn {
namespace {

using answer::Lower;

constexpr size_t kViewNameMostChars = 60;

// One column of the view: where it comes from and what it is called in the view.
struct ViewRef {
  std::string qualifier;
  std::string column;  // as the table has it
  const answer::VColumn* source = nullptr;
  std::string name;  // in the view
};

// The tables of a joined query, each noted under its name, vocabulary name and alias.
struct Joined {
  std::vector<const answer::VTable*> tables;  // in the query's order, one per shape table
  std::map<std::string, const answer::VTable*> noted;

  // The alias, else the name, of the last shape table that is `table`.
  std::string QualifierOf(const answer::SqlShape& shape, const answer::VTable* table) const {
    std::string qualifier;
    for (size_t index = 0; index < tables.size(); ++index) {
      if (tables[index] != table) continue;
      const answer::ShapeTable& written = shape.tables[index];
      qualifier = written.alias.empty() ? written.name : written.alias;
    }
    return qualifier;
  }
};

std::optional<Joined> NoteTables(const answer::Vocab& vocab, const answer::SqlShape& shape) {
  Joined joined;
  for (const answer::ShapeTable& written : shape.tables) {
    const answer::VTable* table = vocab.Table(written.name);
    if (table == nullptr || table->kind == "saved_view") return std::nullopt;
    joined.tables.push_back(table);
    for (const std::string& name : {written.name, table->name, table->ref, written.alias}) {
      if (!name.empty()) joined.noted[Lower(name)] = table;
    }
  }
  return joined;
}

// The table of an unqualified column: the one joined table that has it, else none.
const answer::VTable* OnlyTableWith(const Joined& joined, const std::string& column) {
  const answer::VTable* found = nullptr;
  for (const answer::VTable* table :
       std::set<const answer::VTable*>(joined.tables.begin(), joined.tables.end())) {
    if (table->Column(column) == nullptr) continue;
    if (found != nullptr) return nullptr;
    found = table;
  }
  return found;
}

// Every column the query reads outside its join conditions, each once; none when one cannot be
// placed in exactly one table.
std::optional<std::vector<ViewRef>> ViewColumns(const answer::SqlShape& shape,
                                                const Joined& joined) {
  std::vector<ViewRef> refs;
  std::set<std::string> seen;
  for (const ColumnRef& ref : ColumnRefs(shape)) {
    const answer::VTable* table = nullptr;
    if (!ref.qualifier.empty()) {
      auto it = joined.noted.find(Lower(ref.qualifier));
      if (it != joined.noted.end()) table = it->second;
    } else {
      table = OnlyTableWith(joined, ref.name);
    }
    const answer::VColumn* column = table == nullptr ? nullptr : table->Column(ref.name);
    if (column == nullptr) return std::nullopt;
    const std::string qualifier =
        ref.qualifier.empty() ? joined.QualifierOf(shape, table) : ref.qualifier;
    if (!seen.insert(Lower(qualifier + "." + column->name)).second) continue;
    refs.push_back({.qualifier = qualifier, .column = column->name, .source = column});
  }
  if (refs.empty()) return std::nullopt;
  std::map<std::string, std::set<std::string>> qualifiers;  // column -> its qualifiers
  for (const ViewRef& ref : refs) qualifiers[Lower(ref.column)].insert(Lower(ref.qualifier));
  for (ViewRef& ref : refs) {
    ref.name = qualifiers[Lower(ref.column)].size() > 1
                   ? answer::Snake(ref.qualifier) + "_" + ref.column
                   : ref.column;
  }
  return refs;
}

// The first `most` characters of a UTF-8 text.
std::string FirstChars(const std::string& text, size_t most) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); ++at) {
    if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
    if (count++ == most) return text.substr(0, at);
  }
  return text;
}

// The view's renaming: a column of the query becomes its name in the view.
Renaming ViewRenaming(const answer::SqlShape& shape, const Joined& joined,
                      const std::vector<ViewRef>& refs) {
  std::map<std::string, std::string> named;  // "qualifier.column" in lower case -> name
  std::vector<std::pair<std::string, std::string>> in_order;
  for (const ViewRef& ref : refs) {
    const std::string key = Lower(ref.qualifier + "." + ref.column);
    named[key] = ref.name;
    in_order.emplace_back(key, ref.name);
  }
  return
      [&shape, &joined, named, in_order](const std::string& qualifier, const std::string& column) {
        if (qualifier.empty()) {
          const std::string ending = "." + Lower(column);
          for (const auto& [key, name] : in_order) {
            if (key.ends_with(ending)) return name;
          }
          return column;
        }
        if (auto it = named.find(Lower(qualifier + "." + column)); it != named.end()) {
          return it->second;
        }
        if (auto table = joined.noted.find(Lower(qualifier)); table != joined.noted.end()) {
          const std::string own = joined.QualifierOf(shape, table->second);
          if (auto it = named.find(Lower(own + "." + column)); it != named.end()) return it->second;
        }
        return column;
      };
}

}  // namespace

std::optional<Proposal> ViewProposal(const answer::Vocab& vocab, const answer::Calendar& calendar,
                                     std::string_view question, const answer::SqlShape& shape) {
  const std::optional<Joined> joined = NoteTables(vocab, shape);
  if (!joined) return std::nullopt;
  const std::optional<std::vector<ViewRef>> refs = ViewColumns(shape, *joined);
  if (!refs) return std::nullopt;
  std::vector<std::string> entries;
  std::vector<store::ViewColumn> columns;
  for (const ViewRef& ref : *refs) {
    std::string entry = ref.qualifier + "." + ref.column;
    if (ref.name != ref.column) entry += " AS " + ref.name;
    entries.push_back(std::move(entry));
    columns.push_back({ref.name, ref.source->kind, ref.source->db_type});
  }
  std::vector<std::string> labels;
  for (const answer::VTable* table : joined->tables) labels.push_back(table->label);
  std::string name = absl::StrJoin(labels, " with ");
  if (!name.empty()) name[0] = absl::ascii_toupper(static_cast<unsigned char>(name[0]));
  ViewDraft draft{
      .name = FirstChars(name, kViewNameMostChars),
      .sql = "SELECT " + absl::StrJoin(entries, ", ") + "\nFROM " + shape.from_text,
      .description = "Made from an expert's query: " + absl::StrJoin(labels, ", ") + " joined.",
      .columns = std::move(columns)};
  const answer::VTable view_table =
      answer::NewViewTable(0, draft.name, draft.Ref(), draft.sql, nullptr, draft.columns, {});
  const ShapeReading read =
      ChoicesFromShapeOn(vocab, calendar, question,
                         RenameShape(shape, ViewRenaming(shape, *joined, *refs)), view_table);
  if (!read.ok) return std::nullopt;
  std::string label =
      "Add a saved view: " + draft.name + " (" + absl::StrJoin(labels, " joined to ") + ")";
  if (read.draft) label += ", with the measure " + read.draft->name;
  return Proposal{.kind = "view",
                  .label = std::move(label),
                  .detail =
                      "The joined rows become one more table the chat can use \u2014 "
                      "choices, chips and cards work over it \u2014 and questions that "
                      "name it are read over it.",
                  .general = true,
                  .measure = read.draft,
                  .view = std::move(draft),
                  .choices = read.choices};
}

}  // namespace ks::learn

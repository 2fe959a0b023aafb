#include "app/masking.h"

#include <set>

#include "access/visibility.h"
#include "store/sources.h"

namespace ks::app {
namespace {

// The dialect the query was written in, as the guard's tokenizer names it.
std::string MaskingEngine(const plugin::Source& source) {
  const std::string engine = source.GetDialect().engine;
  for (std::string_view known : {"postgres", "mysql", "mssql", "oracle"}) {
    if (engine == known) return engine;
  }
  return "postgres";
}

bool Maskable(const plugin::ResultColumn& column) {
  return column.kind != plugin::kColumnNumber && column.kind != plugin::kColumnDate &&
         column.kind != plugin::kColumnBool;
}

}  // namespace

std::vector<MaskMode> MaskedColumns(store::Store& store, const store::User* user,
                                    const plugin::Source& source, int64_t source_id,
                                    const std::string& sql, const plugin::Result& result) {
  std::vector<MaskMode> modes(result.columns.size(), MaskMode::kNone);
  if (access::SeesPersonal(user)) return modes;

  // Masking fails closed: when the personal columns cannot be known, every column that is not
  // a number, a date or a flag is hidden.
  bool unknown = false;
  std::set<std::string> personal;
  try {
    personal = store::PersonalColumns(store, source_id);
  } catch (const std::exception&) {
    // Any failure to know them masks more, never less.
    unknown = true;
  }
  std::vector<live::answerkit::CatalogTable> tables;
  try {
    const plugin::Catalog catalog = source.Introspect(Context());
    for (const plugin::Table& table : catalog.tables) {
      live::answerkit::CatalogTable& named = tables.emplace_back();
      named.schema = table.schema;
      named.name = table.name;
      for (const plugin::Column& column : table.columns) {
        named.columns.push_back(column.name);
        if (column.personal) personal.insert(plugin::Ref(table) + "." + column.name);
      }
    }
  } catch (const std::exception&) {
    // Any failure to know them masks more, never less.
    unknown = true;
  }
  std::vector<std::string> names;
  for (const plugin::ResultColumn& column : result.columns) {
    names.push_back(column.name);
    if (live::answerkit::LooksPersonal(column.name)) personal.insert("result." + column.name);
  }
  modes = live::answerkit::MaskModes(sql, MaskingEngine(source), names, personal, &tables, false);
  if (unknown) {
    for (size_t index = 0; index < result.columns.size(); ++index) {
      if (Maskable(result.columns[index])) modes[index] = MaskMode::kHidden;
    }
  }
  return modes;
}

nlohmann::json ApplyMask(MaskMode mode, const nlohmann::json& value) {
  return live::answerkit::Apply(mode, value);
}

}  // namespace ks::app

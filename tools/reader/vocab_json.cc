/*
 * Builds an answer::Vocab from a JSON fixture. VocabFromFile reads the whole file, parses it and
 * hands the result to VocabFromJson, which turns tables and views into VTable objects column by
 * column, then adds measures and rules. Optional keys fall back to defaults, while required ones
 * are fetched with at(). The helpers check nothing themselves: a missing required key or a wrong
 * type throws out of them and becomes InvalidArgument in VocabFromJson.
 */
#include "reader/vocab_json.h"

#include <fstream>
#include <sstream>

#include "base/errors.h"
#include "base/strings.h"

namespace ks::reader {
namespace {

using nlohmann::json;

// A missing key gives an empty list; a key that is present but not an array of strings throws.
std::vector<std::string> Texts(const json& object, const char* key) {
  return object.value(key, std::vector<std::string>{});
}

answer::VColumn ColumnFromJson(const json& in) {
  answer::VColumn column;
  column.name = in.at("name").get<std::string>();
  column.kind = in.value("kind", "text");
  column.db_type = in.value("db_type", "");
  column.role = in.value("role", "");
  column.is_main = in.value("main", false);
  column.format = in.value("format", "");
  // The name must already be set here, since the default chat name is made from it.
  column.chat = in.value("chat", answer::Words(column.name));
  column.heading = in.value("heading", "");
  column.synonyms = Texts(in, "synonyms");
  column.samples = Texts(in, "samples");
  column.total_row_labels = Texts(in, "total_row_labels");
  column.personal = in.value("personal", false);
  column.hidden = in.value("hidden", false);
  column.from_dict = in.value("dict", false);
  column.text_date = in.value("text_date", "");
  // A number kept as text with a unit word ("3,465 ft"): the unit, "" for none.
  if (in.contains("text_number")) column.text_number = in.at("text_number").get<std::string>();
  // -1 marks a count that was not given, as 0 is a real count; the int64_t default also fixes the
  // type the value is read as.
  column.distinct = in.value("distinct", int64_t{-1});
  column.filled = in.value("filled", int64_t{-1});
  // The smallest and largest value of a number column, when measured.
  if (in.contains("least")) column.least = in.at("least").get<double>();
  if (in.contains("most")) column.most = in.at("most").get<double>();
  // How the load read the column's all-number dates ("dmy" or "mdy"), when known.
  column.date_order = in.value("date_order", "");
  // The first and last year of a date column, when measured.
  if (in.contains("first_year")) column.first_year = in.at("first_year").get<int>();
  if (in.contains("last_year")) column.last_year = in.at("last_year").get<int>();
  // What the engine's look-up of unsampled cells leaves on a column for one question.
  column.looked_up = in.value("looked_up", false);
  column.one_row_each = in.value("one_row_each", false);
  return column;
}

answer::VTable TableFromJson(const json& in) {
  answer::VTable table;
  table.ref = in.at("ref").get<std::string>();
  // Without a dot rfind gives npos, and npos + 1 wraps to 0, so the whole ref becomes the name.
  // "a.b.orders" splits at the last dot into schema "a.b" and name "orders".
  table.name = table.ref.substr(table.ref.rfind('.') + 1);
  if (table.ref.find('.') != std::string::npos) {
    table.schema = table.ref.substr(0, table.ref.rfind('.'));
  }
  table.label = in.value("label", "");
  table.synonyms = Texts(in, "synonyms");
  table.rows = in.value("rows", int64_t{0});
  table.repeats = Texts(in, "repeats");
  for (const json& column : in.at("columns")) table.AddColumn(ColumnFromJson(column));
  return table;
}

}  // namespace

answer::Vocab VocabFromJson(const json& in) {
  try {
    answer::Vocab vocab;
    vocab.source_id = in.value("source_id", int64_t{0});
    vocab.kind = in.value("kind", "");
    vocab.dialect.engine = in.value("engine", "");
    for (const json& table : in.at("tables")) vocab.AddTable(TableFromJson(table));
    for (const json& view : in.value("views", json::array())) {
      // A view has the same form as a table, so it needs "ref" and "columns" too. Its kind and row
      // count are then overwritten, whatever the JSON says.
      answer::VTable table = TableFromJson(view);
      table.kind = "saved_view";
      table.rows = -1;
      vocab.AddView(std::move(table));
    }
    for (const json& item : in.value("measures", json::array())) {
      answer::StoreMeasure measure;
      measure.id = item.at("id").get<int64_t>();
      measure.name = item.at("name").get<std::string>();
      measure.table_ref = item.value("table", "");
      measure.synonyms = Texts(item, "synonyms");
      // Set here for each measure; a "status" key in the JSON is not read.
      measure.status = "published";
      vocab.measures.push_back(std::move(measure));
    }
    for (const json& item : in.value("rules", json::array())) {
      answer::Rule rule;
      rule.id = item.value("id", int64_t{0});
      rule.machine.kind = item.value("kind", "word");
      rule.machine.word = item.value("word", "");
      rule.machine.table = item.value("table", "");
      rule.machine.column = item.value("column", "");
      rule.machine.measure = item.value("measure", "");
      rule.machine.phrase = item.value("phrase", "");
      vocab.rules.push_back(std::move(rule));
    }
    return vocab;
  } catch (const json::exception& error) {
    throw InvalidArgument(StrCat("the vocabulary is not readable: ", error.what()));
  }
}

answer::Vocab VocabFromFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw NotFound(StrCat("cannot open the vocabulary file ", path));
  std::stringstream text;
  text << file.rdbuf();
  // The false turns parse exceptions off, so bad text comes back as a discarded value and the
  // error can name the file.
  const json parsed = json::parse(text.str(), nullptr, false);
  if (parsed.is_discarded()) throw InvalidArgument(StrCat(path, " is not JSON"));
  return VocabFromJson(parsed);
}

}  // namespace ks::reader

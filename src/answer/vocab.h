// File: answer/vocab.h
//
// Vocab: everything the reader, the check, the SQL writer and the model prompts know about one
// data source: its tables and columns as the last successful test found them, enriched with the
// data dictionary, the published measures and rules, sampled values, grains, semantics and the
// published saved views.
//
// A vocabulary is built for one use by BuildVocab, completed by its builder (saved views,
// semantics, grains) and then only read. It is a plain value: copying keeps its look-ups valid.
// Not safe for concurrent writes; concurrent reads are fine.
//
// Example:
//   Vocab vocab = BuildVocab(in);
//   if (const VTable* table = vocab.Table("[dbo].[sales]")) {
//     const VColumn* amount = table->Column("sales.amount");
//   }
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "answer/choices.h"
#include "plugin/records.h"
#include "store/dictionary.h"
#include "store/rules_measures.h"

namespace ks::answer {

// The data dictionary, measures and rules of a source, as the store keeps them.
using DictEntry = store::DictEntry;
using StoreMeasure = store::Measure;
using StoreRule = store::Rule;

// The machine form of a rule. JSON keys: "kind", "table", "filter", "word", "column",
// "measure", "phrase".
struct RuleMachine {
  std::string kind;   // "default_filter", "default_period", "date_column" or "word"
  std::string table;  // empty: every table
  std::optional<Filter> filter;
  std::string word;
  std::string column;
  std::string measure;
  std::string phrase;
};

struct Rule {
  int64_t id = 0;
  std::string sentence;
  RuleMachine machine;
};

// Reads a rule's machine text; nullopt when it is not a JSON object of the expected shape or
// has no kind.
std::optional<RuleMachine> ParseRuleMachine(std::string_view text);

struct VColumn {
  std::string name;
  std::string words;  // the name as words (Words), worked out once when the column is added
  std::string db_type;
  std::string kind;  // "number", "date", "text", "bool" or another kind
  std::string chat;  // the dictionary's chat name, else the name as words
  // The heading the source gave the column where it differs from the name ("Won\n(PG)" of
  // won_pg); empty otherwise.
  std::string heading;
  std::string meaning;
  std::vector<std::string> synonyms;
  bool personal = false;  // never sampled, never shown
  // A personal column opened to one who may see its values: still never sampled, and still
  // the column of people's names that a ranking of people is named by.
  bool personal_opened = false;
  bool hidden = false;  // not shown in chat
  std::string role;     // "", "measure", "grouping", "date", "id" or "filter"
  bool is_main = false;
  std::string format;  // "money", "number", "percent", "date" or ""
  // The dictionary's currency, else the one a loaded file's amounts were typed in.
  std::string currency;
  std::string comment;
  std::vector<std::string> samples;
  // Set for one reading only, on a column not wholly sampled whose samples hold the cells a
  // look-up found for the question's own words; `one_row_each` when each of its samples stands
  // on one row.
  bool looked_up = false;
  bool one_row_each = false;
  int64_t distinct = -1;  // negative when unknown
  int64_t filled = -1;    // rows with a value; negative when unknown
  // A number column's smallest and largest value, when the source measured them; unknown for
  // most live databases.
  std::optional<double> least;
  std::optional<double> most;
  // A date column's first and last year, when the source measured them; unknown for most live
  // databases.
  std::optional<int> first_year;
  std::optional<int> last_year;
  bool from_dict = false;
  bool guessed = false;
  std::string semantic;
  bool semantic_guessed = false;
  // A date column whose file keeps it as text: the form its values read in ("%b %d %Y").
  std::string text_date;
  // A number column whose file keeps it as text: the unit word its figures carry ("" for none);
  // its cells without a figure are left out.
  std::optional<std::string> text_number;
  // Set with text_number when each figure is followed by a bracket of one number that says
  // something of it ("12.21 (+0.7)", "947 (289)"): the figure is the leading number.
  bool text_number_bracketed = false;
  // Set with text_number when some figures are followed by a bracket of words that says
  // something of them ("2 (5 broadcasts)"): the figure is the number before the bracket.
  bool text_number_noted = false;
  // Cells of a loaded file's column that label rows whose figures add up the other rows, as the
  // load found them by their sums rather than by a word of totals.
  std::vector<std::string> total_row_labels;
  // How the load read this column's all-number dates ("dmy" or "mdy"); empty when unknown.
  std::string date_order;

  struct Shown {
    std::string format;
    std::string currency;
  };
  // The display format and currency of the column: the dictionary's, else money in the currency
  // its cells were typed in, else guessed from the column's kind and name ("money"/"INR" for
  // Amount_INR, "percent" for discount_pct).
  Shown ColumnFormat() const;

  // The unit SQL reads the figures kept as text through: text_number, closed by the mark of a
  // bracket after each figure where there is one. REQUIRES: text_number.
  std::string TextNumberReading() const;
};

struct TableTerms;  // answer/table_terms.h

// Keeps the terms worked out from one table alone (TableTerms) once they are first asked for.
// A copy starts empty, so that a copy changed for one reading works out its own; the owner
// forgets them whenever it hands out mutable access. Asking from several threads at once is
// safe: the first works them out under the lock, the others wait for it. Nothing called while
// they are worked out (WorkOutTableTerms) may ask for them again: that waits on the lock it holds.
class TableTermsSlot {
 public:
  TableTermsSlot() = default;
  TableTermsSlot(const TableTermsSlot&) {}
  TableTermsSlot& operator=(const TableTermsSlot&);
  ~TableTermsSlot() = default;

  const TableTerms& Get(const class VTable& table) const;
  // Not safe while another thread reads the table; nor are the changes it goes with.
  void Forget();

 private:
  mutable std::mutex mu_;
  mutable std::atomic<const TableTerms*> ready_{nullptr};
  mutable std::shared_ptr<const TableTerms> terms_;  // guarded by mu_
};

class VTable {
 public:
  std::string ref;  // "schema.name", or the name when there is no schema
  std::string schema;
  std::string name;
  std::string label;
  std::string comment;
  int64_t rows = 0;  // -1 for a saved view
  std::string kind;  // the catalogue's kind; "saved_view" for a saved view
  std::string grain;
  std::vector<std::string> repeats;
  // Saved views only.
  std::string view_sql;
  int64_t view_id = 0;
  std::vector<std::string> synonyms;
  std::string attention;

  const std::vector<VColumn>& Columns() const { return columns_; }
  // Mutable access for completing the vocabulary (semantics); names must not change. The terms
  // worked out so far are forgotten: change the columns before the table is read again.
  std::vector<VColumn>& MutableColumns() {
    terms_.Forget();
    return columns_;
  }
  // Appends a column and indexes it under its lower-case name (a later one wins).
  void AddColumn(VColumn column);

  // Finds a column by name or chat name as a person or a model wrote it: quotes, backticks and
  // brackets trimmed; "sales.amount" finds amount. Null when there is none.
  const VColumn* Column(std::string_view text) const;
  // The visible date columns, best first: main date role, date role, names with "order" or
  // "sale", names with "invoice", then the rest, each group in column order.
  std::vector<const VColumn*> DateColumns() const;

  // The terms that depend on this table alone, worked out on the first call after the table
  // was built or last changed. Valid until the table changes.
  const TableTerms& Terms() const { return terms_.Get(*this); }

 private:
  std::vector<VColumn> columns_;
  TableTermsSlot terms_;
  std::unordered_map<std::string, size_t> by_name_;  // lower-case name -> index
};

class Vocab {
 public:
  int64_t source_id = 0;
  std::string source_name;
  std::string kind;  // plug-in kind, "live" when not registered
  plugin::Dialect dialect;
  std::vector<StoreMeasure> measures;  // published, by name
  std::vector<Rule> rules;

  const std::vector<VTable>& Tables() const { return tables_; }
  // Forgets the terms each table worked out: change the tables before they are read again.
  std::vector<VTable>& MutableTables();
  const std::vector<VTable>& Views() const { return views_; }

  // Appends a catalogue table, indexed under its lower-case ref and bare name.
  void AddTable(VTable table);
  // What AddView does when a table or view already holds the view's reference: kReplace makes
  // the look-up find the new view (a draft tried in place of a published one); kKeep leaves
  // the look-up as it is (a published view never hides a catalogue table). Either way the view
  // is appended to Views().
  enum class RefClash { kReplace, kKeep };
  // Appends a saved view, indexed under its lower-case ref as `clash` says.
  void AddView(VTable view, RefClash clash = RefClash::kReplace);

  // Finds a table by reference, name or label as a person or a model wrote it ("sales",
  // "\"Sales\"", "[dbo].[sales]"). Null when there is none.
  const VTable* Table(std::string_view text) const;
  // The table `text` names as Table() finds it or, when `text` is empty, the source's one table;
  // null otherwise.
  const VTable* TableOrOnly(std::string_view text) const;
  // The first measure with that id, or null.
  const StoreMeasure* Measure(int64_t id) const;
  // The first measure whose name, else one of whose synonyms, equals `name` ignoring case.
  const StoreMeasure* MeasureNamed(std::string_view name) const;
  // "ref.column" for every personal column of the catalogue tables (not saved views).
  std::set<std::string> PersonalColumns() const;

  // Which sampled values a model may see; given by the caller.
  using ValueFilter = std::function<std::vector<std::string>(const VColumn&)>;
  // Appends the table's description for a model prompt.
  void DescribeTable(const VTable& table, std::string& out, const ValueFilter& filter) const;

 private:
  struct Slot {
    bool view = false;
    size_t index = 0;
  };
  std::vector<VTable> tables_;
  std::vector<VTable> views_;
  std::unordered_map<std::string, Slot> by_ref_;
};

// Inputs of BuildVocab.
struct VocabInputs {
  int64_t source_id = 0;
  std::string source_name;
  std::string kind;
  plugin::Snapshot snapshot;
  std::vector<DictEntry> dictionary;
  // Sampled values keyed by "table ref.column" (or "name.column").
  std::unordered_map<std::string, std::vector<std::string>> samples;
  // Text columns of loaded files whose values read as dates, keyed as `samples`: their form.
  std::unordered_map<std::string, std::string> text_dates;
  // Text columns of loaded files whose values read as figures, keyed as `samples`: their unit.
  std::unordered_map<std::string, std::string> text_numbers;
  plugin::Dialect dialect;
  std::vector<StoreMeasure> measures;
  std::vector<StoreRule> rules;
};

// Builds the vocabulary; never fails (an unreadable rule is left out).
Vocab BuildVocab(const VocabInputs& in);

// How a column's name speaks of money: kYes when a word names money ("amount", "Net sales",
// "fee_usd"); kQualifierOnly when its words only qualify a figure ("Total", "Net value"), which
// is money only where the figures say so; kNo otherwise ("Total points", "Goals", "Network").
enum class MoneyName { kNo, kQualifierOnly, kYes };
MoneyName MoneyInName(std::string_view name);

// A table or column name as lower-case words: "customerID" -> "customer id",
// "Net-Sales.2024" -> "net sales 2024".
std::string Words(std::string_view name);
// Each text in single quotes, single quotes inside doubled and line breaks made blanks.
std::vector<std::string> QuoteAll(const std::vector<std::string>& texts);
// Runs of white space made one blank, ends trimmed.
std::string OneLine(std::string_view text);

}  // namespace ks::answer

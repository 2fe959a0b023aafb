/*
 * Chooses which tables to describe for a question and writes them as text. Select takes a small
 * catalogue whole and otherwise asks Rank, which scores tables by the words they share with the
 * question and adds foreign-key neighbours. Each candidate then goes through Render and is kept if
 * it fits the budget. Tables are passed as pointers into the catalogue, and the same schema.table
 * key finds meanings, samples and duplicates.
 */
#include "live/schema/select.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>

#include <algorithm>
#include <set>

#include "base/strings.h"
#include "base/text.h"

namespace ks::live::schema {
namespace {

// With exactly 25 tables there is still no ranking; it starts at 26.
constexpr size_t kSmallCatalogue = 25;
// Only this many of the best matches bring in their neighbours.
constexpr size_t kNeighbourSources = 8;
constexpr size_t kMostDescriptionBytes = 160;
constexpr size_t kMostSampleBytes = 40;
constexpr size_t kMostSamples = 8;

std::string Key(const connectors::Table& table) {
  return ks::StrCat(table.schema, ".", table.name);
}

// A stored meaning wins over the database's own comment unless it is blank. The text comes back
// untrimmed; OneLine tidies it.
std::string MeaningOr(const std::map<std::string, std::string>& meanings, const std::string& key,
                      const std::string& comment) {
  auto found = meanings.find(key);
  if (found != meanings.end() && !TrimSpace(found->second).empty()) return found->second;
  return TrimSpace(comment).empty() ? "" : comment;
}

// Words of a text, lower-cased, with singular forms of plurals added.
std::vector<std::string> Terms(std::string_view text) {
  std::vector<std::string> terms;
  std::string word;
  const std::string lower = absl::AsciiStrToLower(ToAbsl(text));
  auto flush = [&] {
    if (word.empty()) return;
    terms.push_back(word);
    // "categories" adds "category" and "orders" adds "order", while "gas" is too short to lose its
    // s. The original word is kept in each case.
    if (word.size() >= 4 && word.ends_with("ies")) {
      terms.push_back(word.substr(0, word.size() - 3) + "y");
    } else if (word.size() > 3 && word.back() == 's') {
      terms.push_back(word.substr(0, word.size() - 1));
    }
    word.clear();
  };
  for (unsigned char c : lower) {
    // Bytes of multi-byte characters count as letters, so accented words stay whole.
    if (absl::ascii_isalnum(c) || c >= 0x80) {
      word += static_cast<char>(c);
    } else {
      flush();
    }
  }
  // The last word has no separator after it, so it must be flushed here.
  flush();
  return terms;
}

// Splits at underscores, spaces, hyphens and changes of case: OrderItems gives order, items and
// item.
std::vector<std::string> SplitIdent(std::string_view name) {
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part.empty()) return;
    const std::string lower = absl::AsciiStrToLower(part);
    parts.push_back(lower);
    if (lower.size() >= 4 && lower.back() == 's')
      parts.push_back(lower.substr(0, lower.size() - 1));
    part.clear();
  };
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '_' || c == ' ' || c == '-') {
      flush();
      continue;
    }
    // Splits only where a capital follows a small letter, so a run of capitals stays together and
    // customerID gives customer and id.
    if (i > 0 && absl::ascii_isupper(c) && absl::ascii_islower(name[i - 1])) flush();
    part += c;
  }
  flush();
  return parts;
}

// A part of the table name found in the question counts 3, a part of a column name 1, a word of
// the table's description 1 and of a column's 0.5. For "revenue by region", a table sales with
// columns region and revenue and no descriptions scores 2.
double Score(const connectors::Table& table, const std::set<std::string>& question,
             const std::map<std::string, std::string>& meanings) {
  double score = 0;
  for (const std::string& part : SplitIdent(table.name)) score += question.contains(part) ? 3 : 0;
  auto described = [&](const std::string& key, const std::string& comment, double weight) {
    auto meaning = meanings.find(key);
    const std::string text =
        ks::StrCat(comment, " ", meaning == meanings.end() ? "" : meaning->second);
    const std::vector<std::string> all = Terms(text);
    double sum = 0;
    // The set counts a repeated word once, and words of three bytes or fewer are ignored as too
    // common.
    for (const std::string& term : std::set<std::string>(all.begin(), all.end())) {
      if (term.size() > 3 && question.contains(term)) sum += weight;
    }
    return sum;
  };
  score += described(Key(table), table.comment, 1);
  for (const connectors::Column& column : table.columns) {
    for (const std::string& part : SplitIdent(column.name)) {
      // Leaves out short parts such as id, which would match in many tables.
      if (part.size() > 2 && question.contains(part)) score += 1;
    }
    score += described(ks::StrCat(Key(table), ".", column.name), column.comment, 0.5);
  }
  return score;
}

// Orders matching tables by score and puts their neighbours after them, each table once. When
// nothing matches, the result is empty and Select shows no table.
std::vector<const connectors::Table*> Rank(const connectors::Catalog& catalog,
                                           std::string_view question,
                                           const std::map<std::string, std::string>& meanings) {
  const std::vector<std::string> words = Terms(question);
  const std::set<std::string> terms(words.begin(), words.end());
  struct Scored {
    const connectors::Table* table;
    double score;
  };
  std::vector<Scored> scored;
  for (const connectors::Table& table : catalog.tables) {
    if (double score = Score(table, terms, meanings); score > 0) scored.push_back({&table, score});
  }
  // Equal scores are ordered by the larger row estimate, and after that by catalogue order, which
  // the stable sort keeps.
  std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.table->row_estimate > b.table->row_estimate;
  });
  std::vector<const connectors::Table*> ranked;
  std::set<std::string> seen;
  auto add = [&](const connectors::Table* table) {
    if (seen.insert(Key(*table)).second) ranked.push_back(table);
  };
  for (const Scored& entry : scored) add(entry.table);
  const size_t sources = std::min(ranked.size(), kNeighbourSources);
  // A copy is needed because add appends to ranked, which can move its storage. It also keeps
  // neighbours from bringing in neighbours of their own.
  const std::vector<const connectors::Table*> top(ranked.begin(), ranked.begin() + sources);
  for (const connectors::Table* table : top) {
    for (const connectors::ForeignKey& key : table->foreign_keys) {
      for (const connectors::Table& other : catalog.tables) {
        if (other.schema == key.ref_schema && other.name == key.ref_table) add(&other);
      }
    }
    // The other direction: tables whose foreign keys point at this one. One matching key is
    // enough.
    for (const connectors::Table& other : catalog.tables) {
      for (const connectors::ForeignKey& key : other.foreign_keys) {
        if (key.ref_schema == table->schema && key.ref_table == table->name) {
          add(&other);
          break;
        }
      }
    }
  }
  return ranked;
}

// White space runs as one space, ends trimmed, at most 160 bytes (cut between characters).
std::string OneLine(std::string_view text) {
  std::string line;
  bool space = false;
  for (char c : text) {
    if (absl::ascii_isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    // A space is written only once another character follows, which trims the end as well.
    if (space && !line.empty()) line += ' ';
    space = false;
    line += c;
  }
  if (line.size() <= kMostDescriptionBytes) return line;
  return ks::StrCat(CutUtf8(line, kMostDescriptionBytes), "…");
}

// Writes at most limit values as SQL literals. The cut comes before the quoting, so a doubled
// quote is not split; O'Brien becomes 'O''Brien'.
std::string QuoteList(const std::vector<std::string>& values, size_t limit) {
  std::string out;
  for (size_t index = 0; index < std::min(limit, values.size()); ++index) {
    std::string value = values[index];
    if (value.size() > kMostSampleBytes) {
      value = ks::StrCat(CutUtf8(value, kMostSampleBytes), "…");
    }
    std::string quoted = "'";
    for (char c : value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    quoted += "'";
    if (index > 0) out += ", ";
    out += quoted;
  }
  return out;
}

}  // namespace

std::string Approx(int64_t rows) {
  constexpr int64_t kMillion = 1'000'000;
  constexpr int64_t kTenThousand = 10'000;
  if (rows >= kMillion) return absl::StrFormat("%.1fM", static_cast<double>(rows) / kMillion);
  if (rows < kTenThousand) return std::to_string(rows);
  // Integer division cuts instead of rounding, so 999999 gives 999k and not 1000k.
  return absl::StrFormat("%dk", rows / 1000);
}

std::string Render(const connectors::Table& table,
                   const std::map<std::string, std::vector<std::string>>& samples,
                   const std::map<std::string, std::string>& meanings) {
  const std::string key = Key(table);
  std::string out = absl::StrFormat("%s %s.%s", table.kind == "view" ? "VIEW" : "TABLE",
                                    table.schema, table.name);
  // A negative estimate means no row count is shown.
  if (table.row_estimate >= 0)
    absl::StrAppendFormat(&out, "  (~%s rows)", Approx(table.row_estimate));
  if (std::string description = MeaningOr(meanings, key, table.comment); !description.empty()) {
    absl::StrAppendFormat(&out, "  -- %s", OneLine(description));
  }
  out += "\n";
  for (const connectors::Column& column : table.columns) {
    absl::StrAppendFormat(&out, "  %s %s", column.name, column.data_type);
    if (std::find(table.primary_key.begin(), table.primary_key.end(), column.name) !=
        table.primary_key.end()) {
      out += " PK";
    }
    std::string reference;
    for (const connectors::ForeignKey& foreign : table.foreign_keys) {
      for (size_t index = 0; index < foreign.columns.size(); ++index) {
        // Columns of a key pair up by position, and the bound covers a key with fewer referenced
        // columns. If several keys use the column, the last one is shown.
        if (foreign.columns[index] == column.name && index < foreign.ref_columns.size()) {
          reference = ks::StrCat(foreign.ref_schema, ".", foreign.ref_table, ".",
                                 foreign.ref_columns[index]);
        }
      }
    }
    if (!reference.empty()) out += " -> " + reference;
    const std::string column_key = ks::StrCat(key, ".", column.name);
    if (std::string description = MeaningOr(meanings, column_key, column.comment);
        !description.empty()) {
      absl::StrAppendFormat(&out, "  -- %s", OneLine(description));
    }
    if (auto found = samples.find(column_key); found != samples.end() && !found->second.empty()) {
      out += "  e.g. " + QuoteList(found->second, kMostSamples);
    }
    out += "\n";
  }
  // The blank line separates tables, since Select simply joins the texts.
  return out + "\n";
}

Selection Select(const connectors::Catalog& catalog, std::string_view question, size_t budget,
                 const std::map<std::string, std::vector<std::string>>& samples,
                 const std::map<std::string, std::string>& meanings) {
  if (budget == 0) budget = kDefaultBudget;
  std::vector<const connectors::Table*> candidates;
  if (catalog.tables.size() > kSmallCatalogue) {
    candidates = Rank(catalog, question, meanings);
  } else {
    for (const connectors::Table& table : catalog.tables) candidates.push_back(&table);
  }
  Selection selection;
  // Starts with the tables Rank dropped; those that do not fit are added below.
  selection.left_out = static_cast<int>(catalog.tables.size() - candidates.size());
  for (const connectors::Table* table : candidates) {
    std::string rendered = Render(*table, samples, meanings);
    // The loop goes on after a table that does not fit, because a shorter one may. With a budget
    // of 100 and texts of 60, 50 and 30 bytes, the first and third are shown and left_out grows by
    // one.
    if (selection.tables.empty() || selection.text.size() + rendered.size() <= budget) {
      selection.text += rendered;
      selection.tables.push_back(table);
    } else {
      ++selection.left_out;
    }
  }
  return selection;
}

}  // namespace ks::live::schema

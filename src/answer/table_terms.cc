#include "answer/table_terms.h"

#include <absl/strings/ascii.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "answer/accents.h"
#include "answer/check.h"
#include "answer/figure_phrase_names.h"
#include "answer/head_word_names.h"
#include "answer/reader_road.h"
#include "answer/short_names.h"
#include "answer/total_rows.h"
#include "answer/unit_names.h"
#include "answer/word_form_names.h"
#include "base/errors.h"

namespace ks::answer {

// The parts of a name's words, split at blanks and where letters meet digits.
std::vector<std::string> NamePartsOf(std::string_view words) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < words.size()) {
    const size_t blank = std::min(words.find(' ', start), words.size());
    const std::string_view word = words.substr(start, blank - start);
    // "bodywt" is said as its parts, "body weight".
    if (const std::vector<std::string_view> run = SplitShortTail(word); !run.empty()) {
      parts.insert(parts.end(), run.begin(), run.end());
      start = blank + 1;
      continue;
    }
    size_t from = 0;
    for (size_t at = 1; at <= word.size(); ++at) {
      if (at < word.size() && absl::ascii_isdigit(static_cast<unsigned char>(word[at])) ==
                                  absl::ascii_isdigit(static_cast<unsigned char>(word[at - 1]))) {
        continue;
      }
      parts.emplace_back(word.substr(from, at - from));
      from = at;
    }
    start = blank + 1;
  }
  return parts;
}

namespace {

// Names of one word that differ in their last letter ("SATV", "SATQ") are said as the shared
// beginning and the word the letter begins ("SAT verbal"): their parts say so.
void SplitSiblingNames(std::vector<NameForms>& forms) {
  std::vector<std::string_view> names;
  names.reserve(forms.size());
  for (const NameForms& form : forms) names.push_back(form.words);
  std::vector<std::vector<std::string>> split(forms.size());
  for (size_t at = 0; at < forms.size(); ++at) {
    if (forms[at].parts.size() != 1) continue;
    for (std::string_view part : SplitFromSiblings(names[at], names)) split[at].emplace_back(part);
  }
  for (size_t at = 0; at < forms.size(); ++at) {
    if (!split[at].empty()) forms[at].parts = std::move(split[at]);
  }
}

// Names run together after a short form ("poptotal", "popdensity") are said by their parts
// ("total population", "population density").
void SplitShortHeadNames(std::vector<NameForms>& forms) {
  std::vector<std::string_view> names;
  names.reserve(forms.size());
  for (const NameForms& form : forms) names.push_back(form.words);
  for (size_t at = 0; at < forms.size(); ++at) {
    if (forms[at].parts.size() != 1) continue;
    const std::vector<std::string_view> split = SplitShortHead(names[at], names);
    if (split.empty()) continue;
    forms[at].parts.assign(split.begin(), split.end());
  }
}

bool MayHoldLanguages(const VTable& table) {
  return std::any_of(table.Columns().begin(), table.Columns().end(), [](const VColumn& column) {
    const std::string words = Words(column.name);
    return !WordIndex(words, "language").empty() || !WordIndex(words, "languages").empty() ||
           !WordIndex(words, "tongue").empty();
  });
}

}  // namespace

NameForms NameFormsOf(std::string_view name) {
  NameForms forms;
  const std::string words = Words(name);
  forms.words = FoldedLower(words);
  forms.spelled_out = SpelledOutNames(forms.words);
  forms.without_unit = WordsWithoutUnit(forms.words);
  forms.parts = NamePartsOf(forms.words);
  forms.parts_without_unit = NamePartsOf(forms.without_unit);
  forms.may_have_head_words = MayHaveHeadWordNames(name);
  forms.run_together = internal::RunTogetherName(words);
  return forms;
}

TableTerms WorkOutTableTerms(const VTable& table) {
  TableTerms terms;
  terms.name_forms.reserve(table.Columns().size());
  for (const VColumn& column : table.Columns()) {
    terms.name_forms.push_back(NameFormsOf(column.name));
  }
  SplitSiblingNames(terms.name_forms);
  SplitShortHeadNames(terms.name_forms);
  terms.name_terms.reserve(table.Columns().size());
  for (size_t index = 0; index < table.Columns().size(); ++index) {
    terms.name_terms.push_back(WorkOutColumnNameTerms(table, index, terms.name_forms));
  }
  terms.everyday.reserve(table.Columns().size());
  for (const VColumn& column : table.Columns()) {
    terms.everyday.push_back(EverydayNamePartsOf(table, column, column.words));
  }
  terms.figure_words = FigureWordsOf(table);
  terms.year_numbers.reserve(table.Columns().size());
  for (const VColumn& column : table.Columns()) terms.year_numbers.push_back(YearNumber(column));
  terms.name_words = internal::WorkOutTableNameWords(table);
  terms.known_words = internal::WorkOutKnownWords(table);
  terms.name_parts = WorkOutNameParts(table, terms.name_forms, terms.name_words);
  terms.total_row_column = FindTotalRowColumn(table);
  terms.slip_words = internal::WorkOutSlipWords(table);
  terms.abbreviated.reserve(terms.name_forms.size());
  for (const NameForms& forms : terms.name_forms) {
    terms.abbreviated.push_back(AbbreviatedNameOf(forms));
  }
  return terms;
}

namespace {

size_t IndexOf(const VTable& table, const VColumn& column) {
  const std::vector<VColumn>& columns = table.Columns();
  if (columns.empty() || &column < columns.data() || &column >= columns.data() + columns.size()) {
    throw Internal("the terms of a column were asked of another table");
  }
  return static_cast<size_t>(&column - columns.data());
}

}  // namespace

const VColumn* KeptColumnAt(const VTable& table, int index) {
  return index < 0 ? nullptr : &table.Columns()[static_cast<size_t>(index)];
}

int KeptIndexOf(const VTable& table, const VColumn* column) {
  return column == nullptr ? -1 : static_cast<int>(IndexOf(table, *column));
}

const NameForms& KeptNameForms(const VTable& table, const VColumn& column) {
  return table.Terms().name_forms[IndexOf(table, column)];
}

bool KeptYearNumber(const VTable& table, const VColumn& column) {
  const std::vector<VColumn>& columns = table.Columns();
  if (columns.empty() || &column < columns.data() || &column >= columns.data() + columns.size()) {
    return YearNumber(column);
  }
  return table.Terms().year_numbers[static_cast<size_t>(&column - columns.data())] != 0;
}

const std::vector<SpelledCodeColumn>& KeptSpelledCodes(const VTable& table) {
  return table.Terms().spelled_codes.Get(
      [&] { return internal::WorkOutSpelledCodeColumns(table); });
}

const std::vector<std::vector<std::string>>& KeptFormWords(const VTable& table) {
  return table.Terms().form_words.Get([&] { return WorkOutFormWords(table); });
}

bool KeptMayHoldLanguages(const VTable& table) {
  return table.Terms().may_hold_languages.Get([&] { return MayHoldLanguages(table); });
}

TableTermsSlot& TableTermsSlot::operator=(const TableTermsSlot&) {
  Forget();
  return *this;
}

const TableTerms& TableTermsSlot::Get(const VTable& table) const {
  if (const TableTerms* ready = ready_.load(std::memory_order_acquire)) return *ready;
  const std::lock_guard<std::mutex> lock(mu_);
  if (terms_ == nullptr) {
    terms_ = std::make_shared<const TableTerms>(WorkOutTableTerms(table));
    ready_.store(terms_.get(), std::memory_order_release);
  }
  return *terms_;
}

void TableTermsSlot::Forget() {
  const std::lock_guard<std::mutex> lock(mu_);
  ready_.store(nullptr, std::memory_order_release);
  terms_.reset();
}

}  // namespace ks::answer

// File: answer/value_policy.h
//
// Which data values may travel into a language model's prompt. Personal columns (names, phone
// numbers, identity numbers, ...) never do: the learning engine leaves out worked examples that
// filter one by a value. Sampled values of other columns are listed in table descriptions only
// as far as the value policy allows: a model reached outside this machine sees only the values
// the question itself names; a model on this machine's loopback sees them all.
//
// Plain computations; a value filter holds only its question's word set and may be shared by
// any number of threads.
//
// Example:
//   Vocab::ValueFilter filter = ValuesFor(&model, question);
//   vocab.DescribeTable(table, prompt, filter);
#pragma once

#include <absl/container/flat_hash_set.h>

#include <string>
#include <string_view>

#include "answer/choices.h"
#include "answer/vocab.h"

namespace ks::answer {

// Where the chat model of a question runs: its catalogue provider id and the address set for it.
struct ModelPlace {
  std::string provider;  // "ollama", "openai", ...
  std::string base_url;  // empty for providers with a fixed public address
};

using WordSet = absl::flat_hash_set<std::string>;

// Lower-cased, every run of characters other than letters and digits one blank, ends trimmed:
// "São-Paulo, BR!" -> "são paulo br".
std::string ValueWords(std::string_view text);
// The words of ValueWords(text) as a set.
WordSet QuestionWords(std::string_view text);
// True when every word of the value stands in the set, as itself or with a plural ending.
bool NamesValue(const WordSet& words, std::string_view value);

// Keeps the sampled values that the question names, in their order.
Vocab::ValueFilter ValuesInQuestion(std::string_view question);
// Keeps every sampled value.
Vocab::ValueFilter AllValues();
// The policy for one question: every value when no model is set (nothing is sent) or when the
// model runs on this machine's loopback and is no cloud service; otherwise only the values the
// question names. An address that cannot be read counts as remote.
Vocab::ValueFilter ValuesFor(const ModelPlace* model, std::string_view question);
// True when ValuesFor lets every value through for this model.
bool SeesAllValues(const ModelPlace* model);

// True when the column is personal: by its name alone, else by the named table's mark, else by
// any table or saved view of the vocabulary that marks a column of that name.
bool PersonalColumn(const Vocab& vocab, std::string_view table_ref, std::string_view column);
// True when a filter or share-of condition with a value, or the named row a place is counted
// from, stands on a personal column.
bool ChoicesNamePersonalValue(const Vocab* vocab, const Choices* choices);
// True when the SQL holds a string literal and mentions a personal column, or cannot be read.
bool SqlNamesPersonalValue(const Vocab* vocab, std::string_view sql);

}  // namespace ks::answer

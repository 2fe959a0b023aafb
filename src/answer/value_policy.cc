/*
 * Decides which sampled column values a prompt may list and whether choices or SQL name a value of
 * a personal column. For the first, question and value both go through ValueWords, so case and
 * punctuation never keep them apart, and ValuesFor picks between two filters by where the model
 * runs. For the second, the checks on choices and on SQL both settle each column through
 * PersonalColumn, by name first and then by the vocabulary's marks. The functions keep no state
 * between calls.
 */
#include "answer/value_policy.h"

#include <absl/strings/str_split.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <boost/url/parse.hpp>
#include <optional>
#include <variant>
#include <vector>

#include "base/errors.h"
#include "live/answerkit/masking.h"
#include "live/engine/engine.h"
#include "live/guard/tokens.h"
#include "llm/catalogue.h"
#include "llm/url.h"

namespace ks::answer {
namespace {

// Lower-cases one code point by ICU's one-to-one mapping and writes it as UTF-8; a code point that
// cannot be encoded adds nothing.
void AppendLower(std::string& out, UChar32 c) {
  char buffer[U8_MAX_LENGTH];
  int32_t length = 0;
  UBool error = false;
  U8_APPEND(buffer, length, U8_MAX_LENGTH, u_tolower(c), error);
  if (!error) out.append(buffer, static_cast<size_t>(length));
}

std::vector<std::string> SplitBlanks(const std::string& words) {
  // StrSplit turns empty text into one empty word, which HasWord would find through its plural "s"
  // in a question holding "what's"; the early return lets NamesValue refuse a value such as "--".
  if (words.empty()) return {};
  return absl::StrSplit(words, ' ');
}

bool HasWord(const WordSet& words, const std::string& word) {
  if (words.contains(word) || words.contains(word + "s") || words.contains(word + "es")) {
    return true;
  }
  // A value "City" is met by "cities" in the question; the line below covers the reverse, a value
  // "Kits" met by "kit".
  if (word.ends_with('y') && words.contains(word.substr(0, word.size() - 1) + "ies")) return true;
  return word.ends_with('s') && words.contains(word.substr(0, word.size() - 1));
}

// Whether the model is reached on this machine: the address's host is a loopback one.
bool OnLoopback(const ModelPlace& model) {
  const std::string address = llm::TrimBaseUrl(llm::KeyEndpoint(model.provider, model.base_url));
  const auto url = boost::urls::parse_uri(address);
  // An address without an authority counts as remote: parse_uri takes the "localhost" of a bare
  // "localhost:11434" for a scheme, not a host.
  if (!url || !url->has_authority()) return false;
  return llm::IsLoopbackHost(std::string(url->host()));
}

}  // namespace

std::string ValueWords(std::string_view text) {
  std::string out;
  bool pending_blank = false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  for (int32_t at = 0; at < length;) {
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    // U8_NEXT gives a negative code point for ill-formed bytes, which then part words as
    // punctuation does.
    if (c >= 0 && (u_isalpha(c) || u_isdigit(c))) {
      if (pending_blank) out.push_back(' ');
      pending_blank = false;
      AppendLower(out, c);
    } else {
      // The blank is only noted here and written before the next letter or digit, so neither end
      // gets one: in "São-Paulo, BR!" the final "!" leaves a pending blank that is dropped.
      pending_blank = !out.empty();
    }
  }
  return out;
}

WordSet QuestionWords(std::string_view text) {
  WordSet words;
  for (std::string& word : SplitBlanks(ValueWords(text))) words.insert(std::move(word));
  return words;
}

bool NamesValue(const WordSet& words, std::string_view value) {
  const std::vector<std::string> parts = SplitBlanks(ValueWords(value));
  if (parts.empty()) return false;
  // Order and adjacency do not count: "New York" is named by any question holding both "new" and
  // "york".
  for (const std::string& part : parts) {
    if (!HasWord(words, part)) return false;
  }
  return true;
}

Vocab::ValueFilter ValuesInQuestion(std::string_view question) {
  // The word set is captured by value, so the filter may outlive the question's text.
  return [words = QuestionWords(question)](const VColumn& column) {
    std::vector<std::string> kept;
    for (const std::string& value : column.samples) {
      if (NamesValue(words, value)) kept.push_back(value);
    }
    return kept;
  };
}

Vocab::ValueFilter AllValues() {
  return [](const VColumn& column) { return column.samples; };
}

bool SeesAllValues(const ModelPlace* model) {
  if (model == nullptr) return true;
  // A provider the catalogue does not know is not taken for a cloud service, but must still be on
  // loopback; a cloud one is refused even at a loopback address.
  const llm::ProviderInfo* info = llm::Info(model->provider);
  // Where the model runs decides, not what kind of server it is: a local server kind pointed
  // at another machine gets only the values the question names, like a cloud service.
  return (info == nullptr || !info->cloud) && OnLoopback(*model);
}

Vocab::ValueFilter ValuesFor(const ModelPlace* model, std::string_view question) {
  return SeesAllValues(model) ? AllValues() : ValuesInQuestion(question);
}

bool PersonalColumn(const Vocab& vocab, std::string_view table_ref, std::string_view column) {
  if (live::answerkit::LooksPersonal(column)) return true;
  if (!table_ref.empty()) {
    if (const VTable* table = vocab.Table(table_ref)) {
      // The named table's own mark is final here, even when another table marks a column of the
      // same name; an unknown table or column falls through to the search of the whole vocabulary.
      if (const VColumn* found = table->Column(column)) return found->personal;
    }
  }
  const auto marks = [&](const std::vector<VTable>& tables) {
    for (const VTable& table : tables) {
      const VColumn* found = table.Column(column);
      if (found != nullptr && found->personal) return true;
    }
    return false;
  };
  return marks(vocab.Tables()) || marks(vocab.Views());
}

bool ChoicesNamePersonalValue(const Vocab* vocab, const Choices* choices) {
  if (vocab == nullptr || choices == nullptr) return false;
  // The row beside a named one names its value as a filter would.
  const std::optional<RowPlace>& place = choices->row_place;
  if (place && !place->value.empty() && PersonalColumn(*vocab, choices->table, place->column)) {
    return true;
  }
  for (const std::vector<Filter>* filters : {&choices->filters, &choices->share_of}) {
    for (const Filter& filter : *filters) {
      // A filter without values names none, so it does not count even on a personal column.
      if (!filter.values.empty() && PersonalColumn(*vocab, choices->table, filter.column)) {
        return true;
      }
    }
  }
  return false;
}

bool SqlNamesPersonalValue(const Vocab* vocab, std::string_view sql) {
  if (vocab == nullptr) return false;
  std::string engine(live::engine::kPostgres);
  try {
    engine = live::engine::Parse(vocab->dialect.engine);
  } catch (const InvalidArgument&) {
    // Engines the live connectors do not know are read with the PostgreSQL rules.
  }
  const live::guard::TokensResult result = live::guard::Tokens(sql, engine);
  const auto* tokens = std::get_if<std::vector<live::guard::Token>>(&result);
  if (tokens == nullptr) return true;  // text that cannot be read may hold anything
  // The two flags are gathered over the whole statement, not per condition: with a personal phone
  // column, "SELECT phone FROM t WHERE city = 'Pune'" counts, though the literal stands beside
  // city.
  bool literal = false;
  bool personal = false;
  for (const live::guard::Token& token : *tokens) {
    literal = literal || token.string;
    if (!personal && (token.word || token.quoted)) {
      std::string_view name = token.text;
      while (name.starts_with('"')) name.remove_prefix(1);
      while (name.ends_with('"')) name.remove_suffix(1);
      // A token does not say which table it belongs to, so the empty reference makes a mark in any
      // table or view enough.
      personal = PersonalColumn(*vocab, "", name);
    }
  }
  return literal && personal;
}

}  // namespace ks::answer

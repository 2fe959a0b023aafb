// Feeds arbitrary bytes to the question reader over the retail fixture vocabulary and checks what
// holds for any input: nothing crashes or throws, a refused write reads nothing else, leftover
// words stand in the question as typed, a complete reading has a table and a figure, and the
// reading's JSON form is written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "answer/reader.h"
#include "answer/value_policy.h"
#include "reader/vocab_json.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

const ks::answer::Vocab& Retail() {
  static const ks::answer::Vocab kVocab =
      ks::reader::VocabFromFile(KS_FIXTURES_DIR "/reader/retail.json");
  return kVocab;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view question(reinterpret_cast<const char*>(data), size);
  const ks::answer::Calendar calendar{.fy_start = 4, .today = absl::CivilDay(2025, 6, 15)};
  const ks::answer::Parsed parsed = ks::answer::Parse(Retail(), question, calendar);
  Require(parsed.writes_data == ks::answer::WritesData(question));
  if (parsed.writes_data) Require(parsed.choices.table.empty() && !parsed.complete);
  for (const std::string& word : parsed.leftover) {
    Require(question.find(word) != std::string_view::npos);
  }
  if (parsed.complete) {
    Require(!parsed.choices.table.empty());
    Require(!parsed.choices.measures.empty() || !parsed.choices.columns.empty());
    Require(parsed.leftover.empty());
  }
  Require(parsed.Json().contains("choices"));
  ks::answer::NamesValue(ks::answer::QuestionWords(question), question);
  return 0;
}

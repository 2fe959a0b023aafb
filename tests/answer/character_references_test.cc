// A question copied from a web page keeps the page's character references ("&#931;"); each is
// read as the character it stands for, and anything that names no character is left as typed.
#include "answer/character_references.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "answer/reader.h"
#include "answer/reader_text.h"
#include "reader/vocab_json.h"

namespace ks::answer {
namespace {

// The return value tells whether anything was decoded. Decimal and hexadecimal numbers work, with
// x in either case. Refused numbers include 0, the surrogate D800 and 1114112, which is
// hexadecimal 110000, one past the last Unicode code point. A reference without its closing
// semicolon also stays as typed.
TEST(DecodeCharacterReferences, WritesEachReferenceAsItsCharacter) {
  struct Case {
    const char* text;
    const char* decoded;  // null: left as typed
  };
  const Case cases[] = {
      {"who had more &#931; points", "who had more Σ points"},
      {"how long did senijad ibri&#269;i&#263; play", "how long did senijad ibričić play"},
      {"&#x3A3; and &#X3a3;", "Σ and Σ"},
      {"eddie harris &amp; les mccann", "eddie harris & les mccann"},
      {"&quot;wrong place&quot; or &apos;if you must&apos;", "\"wrong place\" or 'if you must'"},
      {"price &lt; 5 and &gt; 2", "price < 5 and > 2"},
      {"a&nbsp;b", "a b"},
      {"&#128512;", "\xF0\x9F\x98\x80"},
      {"&#233;t&#233;", "été"},
      // No reference, or one that names no character.
      {"profit & loss", nullptr},
      {"r&d spend; per year", nullptr},
      {"&unknown;", nullptr},
      {"&#;", nullptr},
      {"&#x;", nullptr},
      {"&#12a;", nullptr},
      {"&#0;", nullptr},
      {"&#xD800;", nullptr},
      {"&#1114112;", nullptr},
      {"&#99999999999999999999;", nullptr},
      {"&#931", nullptr},
  };
  for (const Case& c : cases) {
    // The starting text shows that a refused input leaves the output argument unwritten, so a
    // caller must look at the return value before using it.
    std::string out = "untouched";
    const bool decoded = internal::DecodeCharacterReferences(c.text, out);
    EXPECT_EQ(decoded, c.decoded != nullptr) << c.text;
    EXPECT_EQ(out, c.decoded != nullptr ? c.decoded : "untouched") << c.text;
  }
}

TEST(DecodeCharacterReferences, AQuestionWithReferencesReadsAsThePageShowsIt) {
  // The column name holds a real Σ and a sample holds a real á, so the typed question can match
  // them once its references are decoded.
  const Vocab vocab = reader::VocabFromJson(nlohmann::json::parse(R"({"source_id": 4, "tables": [
      {"ref": "players", "rows": 3, "columns": [
      {"name": "Player", "kind": "text", "distinct": 3, "filled": 3,
       "samples": ["Karel Hromádka", "Jan Schulz", "Ivan Smit"]},
      {"name": "Σ points", "kind": "number", "role": "measure"}]}]})"));
  const Calendar calendar{.today = absl::CivilDay(2025, 6, 15)};
  const Parsed typed =
      Parse(vocab, "who had more &#931; points, karel hrom&#225;dka or jan schulz?", calendar);
  const Parsed shown =
      Parse(vocab, "who had more Σ points, karel hromádka or jan schulz?", calendar);
  EXPECT_TRUE(typed.complete);
  EXPECT_TRUE(shown.complete);
  // Both readings must choose the same filters and measures, not merely both succeed.
  EXPECT_EQ(testing::FilterTexts(typed.choices), testing::FilterTexts(shown.choices));
  EXPECT_EQ(testing::MeasureTexts(typed.choices), testing::MeasureTexts(shown.choices));
  // Nothing of the references, such as their digits, may remain as unread words.
  EXPECT_TRUE(typed.leftover.empty());
}

}  // namespace
}  // namespace ks::answer

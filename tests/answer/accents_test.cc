#include "answer/accents.h"

#include <gtest/gtest.h>

#include <string>

#include "answer/words.h"

namespace ks::answer {
namespace {

TEST(FoldAccents, FoldsLatinLettersAndKeepsTheRest) {
  const struct {
    std::string text;
    std::string folded;        // FoldAccents: case kept
    std::string folded_lower;  // FoldedLower
  } cases[] = {
      // All ASCII: the text itself, whose case the caller has seen to.
      {"plain ASCII stays", "plain ASCII stays", "plain ASCII stays"},
      {"Île-de-France", "Ile-de-France", "ile-de-france"},
      {"Pokémon", "Pokemon", "pokemon"},
      {"Población año Città", "Poblacion ano Citta", "poblacion ano citta"},
      {"ÀÂÄ àâä ÈÉÊË èéêë ÎÏ îï ÔÖ ôö ÙÛÜ ùûü Çç Ññ", "AAA aaa EEEE eeee II ii OO oo UUU uuu Cc Nn",
       "aaa aaa eeee eeee ii ii oo oo uuu uuu cc nn"},
      {"Straße Œuvre Æther Ørsted Łódź", "Strasse OEuvre AEther Orsted Lodz",
       "strasse oeuvre aether orsted lodz"},
      {"Việt Nam", "Viet Nam", "viet nam"},
      // A combining accent after its letter is dropped.
      {"Re\u0301gion", "Region", "region"},
      // Typographic quotes and apostrophes fold to the straight ones; primes stay.
      {"“Ireland’s” ‘Eye’ „Köln‟", "\"Ireland's\" 'Eye' \"Koln\"", "\"ireland's\" 'eye' \"koln\""},
      {"6′ 2″", "6′ 2″", "6′ 2″"},
      // So do the apostrophes written as letters, which a keyboard types straight.
      {"Hawaiʻi Oʻahu Mykolaïvʼs", "Hawai'i O'ahu Mykolaiv's", "hawai'i o'ahu mykolaiv's"},
      // Other scripts and signs stay as they are; only their case changes.
      {"Москва € 東京 ×", "Москва € 東京 ×", "москва € 東京 ×"},
      // Invalid UTF-8 stays as it is, byte for byte.
      {"caf\xC3", "caf\xC3", "caf\xC3"},
      {"\xFF\xFEé",
       "\xFF\xFE"
       "e",
       "\xFF\xFE"
       "e"},
      {"", "", ""},
  };
  for (const auto& [text, folded, folded_lower] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FoldAccents(text), folded);
    EXPECT_EQ(FoldedLower(text), folded_lower);
  }
}

TEST(FoldAccents, FoldsSingleLettersOfTheLatinBlocksOnly) {
  EXPECT_EQ(FoldedLetter(U'é'), "e");
  EXPECT_EQ(FoldedLetter(U'Ç'), "C");
  EXPECT_EQ(FoldedLetter(U'ß'), "ss");
  EXPECT_EQ(FoldedLetter(U'ẞ'), "SS");
  EXPECT_EQ(FoldedLetter(U'e'), "");
  EXPECT_EQ(FoldedLetter(U'×'), "");
  EXPECT_EQ(FoldedLetter(U'й'), "");  // a Cyrillic letter keeps its mark
}

TEST(FoldAccents, NormalPhraseFoldsAndCanKeepTheAccents) {
  EXPECT_EQ(NormalPhrase("  Île-de  France "), "ile-de france");
  EXPECT_EQ(NormalPhraseKeepingAccents("  Île-de  France "), "île-de france");
  EXPECT_EQ(NormalPhrase("O’Neill’s"), "o'neill's");
  EXPECT_EQ(NormalPhrase("Plain Words"), "plain words");
  EXPECT_EQ(NormalPhraseKeepingAccents("Plain Words"), "plain words");
}

}  // namespace
}  // namespace ks::answer

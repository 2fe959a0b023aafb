// File: brief/suggest_prompt.h
//
// What the language model is asked when it suggests home questions for a source, and how its
// reply is read. The prompt describes the source's measure tables in the words of its
// vocabulary (sample values only where they may leave the organisation), the business's
// currency and financial year, and the home cards already shown. Pure.
//
// Example:
//   const std::string prompt = SuggestPrompt(vocab, cards, {.values = !cloud, ...});
//   std::vector<std::string> asked = ReadSuggestions(reply.text);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "answer/vocab.h"
#include "brief/home_card.h"

namespace ks::brief {

struct PromptBusiness {
  std::string region;    // the active region's title ("United States")
  std::string currency;  // its currency code ("USD")
  std::string symbol;    // its currency symbol ("$")
  int fy_start = 4;      // the month the financial year starts in, 1 to 12
  bool values = false;   // sample values may be shown (never to a cloud model)
};

std::string SuggestPrompt(const answer::Vocab& vocab, const std::vector<HomeCard>& cards,
                          const PromptBusiness& business);

// The sample values of a text column that may be shown: none for a personal column, one
// whose name looks personal, one of an order, person, product or customer, or one with no or
// more than 12 samples. Each trimmed, blanks left out, cut to 40 characters and "…".
std::vector<std::string> SuggestValues(const answer::VColumn& column);

// The model's proposals, at most 10: the texts of the JSON list from the first "[" to the last
// "]" (a list of texts, else of objects with "question", "q" or "text"), trimmed, without
// blanks, repeats by normal form or texts over 200 bytes. Throws InvalidArgument "the model did
// not answer with a list" or "the model's list could not be read: <reason>".
std::vector<std::string> ReadSuggestions(std::string_view reply);

}  // namespace ks::brief

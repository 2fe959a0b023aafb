// File: answer/record_extremes.h
//
// "What was the largest single claim?", "what is the smallest invoice?": a record of money
// changing hands (a claim, an invoice, a sale) at an extreme, over a file whose rows are such
// records, asks for the extreme of that money (the largest claim is the claim of the largest
// amount). A city or a player is large by other measures, and "which is the largest invoice"
// asks for the invoice itself. The question is read again with the
// table's main money figure in place of the records' noun, only when its reading as typed
// counted the records that noun names and left nothing but the extreme word (and "single")
// unread. Stateless; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer/reader.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// The question with the figure's name in place of "<records>" after the extreme word, and
// `figure_name` set to that figure's column; nullopt when the question or its reading as typed
// (`parsed`) is not of that kind.
std::optional<std::string> ExtremeRecordAsFigure(const Vocab& vocab, std::string_view question,
                                                 const Parsed& parsed, std::string& figure_name);

// True when `parsed`, the reading of that rewording, is the largest or smallest `figure_name`
// of the rows and no more.
bool KeepsExtremeOfFigure(std::string_view figure_name, const Parsed& parsed);

}  // namespace ks::answer::internal

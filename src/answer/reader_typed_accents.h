// File: answer/reader_typed_accents.h
//
// Cells of one column that differ only by their accents ("Sete" and "Sète") are one name to a
// question read with its accents folded. The reading keeps the spelling the question types,
// accents as typed; where it types none of them as stored, which was meant is not known and
// the reading is left incomplete.
//
// Stateless; safe on any thread.
#pragma once

#include <string_view>

#include "answer/reader.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// Settles, in `parsed`, the condition values of `vocab`'s sampled cells written several ways
// but for accents, by `typed_question`, the question as typed.
void KeepTypedAccents(const Vocab& vocab, std::string_view typed_question, Parsed& parsed);

}  // namespace ks::answer::internal

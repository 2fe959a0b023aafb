// File: brief/signature.h
//
// The canonical one-line signature of a set of choices, by which home cards, suggested
// questions, the questions people ask and board tiles are recognised as the same question. It
// keeps what changes the answer (source, table, output, measures, groupings, filters, a bottom
// rather than a top, the periods) and leaves out names, formats, origins, the top's size, the
// date column, sort, chart and notes. Pure.
//
// Example:
//   CardSignature(choices);   // "3|sales|ranking|m:0:amount:sum::;g:region:;p:last quarter:-"
#pragma once

#include <optional>
#include <string>

#include "answer/choices.h"

namespace ks::brief {

// The signature of the choices; "" for none.
std::string CardSignature(const std::optional<answer::Choices>& choices);

}  // namespace ks::brief

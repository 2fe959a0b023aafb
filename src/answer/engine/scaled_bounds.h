// File: answer/engine/scaled_bounds.h
//
// A bound said with a scale word ("companies with sales over 50 billion") on a figure whose
// name says no scale may be meant in the units the file keeps, when those are billions already
// (cells of 62.3): compared with 5e10 it keeps no row and the answer is a confident 0. Before
// such a reading is answered, the engine asks the source for the figure's lowest and highest
// cell, in one aggregate query per figure so bounded; when the bound as read lies above every
// cell while the number said without its scale word lies among them, the reading is unsure and
// goes no further than a question with no sure reading.
//
// Stateless; safe on any thread.
//
// Example:
//   const std::string why = UnsureScaledBound(ctx, *opened.source, *vocab, parsed);
//   if (!why.empty()) decline(why);
#pragma once

#include <string>

#include "answer/reader.h"
#include "answer/vocab.h"
#include "base/context.h"
#include "plugin/plugin.h"

namespace ks::answer {

// A sentence on why a bound of the complete reading `parsed` may be in the wrong units, or ""
// when every bound it read with a scale word fits the cells (or the cells cannot be asked).
std::string UnsureScaledBound(const Context& ctx, const plugin::Source& source, const Vocab& vocab,
                              const Parsed& parsed);

}  // namespace ks::answer

// File: answer/where_figure_at_extreme.h
//
// "Where is the engineers share highest?", "where were sales the lowest", "where were there the
// most hurricanes": "where" asks for the place whose figure stands at the extreme. The question is
// read again as "which state has the highest engineers share", over the table's one column of
// places (PlaceOfRows), and that reading kept only when it ranks one figure to its top or bottom
// place in a way that is that place's own figure: its largest, smallest or average, or its total
// where each place stands on one row. Stateless; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer/reader.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// The question with "where is the <figure> <superlative>" (or "where was there the most
// <figure>") said as "which <place> has the <superlative> <figure>", and `place_name` set to the
// place column; nullopt when the question opens otherwise, is read whole already, or the table read
// has no one column of places.
std::optional<std::string> WhereFigureAtExtremeAsWhich(const Vocab& vocab,
                                                       std::string_view question,
                                                       const Parsed& parsed,
                                                       std::string& place_name);

// True when `parsed`, the reading of that rewording, ranks the places of `place_name` of the
// table read by one figure of theirs, to one place.
bool KeepsWhereFigureAtExtreme(const Vocab& vocab, std::string_view place_name,
                               const Parsed& parsed);

}  // namespace ks::answer::internal

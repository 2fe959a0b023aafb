// File: answer/where_at_extreme.h
//
// "Where was the strongest earthquake?", "where did the deepest quake strike": "where" asks for
// the place cell of the row a superlative picks. The question is read again as "which place had
// the strongest earthquake", over the table's one column of places, and that reading kept only
// when it ranks one figure (never a count of rows) to its top or bottom place. Stateless; safe
// from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "answer/reader.h"
#include "answer/vocab.h"

namespace ks::answer::internal {

// The table's one column of places: one named for them (OnePlaceColumn), else a text column
// headed "place" or "location" alone, where no other column is named for places. A column of
// finishing places holds numbers or ordinals ("1st"), never plain text. Null when none.
const VColumn* PlaceOfRows(const VTable& table);

// The question with "where was the <superlative> ..." said as "which <place> had the
// <superlative> ...", and `place_name` set to the place column; nullopt when the question opens
// otherwise, is read whole already, or the table read has no one column of places.
std::optional<std::string> WhereAtExtremeAsWhich(const Vocab& vocab, std::string_view question,
                                                 const Parsed& parsed, std::string& place_name);

// True when `parsed`, the reading of that rewording, ranks the places of `place_name` by the
// largest or smallest of one figure, to one place.
bool KeepsWhereAtExtreme(std::string_view place_name, const Parsed& parsed);

}  // namespace ks::answer::internal

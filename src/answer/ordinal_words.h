// Places said as ordinal words ("second", "3rd"), read and found in a question.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace ks::answer {

// The place an ordinal word says: "first" to "twelfth", or digits with their ending ("2nd",
// "23rd"); 0 for any other word.
int64_t OrdinalPlace(std::string_view word);

// The ending digits take for `place`: 1st, 2nd, 3rd, 4th, 11th, 12th, 13th, 21st.
std::string_view OrdinalEnding(int64_t place);

// Where the place `place` is first written in `lowered` as an ordinal word of its own ("second"
// or "2nd" for 2), as its start and end; nullopt when it is not.
std::optional<std::pair<size_t, size_t>> OrdinalWrittenAt(std::string_view lowered, int64_t place);

}  // namespace ks::answer

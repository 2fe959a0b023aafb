/*
 * Reduces an error reply to the words that can be read on their own. Reason texts are pulled out
 * of a JSON reply, while a reply that does not parse is taken as plain text. Each blank-separated
 * token is then judged twice: alone, as a short word or number, and with its neighbours, as part
 * of a run of fragments. What fails turns into an ellipsis. Lengths are counted in code points
 * rather than bytes, so words of other scripts are held to the same limits.
 */
#include "llm/kept_reply.h"

#include <absl/strings/str_join.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <vector>

namespace ks::llm {
namespace {

constexpr int kMaxFieldDepth = 6;
// Compared with "less than", so the longest word kept has 24 characters.
constexpr size_t kMaxWordChars = 25;
constexpr int kMaxNumberDigits = 4;
constexpr int kFragmentRun = 3;
constexpr std::string_view kStripped = ".,;:!?\"'()[]{}`";
constexpr std::string_view kEllipsis = "…";
// The fields that carry a reason, in the order their texts are kept.
constexpr std::string_view kReasonFields[] = {"error",  "message", "msg",    "detail",
                                              "title",  "code",    "type",   "status",
                                              "reason", "errors",  "details"};

// Walks only the listed fields, in list order rather than the reply's order; text under other
// names is dropped. Array elements inherit the name of their array, so numbers in a "code" array
// count as codes. {"errors":[{"message":"x"}]} reaches "x" at depth 3; anything deeper than 6 is
// ignored.
void ReplyFields(const nlohmann::json& value, std::string_view field, int depth,
                 std::vector<std::string>& texts) {
  if (depth > kMaxFieldDepth) return;
  if (value.is_number() && (field == "code" || field == "status")) {
    char buffer[64];
    std::to_chars_result result =
        value.is_number_float() ? std::to_chars(buffer, buffer + sizeof buffer, value.get<double>(),
                                                std::chars_format::fixed)
        : value.is_number_unsigned()
            ? std::to_chars(buffer, buffer + sizeof buffer, value.get<uint64_t>())
            : std::to_chars(buffer, buffer + sizeof buffer, value.get<int64_t>());
    texts.emplace_back(buffer, result.ptr);
  } else if (value.is_object()) {
    for (std::string_view name : kReasonFields) {
      auto it = value.find(std::string(name));
      if (it != value.end()) ReplyFields(*it, name, depth + 1, texts);
    }
  } else if (value.is_array()) {
    for (const nlohmann::json& element : value) ReplyFields(element, field, depth + 1, texts);
  } else if (value.is_string()) {
    texts.push_back(value.get<std::string>());
  }
}

// Decodes the code points of `text`; invalid bytes come back as negative values.
std::vector<UChar32> CodePoints(std::string_view text) {
  std::vector<UChar32> points;
  int32_t pos = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  while (pos < length) {
    UChar32 c;
    U8_NEXT(bytes, pos, length, c);
    points.push_back(c);
  }
  return points;
}

// The views point into the given text, which must outlive them unchanged. An invalid byte is no
// space, so it stays inside its word and makes ReplyWord refuse that word.
std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  int32_t pos = 0, start = -1;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  int32_t length = static_cast<int32_t>(text.size());
  while (pos < length) {
    int32_t here = pos;
    UChar32 c;
    U8_NEXT(bytes, pos, length, c);
    bool space = c >= 0 && u_isUWhiteSpace(c);
    if (space && start >= 0) {
      words.push_back(text.substr(start, here - start));
      start = -1;
    } else if (!space && start < 0) {
      start = here;
    }
  }
  if (start >= 0) words.push_back(text.substr(start));
  return words;
}

// The stripped characters are all ASCII, so cutting by bytes cannot split a UTF-8 sequence. A word
// of nothing but punctuation gives an empty view.
std::string_view StripPunctuation(std::string_view word) {
  size_t first = word.find_first_not_of(kStripped);
  if (first == std::string_view::npos) return {};
  size_t last = word.find_last_not_of(kStripped);
  return word.substr(first, last - first + 1);
}

bool IsLetterOrDigit(UChar32 c) { return c >= 0 && (u_isalpha(c) || u_isdigit(c)); }

// A short readable word: letters, digits and only _ - ' / beside them.
bool ReplyWord(std::string_view word) {
  int letters = 0, digits = 0;
  std::vector<UChar32> points = CodePoints(word);
  for (UChar32 c : points) {
    if (c >= 0 && u_isdigit(c)) {
      ++digits;
    } else if (c >= 0 && u_isalpha(c)) {
      ++letters;
    } else if (c != '_' && c != '-' && c != '\'' && c != '/') {
      return false;
    }
  }
  // A single digit rules out letters: "401" and "12/34" pass, while "12345" and "gpt4" do not.
  if (digits > 0) return letters == 0 && digits <= kMaxNumberDigits;
  return letters > 0 && points.size() < kMaxWordChars;
}

// A piece too short to read on its own: at most 2 characters, or digits only, once stripped of
// everything that is neither letter nor digit.
bool Fragment(std::string_view word) {
  std::vector<UChar32> points = CodePoints(word);
  size_t first = 0, last = points.size();
  while (first < last && !IsLetterOrDigit(points[first])) ++first;
  while (last > first && !IsLetterOrDigit(points[last - 1])) --last;
  // Also true for a token with no letter or digit at all, where both ends meet.
  if (last - first <= 2) return true;
  for (size_t i = first; i < last; ++i) {
    if (points[i] < 0 || !u_isdigit(points[i])) return false;
  }
  return true;
}

}  // namespace

std::string KeptReply(std::string_view reply) {
  std::string text(reply);
  // Parsing without exceptions marks plain text as discarded. Valid JSON without a reason field
  // leaves the text empty, and so does a bare number.
  nlohmann::json parsed = nlohmann::json::parse(reply, nullptr, /*allow_exceptions=*/false);
  if (!parsed.is_discarded()) {
    std::vector<std::string> texts;
    ReplyFields(parsed, "", 0, texts);
    text = absl::StrJoin(texts, " ");
  }
  struct Word {
    std::string_view token;
    bool keep;
    bool fragment;
  };
  std::vector<Word> words;
  for (std::string_view token : SplitWords(text)) {
    std::string_view stripped = StripPunctuation(token);
    // Lone punctuation is left out altogether, so "1234 - 5678 - 9012" still counts as one run of
    // three fragments.
    if (stripped.empty()) continue;
    // The word test looks at the stripped form, but the token is stored whole, so kept words
    // retain their commas and quotes.
    words.push_back({token, ReplyWord(stripped), Fragment(token)});
  }
  // Catches an identifier broken up by blanks: "1234", "5678" and "9012" would each pass alone,
  // but as a run of three all are dropped. Two fragments in a row stay. Ordinary short words fall
  // under this as well: "it is in use" becomes "… use".
  for (size_t start = 0; start < words.size();) {
    size_t end = start;
    while (end < words.size() && words[end].fragment) ++end;
    if (end - start >= kFragmentRun) {
      for (size_t i = start; i < end; ++i) words[i].keep = false;
    }
    start = end == start ? start + 1 : end;
  }
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string_view piece;
    if (words[i].keep) {
      piece = words[i].token;
    } else if (i == 0 || words[i - 1].keep) {
      // Writes the mark only at the start of a dropped stretch; the rest of the stretch adds
      // nothing.
      piece = kEllipsis;
    } else {
      continue;
    }
    if (!out.empty()) out += ' ';
    out.append(piece);
  }
  return out;
}

}  // namespace ks::llm

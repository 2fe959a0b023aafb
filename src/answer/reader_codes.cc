// A code or a number said right after the column it belongs to ("zip code 10001", "order no.
// 10248", "store 7", "employee #42", "product SKU-88", "flight UA 100") names the rows holding it.
// Only for columns that name things (an identifier number, a column of codes), never for a
// figure ("price 100" is no price of 100), and only for a literal of the column's kind: digits
// for a whole-number identifier, a code written like the column's own samples for a text column.
#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <re2/re2.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "answer/ascii.h"
#include "answer/check.h"
#include "answer/reader_road.h"
#include "answer/words.h"
#include "base/strings.h"
#include "base/text.h"

namespace ks::answer::internal {
namespace {

// The longest code a column of codes holds; longer cells are names or text.
constexpr size_t kLongestCode = 12;
// The fewest samples whose one shape makes a column of codes that its name does not call so.
constexpr size_t kFewCodes = 3;
// The most digits an identifier number is read with exactly (a double holds them all).
constexpr size_t kMostIdDigits = 15;

// The literal right after a column: an optional "no.", "number", "#" or "id", then one code, or
// letters and digits apart ("UA 100"). Group 1 is the literal, group 2 its letters alone.
const RE2& LiteralAfter() {
  static const RE2 kPattern(
      R"(^\.?\s*(?:(?i:no\.?|nr\.?|number|num|#|id|code)\s*:?\s*|:\s*)?(([A-Za-z0-9][A-Za-z0-9/-]*)(?:\s+\d+)?)\b)");
  return kPattern;
}

// The shape of a code: each letter "A", each digit "9", anything else as it is.
std::string ShapeOf(std::string_view text) {
  std::string shape;
  for (const char c : text) {
    if (absl::ascii_isalpha(static_cast<unsigned char>(c))) {
      shape.push_back(absl::ascii_isupper(static_cast<unsigned char>(c)) ? 'A' : 'a');
    } else if (absl::ascii_isdigit(static_cast<unsigned char>(c))) {
      shape.push_back('9');
    } else {
      shape.push_back(c);
    }
  }
  return shape;
}

// True for a text written like a code: short, no lower-case letters, a digit or a letter at least.
bool CodeLike(std::string_view text) {
  if (text.empty() || text.size() > kLongestCode) return false;
  bool alnum = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (absl::ascii_islower(byte) || byte >= 0x80) return false;
    if (!absl::ascii_isalnum(byte) && c != '-' && c != '/' && c != ' ') return false;
    alnum = alnum || absl::ascii_isalnum(byte);
  }
  return alnum;
}

// The one shape of all the column's samples when each is written like a code; empty otherwise.
std::string SampleShape(const VColumn& column) {
  std::string shape;
  for (const std::string& sample : column.samples) {
    const std::string_view cell = TrimSpace(sample);
    if (!CodeLike(cell)) return "";
    const std::string own = ShapeOf(cell);
    if (!shape.empty() && own != shape) return "";
    shape = own;
  }
  return shape;
}

// True when the column's name says it names things by a code ("zip", "sku", "order no").
bool NamedAsCode(const VColumn& column) {
  static const RE2 kName(
      R"(\b(id|ids|code|codes|no|nos|nr|number|num|zip|zipcode|postcode|sku|key|ref|iata|icao|isbn|serial)\b)");
  return RE2::PartialMatch(Words(column.name), kName);
}

// True when every cell of the column was sampled and each is a short code of capitals and
// digits ("D", "SI1", "LAX"): a lower-case word said right after its name that is one of them
// is that code as typed ("color d", "clarity vvs1").
bool AllShortCapitalCodes(const VColumn& column) {
  constexpr size_t kLongestShortCode = 4;
  constexpr int64_t kFewestCodes = 2;
  if (column.distinct < kFewestCodes ||
      static_cast<int64_t>(column.samples.size()) != column.distinct) {
    return false;
  }
  return std::all_of(column.samples.begin(), column.samples.end(), [](const std::string& sample) {
    const std::string_view cell = TrimSpace(sample);
    return !cell.empty() && cell.size() <= kLongestShortCode &&
           absl::ascii_isupper(static_cast<unsigned char>(cell[0])) &&
           std::all_of(cell.begin(), cell.end(), [](char c) {
             return absl::ascii_isupper(static_cast<unsigned char>(c)) ||
                    absl::ascii_isdigit(static_cast<unsigned char>(c));
           });
  });
}

// The sample of a column of short capital codes that the lower-case word `literal` is, said at
// `end` in the question; nullopt otherwise. A word of English ("state in 2004", "grade a
// student") is read so only where nothing follows it but the question's end, a comma or a
// joining word ("clarity if?", "color d with ...").
std::optional<std::string> LowerCaseCode(const Road& road, const VColumn& column,
                                         std::string_view literal, size_t end) {
  if (literal.empty() || !std::all_of(literal.begin(), literal.end(), [](char c) {
        return absl::ascii_islower(static_cast<unsigned char>(c)) ||
               absl::ascii_isdigit(static_cast<unsigned char>(c));
      })) {
    return std::nullopt;
  }
  if (!AllShortCapitalCodes(column)) return std::nullopt;
  const auto sample =
      std::find_if(column.samples.begin(), column.samples.end(),
                   [&](const std::string& s) { return EqualFold(TrimSpace(s), literal); });
  if (sample == column.samples.end()) return std::nullopt;
  if (IsStopWord(literal) || literal.size() == 1) {
    static const RE2 kClosing(R"(^\s*(?:[?.!,;]|$|(?:and|with|or|but)\b))");
    // No article is followed by a verb of having or being or by a preposition, so "a" before
    // one is the code ("did wool a have more than wool b").
    static const RE2 kNoNounAfter(
        R"(^\s+(?:have|has|had|is|are|was|were|did|does|do|than|versus|vs\.?|in|at|on|to|for|from|of|get|gets|got|compared)\b)");
    // Nor by a plural noun: "school a painters" names the painters of school A.
    static const RE2 kPluralAfter(R"(^\s+([a-z]{2,}s)\b)");
    const re2::StringPiece rest(road.lowered.data() + end, road.lowered.size() - end);
    std::string next;
    const bool plural_after = literal == "a" && RE2::PartialMatch(rest, kPluralAfter, &next) &&
                              !next.ends_with("ss") && !next.ends_with("us") &&
                              !next.ends_with("is") && next != "series" && next != "species" &&
                              next != "means" && next != "news" && !IsStopWord(next);
    if (!RE2::PartialMatch(rest, kClosing) && !RE2::PartialMatch(rest, kNoNounAfter) &&
        !plural_after) {
      return std::nullopt;
    }
  }
  return std::string(TrimSpace(*sample));
}

// The sample of a text code column that `literal` is, or the literal itself when the column's
// samples are all codes of its very shape (a cell the sample missed) and the column is named as
// one or its codes hold digits; nullopt otherwise.
std::optional<std::string> TextCode(const VColumn& column, std::string_view literal) {
  // A word in lower case ("state in 2004") is no code, but a code may be typed so ("sku-88").
  const bool digit = std::any_of(literal.begin(), literal.end(), absl::ascii_isdigit);
  if (!CodeLike(absl::AsciiStrToUpper(ToAbsl(literal))) || (!digit && !CodeLike(literal))) {
    return std::nullopt;
  }
  for (const std::string& sample : column.samples) {
    if (EqualFold(TrimSpace(sample), literal)) return sample;
  }
  if (column.looked_up || !CodeLike(literal)) return std::nullopt;
  const std::string shape = SampleShape(column);
  if (shape.empty() || shape != ShapeOf(literal)) return std::nullopt;
  // Without a name that says so, a few samples of one shape with digits in it make the codes.
  const bool coded = shape.find('9') != std::string::npos && column.samples.size() >= kFewCodes;
  if (!NamedAsCode(column) && !coded) return std::nullopt;
  return std::string(literal);
}

struct Code {
  size_t start = 0;
  size_t end = 0;
  nlohmann::json value;
};

// The code said right after the column hit, as its column holds it; nullopt when none is.
std::optional<Code> CodeAfter(const Road& road, const Hit& hit) {
  const VColumn& column = *hit.term->col;
  // The column's last word may open the code ("product SKU-88" over product_sku).
  size_t from = hit.b;
  if (hit.b < road.question.size() && road.question[hit.b] == '-') {
    from = road.question.rfind(' ', hit.b);
    from = from == std::string_view::npos || from < hit.a ? hit.a : from + 1;
  }
  const re2::StringPiece after(road.question.data() + from, road.question.size() - from);
  re2::StringPiece literal, head;
  if (!RE2::PartialMatch(after, LiteralAfter(), &literal, &head)) return std::nullopt;
  Code code{.start = static_cast<size_t>(literal.data() - road.question.data())};
  if (column.kind == "number") {
    const std::string_view digits(head.data(), head.size());
    const size_t end = code.start + digits.size();
    const re2::StringPiece rest(road.question.data() + end, road.question.size() - end);
    int64_t number = 0;
    if (column.role != "id" || YearNumber(column) || digits.size() > kMostIdDigits ||
        !std::all_of(digits.begin(), digits.end(), absl::ascii_isdigit) ||
        !absl::SimpleAtoi(ToAbsl(digits), &number) || RE2::PartialMatch(rest, NotOneValueAfter())) {
      return std::nullopt;
    }
    code.end = end;
    code.value = number;
  } else if (column.kind == "text" && !column.personal) {
    // Letters and digits apart ("UA 100") first, then the code alone.
    for (const re2::StringPiece said : {literal, head}) {
      const std::string_view text(said.data(), said.size());
      std::optional<std::string> value = TextCode(column, text);
      if (!value) value = LowerCaseCode(road, column, text, code.start + text.size());
      if (value) {
        code.end = code.start + text.size();
        code.value = *std::move(value);
        break;
      }
    }
    if (code.value.is_null()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!road.Free(std::max(code.start, hit.b), code.end)) return std::nullopt;
  return code;
}

}  // namespace

bool CodeNounBetween(const Road& road, size_t start, size_t end) {
  if (start >= end || end > road.lowered.size()) return false;
  static const RE2 kCodeNoun(R"(\s+(?:codes?|no\.?|nr\.?|number|num|#)\s*:?\s*)");
  return RE2::FullMatch(std::string_view(road.lowered).substr(start, end - start), kCodeNoun);
}

void ReadCodesAfterColumns(Road& road, std::vector<Hit>& column_hits) {
  std::erase_if(column_hits, [&](const Hit& hit) {
    if (hit.term->col == nullptr || hit.term->meas_id != 0) return false;
    const std::optional<Code> code = CodeAfter(road, hit);
    if (!code) return false;
    road.Take(hit.a, code->end);
    const VColumn& column = *hit.term->col;
    if (code->value.is_string()) {
      AddValueFilter(road.out.choices, column.name, ReadNegation(road, hit.a, code->end),
                     code->value.get<std::string>());
    } else {
      road.out.choices.filters.push_back(
          Filter{.column = column.name, .op = "=", .values = {code->value}, .from = "user"});
    }
    road.out.hints.push_back(StrCat("“", road.question.substr(hit.a, code->end - hit.a),
                                    "” is a condition on ", column.name));
    return true;
  });
}

}  // namespace ks::answer::internal

// Number formats reduced to kinds, XF records and the cell kind of every XF.
#include <unicode/utf8.h>

#include <cctype>
#include <string>

#include "files/readers/xls/codepage.h"
#include "files/readers/xls/strings.h"
#include "files/readers/xls/workbook.h"

namespace ks::files::readers::xls {
namespace {

constexpr uint8_t kCellKindText = kCellText;
constexpr uint8_t kCellKindNumber = kCellNumber;

// Both ends of a range are inclusive.
struct BuiltinRange {
  int first;
  int last;
  int kind;
};

// The ranges don't overlap. Keys in the gaps, such as 23 to 26, get no standard kind and are known
// only if the workbook defines them.
constexpr BuiltinRange kBuiltinFormatKinds[] = {
    {0, 0, kFormatGeneral},    {1, 13, kFormatNumber},  {14, 22, kFormatDate},
    {27, 36, kFormatDate},     {37, 44, kFormatNumber}, {45, 45, kFormatDate},
    {46, 46, kFormatDuration}, {47, 47, kFormatDate},   {48, 48, kFormatNumber},
    {49, 49, kFormatText},     {50, 58, kFormatDate},   {59, 62, kFormatNumber},
    {67, 70, kFormatNumber},   {71, 81, kFormatDate},
};

}  // namespace

// General, number and text formats all give a number cell: a text format alone does not turn a
// numeric value into text.
int CellTypeFromFormatType(int format_kind) {
  if (format_kind == kFormatDuration) return kCellDuration;
  return format_kind == kFormatDate ? kCellDate : kCellNumber;
}

// Looks only at the section before the first semicolon, or at the whole text if there is none.
// "[h]:mm:ss" is a duration, while "h:mm;[h]" is not.
bool IsDurationFormatString(std::string_view utf8) {
  std::string section(utf8.substr(0, utf8.find(';')));
  for (char& c : section) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (std::string_view form : {"[h]", "[hh]", "[m]", "[mm]", "[s]", "[ss]"}) {
    if (section.find(form) != std::string::npos) return true;
  }
  return false;
}

// Judges by counting letters once literals and bracketed parts are gone. "yyyy-mm-dd" leaves eight
// date letters and no placeholders, so it is a date; "[Red]0.00" loses the "d" of its colour and
// is not.
bool IsDateFormatString(std::string_view utf8) {
  // 1. Reduce: drop quoted runs, escaped characters and separators.
  enum class State { kPlain, kQuoted, kEscaped } state = State::kPlain;
  std::u32string reduced;
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const int32_t len = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  while (i < len) {
    UChar32 c;
    // Ill-formed UTF-8 yields a negative value, which matches no character tested below and so
    // cannot affect the count.
    U8_NEXT(s, i, len, c);
    switch (state) {
      case State::kPlain:
        if (c == '"') {
          state = State::kQuoted;
        } else if (c == '\\' || c == '_' || c == '*') {
          // Each of these takes the next character with it, so the "d" in "_d" is not counted as a
          // date letter.
          state = State::kEscaped;
        } else if (c == '$' || c == '-' || c == '+' || c == '/' || c == '(' || c == ')' ||
                   c == ':' || c == ' ') {
          // dropped
        } else {
          reduced.push_back(static_cast<char32_t>(c));
        }
        break;
      case State::kQuoted:
        if (c == '"') state = State::kPlain;
        break;
      case State::kEscaped:
        state = State::kPlain;
        break;
    }
  }
  // 2. Remove bracketed sections, left to right.
  std::u32string result;
  for (size_t k = 0; k < reduced.size(); ++k) {
    if (reduced[k] == U'[') {
      // An opening bracket without a closing one stays as ordinary text. Quoted brackets are
      // already gone and cannot open a section.
      const size_t close = reduced.find(U']', k + 1);
      if (close != std::u32string::npos) {
        k = close;
        continue;
      }
    }
    result.push_back(reduced[k]);
  }
  // 3. Texts that never mean a date.
  if (result == U"General" || result == U"GENERAL" || result == U"general" || result == U"@") {
    return false;
  }
  // 4. More date letters than digit placeholders.
  int date_letters = 0;
  int placeholders = 0;
  for (char32_t c : result) {
    switch (c) {
      case U'y':
      case U'Y':
      case U'm':
      case U'M':
      case U'd':
      case U'D':
      case U'h':
      case U'H':
      case U's':
      case U'S':
        ++date_letters;
        break;
      case U'0':
      case U'#':
      case U'?':
        ++placeholders;
        break;
      default:
        break;
    }
  }
  // A tie is not a date. "mm:ss.0" has four letters to one placeholder and passes; "s.00" has one
  // to two and fails.
  return date_letters > placeholders;
}

void BookState::InitialiseFormatInfo() {
  format_map.clear();
  xf_format_keys.clear();
  actual_fmt_count = 0;
  xf_count = 0;
  // Leaves one number entry, so index 0 has a kind even before an XF is read; the first XF
  // overwrites it.
  xf_type_map.assign(1, kCellKindNumber);
  xf_epilogue_done = false;
}

void BookState::HandleFormat(Bytes data, uint16_t record_id) {
  int bv = biff_version;
  if (record_id == 0x001E && bv > 30) bv = 30;
  // Must come before the text is unpacked, since UnpackString needs the encoding.
  if (encoding.empty()) DeriveEncoding();
  int key;
  int64_t text_pos;
  if (bv >= 50) {
    key = UnpackH(ClampedSlice(data, 0, 2));
    text_pos = 2;
  } else {
    // Below version 50 the key is the format's position in reading order: the third one gets key
    // 2.
    key = actual_fmt_count;
    text_pos = bv <= 30 ? 0 : 2;
  }
  ++actual_fmt_count;
  std::string text =
      bv >= 80 ? UnpackUnicode(data, 2, 2) : UnpackString(data, text_pos, encoding, 1);
  // A text is tested for a duration only after it passes as a date. Everything else is stored as
  // general, which later gives a number cell.
  format_map[key] = !IsDateFormatString(text)      ? kFormatGeneral
                    : IsDurationFormatString(text) ? kFormatDuration
                                                   : kFormatDate;
}

void BookState::FillInStandardFormats() {
  for (const auto& range : kBuiltinFormatKinds) {
    for (int key = range.first; key <= range.last; ++key) {
      // This runs at the first XF, so the workbook's own formats read before then take precedence.
      format_map.emplace(key, range.kind);  // keeps keys already read
    }
  }
}

// Each record takes the next index in xf_format_keys and xf_type_map, so the order of the records
// is the XF numbering.
void BookState::HandleXF(Bytes data) {
  const int bv = biff_version;
  if (bv >= 50 && xf_count == 0) FillInStandardFormats();
  int key;
  if (bv >= 80) {
    NeedAtLeast(data, 20);
    key = LoadU16(data.data() + 2);
  } else if (bv >= 50) {
    NeedAtLeast(data, 16);
    key = LoadU16(data.data() + 2);
  } else if (bv >= 30) {
    NeedAtLeast(data, 12);
    key = static_cast<uint8_t>(data[1]);
  } else if (bv == 21) {
    NeedExactly(data, 4);
    // Only the low six bits hold the key: 0xC5 gives 5.
    key = static_cast<uint8_t>(data[2]) & 0x3F;
  } else {
    Raise(ErrorKind::kWorkbook, "programmer stuff-up: bv=%d", bv);
  }
  ++xf_count;
  const size_t index = xf_format_keys.size();
  const auto it = format_map.find(key);
  const uint8_t kind = it != format_map.end()
                           ? static_cast<uint8_t>(CellTypeFromFormatType(it->second))
                           : kCellKindNumber;
  if (index < xf_type_map.size()) {
    xf_type_map[index] = kind;
  } else {
    xf_type_map.resize(index + 1, kCellKindNumber);
    xf_type_map[index] = kind;
  }
  // A key unknown at this point is stored as 0, so XfEpilogue looks up format 0 for it, even if
  // the real key is defined later.
  xf_format_keys.push_back(it != format_map.end() ? key : 0);
}

// Works out every kind again from the stored keys, so a format redefined after its XF was read
// still takes effect. The text fallback applies when the stored key is not in format_map, as with
// 0 when no format 0 exists.
void BookState::XfEpilogue() {
  xf_epilogue_done = true;
  for (size_t xf = 0; xf < xf_format_keys.size(); ++xf) {
    const auto it = format_map.find(xf_format_keys[xf]);
    if (xf >= xf_type_map.size()) xf_type_map.resize(xf + 1, kCellKindNumber);
    xf_type_map[xf] = it != format_map.end()
                          ? static_cast<uint8_t>(CellTypeFromFormatType(it->second))
                          : kCellKindText;
  }
}

}  // namespace ks::files::readers::xls

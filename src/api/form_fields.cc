/*
 * Cuts a multipart body into parts and holds the form's fields to shared limits. MultipartBoundary
 * takes the boundary from the content type, ForEachPart walks the body with it, and ParsePart
 * turns the bytes between two delimiters into a FormPart for the callback. FormFields is separate
 * from that walk: Part accounts for names and Add for values, both into one byte total. A refusal
 * is thrown on the spot, so earlier parts may already have reached the callback.
 */
#include "api/form_fields.h"

#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>

#include <algorithm>
#include <array>

#include "base/strings.h"
#include "base/text.h"
#include "errcodes/error.h"

namespace ks::api {
namespace {

// Add matches these exactly, so "Name" counts towards the limits but its value is dropped.
constexpr std::array<std::string_view, 4> kUploadFields = {"sheet", "name", "min_role", "groups"};

// ASCII comparison without regard to letter case.
bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (absl::ascii_tolower(static_cast<unsigned char>(a[i])) !=
        absl::ascii_tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

Error Refuse(std::string detail) { return ks::Fail("KS3-5002", std::move(detail)); }

// A file name is shown, stored and written into JSON: it must be UTF-8 text without control
// characters (a NUL, an escape sequence or a line break in a name only ever misleads).
bool PlainFileName(std::string_view name) {
  if (!IsValidUtf8(name)) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes of multi-byte UTF-8 letters are 0x80 and above and pass. Without the cast, a signed
    // char would make them negative and they would fail as control characters.
    return byte < 0x20 || byte == 0x7f;
  });
}

// The value of parameter `key` in a header value such as `form-data; name="a"; filename="b"`,
// unquoted; nothing when absent.
std::optional<std::string> Parameter(std::string_view header, std::string_view key) {
  size_t i = 0;
  while (i < header.size()) {
    while (i < header.size() && (header[i] == ';' || header[i] == ' ' || header[i] == '\t')) ++i;
    size_t name_start = i;
    while (i < header.size() && header[i] != '=' && header[i] != ';') ++i;
    std::string_view name = TrimSpace(header.substr(name_start, i - name_start));
    // The index rests on ';' or the end here, so the next turn skips the separator or the loop
    // ends.
    if (i >= header.size() || header[i] == ';') continue;  // a bare token ("form-data")
    ++i;                                                   // '='
    while (i < header.size() && (header[i] == ' ' || header[i] == '\t')) ++i;
    std::string value;
    if (i < header.size() && header[i] == '"') {
      // Browsers send file names unescaped ("C:\data\a.csv") and percent-encode quotes.
      for (++i; i < header.size() && header[i] != '"'; ++i) value.push_back(header[i]);
      if (i < header.size()) ++i;  // the closing quote
    } else {
      size_t value_start = i;
      while (i < header.size() && header[i] != ';') ++i;
      value = std::string(TrimSpace(header.substr(value_start, i - value_start)));
    }
    // Whole names are compared, so "name" does not match "filename", and the first match wins. A
    // parameter given as "" returns an empty string, which differs from the nullopt of an absent
    // one.
    if (SameLetters(name, key)) return value;
  }
  return std::nullopt;
}

// Reads one part's head and body.
FormPart ParsePart(std::string_view part) {
  size_t head_end = part.find("\r\n\r\n");
  if (head_end == std::string_view::npos) throw Refuse("multipart: a part has no header end");
  FormPart out;
  std::string_view head = part.substr(0, head_end);
  // A view, valid only as long as the body's bytes; 4 is the length of the blank line's
  // "\r\n\r\n".
  out.content = part.substr(head_end + 4);
  while (!head.empty()) {
    size_t eol = head.find("\r\n");
    std::string_view line = head.substr(0, eol);
    // The last header line has no line end left in the head, so npos means this line was the rest
    // and the loop stops.
    head = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (!SameLetters(TrimSpace(line.substr(0, colon)), "content-disposition")) {
      continue;
    }
    std::string_view value = line.substr(colon + 1);
    if (std::optional<std::string> name = Parameter(value, "name")) out.form_name = *name;
    // Presence decides, not content: filename="" still marks the part as having a file name.
    if (std::optional<std::string> file = Parameter(value, "filename")) {
      out.has_file_name = true;
      out.file_name = BaseFileName(*file);
    }
  }
  return out;
}

// The next "\r\n--boundary" at or after `from` that really ends a part: followed by "--" or by
// optional blanks and a line end. Nothing when there is none.
size_t FindDelimiter(std::string_view body, std::string_view inner, size_t from) {
  // A match may be plain content: with boundary "x", the text "\r\n--xy" is passed over and the
  // search resumes one byte later.
  for (size_t at = body.find(inner, from); at != std::string_view::npos;
       at = body.find(inner, at + 1)) {
    std::string_view rest = body.substr(at + inner.size());
    if (rest.starts_with("--")) return at;
    size_t blanks = 0;
    while (blanks < rest.size() && (rest[blanks] == ' ' || rest[blanks] == '\t')) ++blanks;
    if (rest.substr(blanks).starts_with("\r\n")) return at;
  }
  return std::string_view::npos;
}

}  // namespace

std::string BaseFileName(std::string_view name) {
  // Both separators count on any platform, since the path comes from the sender's system. A name
  // ending in one gives an empty result.
  size_t cut = name.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

std::string MultipartBoundary(std::string_view content_type) {
  size_t semi = content_type.find(';');
  std::string_view type = TrimSpace(content_type.substr(0, semi));
  if (!SameLetters(type, "multipart/form-data") && !SameLetters(type, "multipart/mixed")) {
    return "";
  }
  if (semi == std::string_view::npos) return "";
  std::optional<std::string> boundary = Parameter(content_type.substr(semi + 1), "boundary");
  // An over-long boundary gives the same empty result as a missing one.
  if (!boundary || boundary->size() > 200) return "";
  return *boundary;
}

void ForEachPart(std::string_view body, std::string_view boundary,
                 const std::function<void(const FormPart&)>& on_part) {
  const std::string delimiter = StrCat("--", boundary);
  const std::string inner = StrCat("\r\n", delimiter);
  size_t pos;
  if (body.starts_with(delimiter)) {
    pos = 0;
  } else {
    pos = body.find(inner);
    if (pos == std::string_view::npos) throw Refuse("multipart: NextPart: EOF");
    // Steps over the line end so that the position is on the delimiter's first dash, as the loop
    // expects at its top. Text before the first delimiter is ignored.
    pos += 2;
  }
  while (true) {
    pos += delimiter.size();
    if (body.substr(pos).starts_with("--")) return;  // the closing delimiter
    size_t eol = body.find("\r\n", pos);
    if (eol == std::string_view::npos) throw Refuse("multipart: NextPart: EOF");
    size_t start = eol + 2;
    // With boundary "x" and body "--x\r\nH\r\n\r\nhi\r\n--x--", the part starts at 5 and ends at
    // 12, giving the content "hi". The line end before a delimiter belongs to the delimiter, not
    // to the content.
    size_t end = FindDelimiter(body, inner, start);
    if (end == std::string_view::npos) throw Refuse("multipart: NextPart: unexpected EOF");
    on_part(ParsePart(body.substr(start, end - start)));
    pos = end + 2;
  }
}

void FormFields::Part(const FormPart& part) {
  // Counted before the test, so part 48 passes and part 49 is refused.
  if (++parts_ > kMaxFormParts) {
    throw Refuse(absl::StrFormat("the form has more than %d parts", kMaxFormParts));
  }
  if (part.form_name.size() > kMaxFormNameBytes) {
    throw Refuse(
        absl::StrFormat("a form field's name is longer than %d characters", kMaxFormNameBytes));
  }
  if (part.file_name.size() > kMaxFileNameBytes) {
    throw Refuse(absl::StrFormat("a file name is longer than %d characters", kMaxFileNameBytes));
  }
  if (!PlainFileName(part.file_name)) {
    throw Refuse("a file name holds control characters or is not UTF-8 text; rename the file");
  }
  // Add continues this same total, so names use up room that values could have had.
  bytes_ += static_cast<int64_t>(part.form_name.size() + part.file_name.size());
  if (bytes_ > kMaxFormBytes) {
    throw Refuse(absl::StrFormat("the form's fields hold more than %d KB", kMaxFormBytes >> 10));
  }
}

void FormFields::Add(const FormPart& part) {
  if (++fields_ > kMaxFormFields) {
    throw Refuse(absl::StrFormat("the form has more than %d fields", kMaxFormFields));
  }
  // A value of exactly 65536 bytes passes. Four of those fill the 262144 byte total, so a single
  // byte of names on top is refused.
  if (part.content.size() > kMaxFieldValueBytes) {
    throw Refuse(absl::StrFormat("the form field %s is longer than %d KB", Quote(part.form_name),
                                 kMaxFieldValueBytes >> 10));
  }
  bytes_ += static_cast<int64_t>(part.content.size());
  if (bytes_ > kMaxFormBytes) {
    throw Refuse(absl::StrFormat("the form's fields hold more than %d KB", kMaxFormBytes >> 10));
  }
  for (std::string_view kept : kUploadFields) {
    if (part.form_name != kept) continue;
    if (!IsValidUtf8(part.content)) {
      throw Refuse(absl::StrFormat("the form field %s is not UTF-8 text", Quote(part.form_name)));
    }
    // Copied, so the value outlives the body. A repeated field overwrites the earlier one.
    values_[std::string(kept)] = std::string(part.content);
  }
}

std::string FormFields::Value(std::string_view name) const {
  // The map's transparent std::less<> allows this lookup without building a string. Has tells an
  // absent field from an empty one, which look alike here.
  auto it = values_.find(name);
  return it == values_.end() ? "" : it->second;
}

}  // namespace ks::api

// Checks the hand-built date matchers against the regular expressions the
// date formats stand for (anchored at the start, case-insensitive,
// leftmost-first, the match required to cover the whole text), on generated
// texts that mix valid, near-valid and broken dates.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "files/core/unicode.h"
#include "files/readers/date.h"
#include "files/readers/number.h"

namespace ks::files::readers {
namespace {

const char* kAbbreviations = "jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec";
// No name here begins another, so leftmost-first matching picks the same one in whatever order
// they stand. A list where one entry was the start of another would need the longer one first.
const char* kNames =
    "september|february|november|december|january|october|august|march|april|june|july|may";

// Turns a date format into a pattern with one named group per directive, named by the directive's
// letter so that ReferenceStrptime can look it up. RE2 refuses a pattern that repeats a group
// name, so a format using a directive twice would fail the ok() assertion in the test.
std::string Expression(std::string_view format) {
  // Only the start is anchored. ReferenceStrptime checks the end by length, so a greedy early
  // choice stands: on "2024-03-123" the day group takes "12", the "3" is left over, and the text
  // is refused.
  std::string out = "(?i)^";
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      char d = format[++i];
      switch (d) {
        case 'd':
          // Two-digit forms come before the one-digit one, or "31" would match as "3". The last
          // form takes a day padded with a space, as in "2024-03- 5". The second digit after 1 or
          // 2 may come from another script.
          out += R"((?P<d>3[01]|[12]\p{Nd}|0[1-9]|[1-9]| [1-9]))";
          break;
        case 'm':
          out += "(?P<m>1[0-2]|0[1-9]|[1-9])";
          break;
        case 'y':
          out += R"((?P<y>\p{Nd}\p{Nd}))";
          break;
        case 'Y':
          out += R"((?P<Y>\p{Nd}\p{Nd}\p{Nd}\p{Nd}))";
          break;
        case 'H':
          out += R"((?P<H>2[0-3]|[0-1]\p{Nd}|\p{Nd}))";
          break;
        case 'M':
          out += R"((?P<M>[0-5]\p{Nd}|\p{Nd}))";
          break;
        case 'S':
          out += R"((?P<S>6[0-1]|[0-5]\p{Nd}|\p{Nd}))";
          break;
        case 'f':
          out += "(?P<f>[0-9]{1,6})";
          break;
        case 'b':
          out += std::string("(?P<b>") + kAbbreviations + ")";
          break;
        case 'B':
          out += std::string("(?P<B>") + kNames + ")";
          break;
        default:
          out += "%";
      }
    } else if (c == ' ' || c == '\t') {
      while (i + 1 < format.size() && (format[i + 1] == ' ' || format[i + 1] == '\t')) ++i;
      out += R"([\s\x{0b}\x{1c}-\x{1f}\x{85}\p{Z}]+)";
    } else {
      out += RE2::QuoteMeta(std::string(1, c));
    }
  }
  return out;
}

// Reads digits of any script by decoding UTF-8 by hand. The bytes D9 A2 give (0x19 << 6) | 0x22 =
// 0x662, the Arabic-Indic two. The text comes from a matched group, so a multi-byte character is
// whole and the reads past pos stay inside it.
int Atoi(std::string_view text) {
  int out = 0;
  for (size_t pos = 0; pos < text.size();) {
    auto b = static_cast<unsigned char>(text[pos]);
    size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = b;
    if (len == 2) c = ((b & 0x1F) << 6) | (text[pos + 1] & 0x3F);
    if (len == 3) c = ((b & 0x0F) << 12) | ((text[pos + 1] & 0x3F) << 6) | (text[pos + 2] & 0x3F);
    int v = DigitValue(c);
    // Characters without a digit value are skipped, which lets the space-padded day " 5" read as
    // 5.
    if (v >= 0) out = out * 10 + v;
    pos += len;
  }
  return out;
}

// Gives 1 to 12, or 0 for an unknown name, which the caller's range check then refuses. Lowering
// is needed because the pattern ignores case: "JAN" becomes "jan" and gives 1.
int MonthOf(std::string_view name, std::string_view list) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  const char* calendar[] = {"jan", "feb", "mar", "apr", "may", "jun",
                            "jul", "aug", "sep", "oct", "nov", "dec"};
  const char* full[] = {"january", "february", "march",     "april",   "may",      "june",
                        "july",    "august",   "september", "october", "november", "december"};
  for (int i = 0; i < 12; ++i) {
    if (lower == (list == "b" ? calendar[i] : full[i])) return i + 1;
  }
  return 0;
}

std::optional<core::Date> ReferenceStrptime(const RE2& re, std::string_view text) {
  int groups = re.NumberOfCapturingGroups();
  std::vector<re2::StringPiece> m(static_cast<size_t>(groups) + 1);
  // The pattern's own ^ does the anchoring. Slot 0 of m receives the whole match, hence one slot
  // more than there are groups.
  if (!re.Match(re2::StringPiece(text.data(), text.size()), 0, text.size(), RE2::UNANCHORED,
                m.data(), groups + 1)) {
    return std::nullopt;
  }
  if (m[0].data() != text.data() || m[0].size() != text.size()) return std::nullopt;
  // A directive missing from the format and a group that took no part both come back empty, so the
  // chains below move on to the next directive or the default.
  auto group = [&](const char* name) -> std::optional<std::string_view> {
    auto it = re.NamedCapturingGroups().find(name);
    if (it == re.NamedCapturingGroups().end() ||
        m[static_cast<size_t>(it->second)].data() == nullptr) {
      return std::nullopt;
    }
    auto piece = m[static_cast<size_t>(it->second)];
    return std::string_view(piece.data(), piece.size());
  };
  core::Date d;
  if (auto y = group("Y")) {
    d.y = Atoi(*y);
  } else if (auto yy = group("y")) {
    int two = Atoi(*yy);
    // Two-digit years turn at 69: "69" gives 1969 and "68" gives 2068.
    d.y = two >= 69 ? 1900 + two : 2000 + two;
  } else {
    d.y = 1900;
  }
  if (auto mm = group("m")) {
    d.m = Atoi(*mm);
  } else if (auto b = group("b")) {
    d.m = MonthOf(*b, "b");
  } else if (auto full = group("B")) {
    d.m = MonthOf(*full, "B");
  } else {
    d.m = 1;
  }
  d.d = group("d") ? Atoi(*group("d")) : 1;
  // The pattern accepts seconds of 60 and 61; the refusal happens here, after the match.
  if (auto s = group("S"); s && Atoi(*s) > 59) return std::nullopt;
  // The month's range is tested before DaysIn is called with it, so DaysIn sees only 1 to 12.
  if (d.y <= 0 || d.m < 1 || d.m > 12 || d.d < 1 || d.d > DaysIn(d.y, d.m)) return std::nullopt;
  return d;
}

// Joins one to nine pieces picked around the edges of the rules: 68 and 69 for the century, 24 and
// 60 for times, seven digits against the six a fraction allows, and digits and spaces from outside
// ASCII.
std::string RandomText(std::mt19937& rng) {
  static const std::vector<std::string> kPieces = {
      "0",   "1",     "2",    "3",      "5",       "9",     "12",     "31",     "29",
      "60",  "24",    "2024", "1969",   "68",      "69",    "00",     "\u0662", "\u0660\u0663",
      "-",   "/",     ".",    ":",      " ",       "  ",    "\u00a0", "\t",     "T",
      "t",   "Z",     ",",    "'",      "jan",     "JAN",   "Sep",    "sept",   "september",
      "May", "march", "x",    "123456", "1234567", "\u2028"};
  std::uniform_int_distribution<size_t> count(1, 9);
  std::uniform_int_distribution<size_t> pick(0, kPieces.size() - 1);
  std::string out;
  for (size_t i = count(rng); i > 0; --i) out += kPieces[pick(rng)];
  return out;
}

// A format with its directives filled by random, often valid, values.
std::string FilledFormat(std::mt19937& rng, std::string_view format) {
  std::uniform_int_distribution<int> any(0, 99);
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i] == ' ' && any(rng) < 20 ? "  " : std::string(1, format[i]);
      continue;
    }
    char d = format[++i];
    int r = any(rng);
    switch (d) {
      case 'd':
        // Days run from 0 to 32, so both ends can fall outside a month: 65 % 33 gives 32 and 66 %
        // 33 gives 0. Draws below 10 give the space-padded form.
        out += r < 10 ? " " + std::to_string(r % 9 + 1) : std::to_string(r % 33);
        break;
      case 'm':
        out += r < 50 ? std::to_string(r % 14) : (r % 2 ? "0" : "") + std::to_string(r % 10);
        break;
      case 'y':
        out += std::to_string(10 + r % 90);
        break;
      case 'Y':
        out += r < 5 ? "\u0662\u0660\u0662\u0664" : std::to_string(1990 + r % 40);
        break;
      case 'H':
        out += std::to_string(r % 26);
        break;
      case 'M':
        out += std::to_string(r % 61);
        break;
      case 'S':
        out += std::to_string(r % 63);
        break;
      case 'f':
        // One to eight digits; seven and eight are more than the fraction group takes.
        out += std::string(static_cast<size_t>(1 + r % 8), '1');
        break;
      case 'b':
        out += r < 50 ? "Jan" : "DEC";
        break;
      case 'B':
        out += r < 50 ? "September" : "may";
        break;
    }
  }
  return out;
}

TEST(DateMatchers, AgreeWithTheRegularExpressions) {
  std::vector<std::unique_ptr<RE2>> expressions;
  for (std::string_view format : DateFormats()) {
    expressions.push_back(std::make_unique<RE2>(Expression(format)));
    ASSERT_TRUE(expressions.back()->ok()) << format;
  }
  // The fixed seed repeats the same texts on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 rng(7);
  int dates = 0;
  for (int round = 0; round < 4000; ++round) {
    for (size_t f = 0; f < expressions.size(); ++f) {
      std::string text = round % 2 ? RandomText(rng) : FilledFormat(rng, DateFormats()[f]);
      std::optional<core::Date> want = ReferenceStrptime(*expressions[f], text);
      std::optional<core::Date> got = Strptime(text, DateFormats()[f]);
      // Presence is compared first and stops the test on a mismatch, so *got is read only when it
      // holds a date.
      ASSERT_EQ(got.has_value(), want.has_value()) << DateFormats()[f] << " on '" << text << "'";
      if (want) {
        ++dates;
        ASSERT_EQ(*got, *want) << DateFormats()[f] << " on '" << text << "'";
      }
    }
  }
  EXPECT_GT(dates, 1000);  // the corpus reaches the matching paths

  // ParseDate takes the first format that reads the text.
  for (int round = 0; round < 4000; ++round) {
    std::string text = round % 2 ? RandomText(rng)
                                 : FilledFormat(rng, DateFormats()[rng() % DateFormats().size()]);
    // ParseDate ignores blanks around the text while the expressions do not, so the reference gets
    // the trimmed text.
    std::string_view trimmed = core::TrimSpace(text);
    std::optional<core::Date> want;
    for (const auto& re : expressions) {
      // The expressions stand in the order of DateFormats(), so stopping at the first match
      // reproduces the choice between formats that could both read a text.
      if ((want = ReferenceStrptime(*re, trimmed))) break;
    }
    auto got = ParseDate(text, "");
    ASSERT_EQ(got.has_value(), want.has_value()) << "'" << text << "'";
    if (want) {
      ASSERT_EQ(got->date, *want) << "'" << text << "'";
    }
  }
}

}  // namespace
}  // namespace ks::files::readers

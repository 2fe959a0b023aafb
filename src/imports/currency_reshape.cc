// The currency screen and the reshape screen, whose samples follow what the person types.
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>

#include "base/number_text.h"
#include "base/text.h"
#include "files/core/unicode.h"
#include "files/load/periods.h"
#include "files/load/reshape.h"
#include "files/readers/number.h"
#include "imports/issue_model.h"
#include "imports/plan.h"
#include "imports/screens.h"

namespace ks::imports {
namespace {

// Rows shown per currency: two of the first code in the list, whose amounts stay as they are under
// "set_aside" and "convert", and three of each later code, whose rows those options act on.
constexpr size_t kMajorSamples = 2;
constexpr size_t kMinoritySamples = 3;
constexpr size_t kMaxSamples = 5;
constexpr size_t kNamesShown = 4;
constexpr size_t kReshapeSamples = 3;

// One code with its plural for sentences about amounts ("Already in rupees") and its singular for
// use before a noun ("12 US dollar rows").
struct CurrencyWords {
  std::string_view code, plural, singular;
};
constexpr CurrencyWords kCurrencyWords[] = {
    {"INR", "rupees", "rupee"}, {"USD", "US dollars", "US dollar"},
    {"EUR", "euros", "euro"},   {"GBP", "pounds", "pound"},
    {"JPY", "yen", "yen"},
};

// A code missing from the table comes back unchanged, so a sentence shows the bare code rather
// than a gap. `Singular` falls back the same way.
std::string Plural(std::string_view code) {
  for (const CurrencyWords& words : kCurrencyWords) {
    if (words.code == code) return std::string(words.plural);
  }
  return std::string(code);
}

std::string Singular(std::string_view code) {
  for (const CurrencyWords& words : kCurrencyWords) {
    if (words.code == code) return std::string(words.singular);
  }
  return std::string(code);
}

// The shortest positional decimal that reads back as x: 1200, 12.5, 0.1.
std::string PlainNumber(double x) {
  // 400 bytes hold any finite double in fixed notation: the largest has 309 digits before the
  // point, and the smallest ones need about 330 characters after "0.". The "%f" fallback therefore
  // serves only as a guard.
  char buffer[400];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed);
  if (error != std::errc()) return absl::StrFormat("%f", x);
  return std::string(buffer, end);
}

// Gives the cell's number as a double, which is close enough for sample text; a cell that does not
// parse gives nullopt, and callers choose the substitute.
std::optional<double> AmountOf(std::string_view cell) {
  std::optional<files::readers::Decimal> number = files::readers::ParseNumber(cell);
  if (!number) return std::nullopt;
  return files::readers::Float(*number);
}

// Runs the typed text through `ParseRate` and treats a DecisionError like no rate at all, so a
// half-typed rate still draws the screen, with a prompt in place of a result. Other exceptions
// pass through.
std::optional<double> RateOf(const PreviewParams& preview) {
  auto typed = preview.find("rate");
  if (typed == preview.end()) return std::nullopt;
  try {
    return ParseRate(typed->second);
  } catch (const DecisionError&) {
    return std::nullopt;
  }
}

// Anything but an array, such as the null default used for a missing key, gives an empty list, and
// members that are not strings are skipped, so `get` cannot throw here.
std::vector<std::string> TextList(const Json& value) {
  std::vector<std::string> texts;
  if (!value.is_array()) return texts;
  for (const Json& member : value) {
    if (member.is_string()) texts.push_back(member.get<std::string>());
  }
  return texts;
}

// The min keeps the end iterator inside the vector when there are fewer than four names. No mark
// of a cut is added; a caller that wants one appends it.
std::string FirstNames(const std::vector<std::string>& names) {
  std::vector<std::string> shown(
      names.begin(),
      names.begin() + static_cast<std::ptrdiff_t>(std::min(kNamesShown, names.size())));
  return absl::StrJoin(shown, ", ");
}

// Each character by its simple Unicode upper-case mapping.
std::string SimpleUpper(std::string_view text) {
  // The mapping is one character to one, so "ß" stays "ß" and does not become "SS". A character
  // that does not change is copied as its original bytes instead of being encoded again.
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    const files::core::DecodedChar decoded = files::core::DecodeUtf8(text, pos);
    const UChar32 upper = u_toupper(static_cast<UChar32>(decoded.ch));
    if (upper == static_cast<UChar32>(decoded.ch)) {
      out.append(text.substr(pos, decoded.len));
    } else {
      ks::AppendUtf8(out, static_cast<char32_t>(upper));
    }
    pos += decoded.len;
  }
  return out;
}

// The typed text is trimmed before the test for emptiness, so a box holding only spaces counts as
// blank: "  month " gives "month", "   " gives the fallback.
std::string Typed(const PreviewParams& preview, const std::string& key, const char* fallback) {
  auto typed = preview.find(key);
  std::string value =
      typed == preview.end() ? "" : std::string(files::core::TrimSpace(typed->second));
  return value.empty() ? fallback : value;
}

}  // namespace

// Fills the screen from the issue's currency figures. Position in `stat.codes` carries the
// meaning: index 0 is the main currency and every later index a minority one, and `stat.of` holds
// that index for each row. An issue without figures gets the generic screen instead.
void CurrencyScreen(Screen& screen, const files::core::Parsed& parsed,
                    const PreviewParams& preview) {
  if (screen.issue.currency == nullptr) {
    GenericScreen(screen, parsed);
    return;
  }
  const Issue& issue = screen.issue;
  const CurrencyStat& stat = *issue.currency;
  const std::vector<std::string>& codes = stat.codes;
  const std::string second = codes.size() > 1 ? codes[1] : "";
  screen.evidence.headline =
      codes.size() > 2 ? absl::StrFormat("%d currencies are mixed in one column.", codes.size())
                       : "Two currencies are mixed in one column.";
  screen.evidence.text = absl::StrCat("Adding ", Plural(stat.major), " and ", Plural(second),
                                      " together gives a number that means nothing. I will not do "
                                      "that by accident.");
  screen.evidence.question = absl::StrFormat("What should I do with the %s %s rows?",
                                             Thousands(issue.rows), Singular(second));
  // Looks a code up without inserting it, since the maps are const. A missing code gives the value
  // type's default: zero for the counts and totals, an empty string for the examples.
  auto count_of = [](const auto& map, const std::string& code) {
    auto it = map.find(code);
    return it == map.end() ? decltype(it->second){} : it->second;
  };
  for (size_t index = 0; index < codes.size(); index++) {
    const std::string& code = codes[index];
    // The note is built back to front, each later part being put before the earlier text: the
    // example first, then the rupee spellings, then the count of unmarked values. Only index 0 can
    // get that count, because unmarked values are read as the main currency.
    std::string note = "Example: " + count_of(stat.example, code);
    if (code == "INR") note = "Includes “Rs.” and “INR”, read as rupees. " + note;
    if (index == 0 && stat.unmarked > 0) {
      note = absl::StrFormat("%s no sign and %s read as %s. ",
                             Phrase(stat.unmarked, "value has", "values have"),
                             stat.unmarked == 1 ? "is" : "are", Plural(code)) +
             note;
    }
    screen.evidence.bars.push_back({.label = std::string(CurrencyName(code)),
                                    .note = note,
                                    .rows = count_of(stat.rows, code),
                                    .tone = index == 0 ? "good" : "warn",
                                    .symbol = std::string(CurrencySymbol(code))});
    screen.chat_shows.push_back({code,
                                 std::string(CurrencySymbol(code)) + " " + Singular(code) + " rows",
                                 count_of(stat.total, code)});
  }
  screen.already = {"Text amounts like “1,24,500” turned into numbers.",
                    "“Rs.” and “INR” recognised as rupees."};
  screen.why =
      "The right answer depends on your business and on which exchange rate you trust. That is "
      "not something to guess.";

  // Takes the first matching rows of each currency in list order and starts no further currency
  // once five are held. With 2 rows of the first and 3 of the second the total is 5, so a third is
  // not sampled.
  std::vector<size_t> rows;
  for (size_t index = 0; index < codes.size() && rows.size() < kMaxSamples; index++) {
    const size_t limit = index == 0 ? kMajorSamples : kMinoritySamples;
    size_t picked = 0;
    for (size_t row = 0; row < stat.of.size() && picked < limit; row++) {
      if (stat.of[row] == static_cast<int>(index)) {
        rows.push_back(row);
        picked++;
      }
    }
  }
  // Picking went currency by currency; sorting puts the samples back in file order.
  std::sort(rows.begin(), rows.end());

  const std::optional<double> rate = RateOf(preview);
  const std::vector<std::string> values = ColumnValues(parsed, issue.column);
  // Every option is shown on the same rows, so the person can compare outcomes. Samples and checks
  // are stored under the option's action name.
  for (const Option& option : issue.options) {
    const std::string& action = option.action;
    std::vector<Sample> samples;
    for (size_t row : rows) {
      const std::string now = row < values.size() ? values[row] : "";
      const std::string plain = PlainNumber(AmountOf(now).value_or(0));
      // The index is in range because a row was picked only when its `stat.of` entry equalled a
      // position in `codes`.
      const std::string code = codes[static_cast<size_t>(stat.of[row])];
      const bool major = stat.of[row] == 0;
      const std::string kept = "Already in " + Plural(stat.major);
      if (action == "set_aside") {
        samples.push_back(major ? Sample{now, plain, "Kept"}
                                : Sample{now, "Set aside", "In " + code});
      } else if (action == "add_column") {
        samples.push_back(
            {now, absl::StrFormat("%s · %s", plain, code), "Amount kept, currency added"});
      } else if (action == "convert") {
        if (major) {
          samples.push_back({now, plain, kept});
        } else if (rate) {
          // `at` cannot throw here, since a rate exists only if the "rate" key was found. The
          // result has two decimals while the reason repeats the rate as typed: 100 at "83.5"
          // shows "8350.00" and "100 × 83.5".
          samples.push_back({now, absl::StrFormat("%.2f", AmountOf(now).value_or(0) * *rate),
                             absl::StrFormat("%s × %s", plain, preview.at("rate"))});
        } else {
          samples.push_back({now, "—", "Type a rate to see it"});
        }
      } else {
        samples.push_back({now, "", ""});
      }
    }
    screen.samples[action] = std::move(samples);
    if (action == "set_aside") {
      screen.checks[action] = {
          {true, "Everything left is in " + Plural(stat.major) + "."},
          {false, RowPhrase(issue.rows) + " left out until you add them back."}};
    } else if (action == "add_column") {
      screen.checks[action] = {{true, "Every row keeps its own amount."},
                               {true, "Totals are shown per currency and never added together."}};
    } else if (action == "convert" && !rate) {
      // This case must come before the plain "convert" one, which dereferences `rate`.
      screen.checks[action] = {{false, "Type the rate you trust; it is never looked up."}};
    } else if (action == "convert") {
      // Uses the whole column's totals, not the samples: with 1000 in the main currency, 200 in
      // the second and a rate of 83.5, the total is 1000 + 16700 = 17700.
      double total = count_of(stat.total, stat.major);
      for (size_t index = 1; index < codes.size(); index++) {
        total += *rate * count_of(stat.total, codes[index]);
      }
      screen.checks[action] = {
          {true, absl::StrFormat("Every amount will be in %s.", Plural(stat.major))},
          {true, "Total after converting: " + std::string(CurrencySymbol(stat.major)) +
                     Amount(total) + "."}};
    }
  }
}

// Draws the screen from the reshape finding, which may be null; the lists are then empty, the
// counts zero and no samples are made. The typed names affect only the "apply" samples.
void ReshapeScreen(Screen& screen, const Analysis& analysis, const PreviewParams& preview) {
  const Json& reshape = analysis.reshape;
  const bool has = reshape.is_object();
  // `value` throws on JSON that is not an object, hence the test of `has` first.
  const std::vector<std::string> periods =
      has ? TextList(reshape.value("period_columns", Json())) : std::vector<std::string>{};
  const std::vector<std::string> kept =
      has ? TextList(reshape.value("id_columns", Json())) : std::vector<std::string>{};
  std::string total_column;
  // `contains` comes first because `[]` on a const object must not be given a missing key, and the
  // type test because `get` throws on null.
  if (has && reshape.contains("total_column") && reshape["total_column"].is_string()) {
    total_column = reshape["total_column"].get<std::string>();
  }
  const files::core::Rows& rows = analysis.parsed.rows;
  const int64_t n = static_cast<int64_t>(rows.Len());
  const int64_t i = static_cast<int64_t>(periods.size());
  const int64_t j = static_cast<int64_t>(kept.size());

  screen.evidence.headline = absl::StrFormat("%d time periods are columns.", i);
  screen.evidence.text = has ? files::load::Describe(reshape, n) : "";
  screen.evidence.question = "Should I turn the period columns into rows?";
  // The 4 in the ellipsis test has to match `kNamesShown`, or the mark would disagree with the
  // names listed.
  screen.evidence.bars.push_back({.label = "Period columns",
                                  .note = FirstNames(periods) + (i > 4 ? "…" : ""),
                                  .rows = i,
                                  .tone = "good"});
  screen.evidence.bars.push_back(
      {.label = "Kept as they are", .note = FirstNames(kept), .rows = j, .tone = "muted"});
  if (!total_column.empty()) {
    screen.evidence.bars.push_back(
        {.label = "Total column, left out", .note = total_column, .rows = 1, .tone = "warn"});
  }
  screen.why = "Kept as columns, a question like “which month was best” cannot be answered.";

  const std::string period_name = Typed(preview, "period_name", "period");
  const std::string value_name = Typed(preview, "value_name", "value");
  // The samples read row 0 and `kept[0]`, so at least one row, one period and one kept column are
  // required.
  if (n > 0 && i > 0 && j > 0) {
    const std::string first_kept(rows.Get(0, kept[0]));
    std::vector<Sample> apply, keep;
    for (size_t k = 0; k < periods.size() && k < kReshapeSamples; k++) {
      const std::string& column = periods[k];
      const std::string value(rows.Get(0, column));
      const std::string now = absl::StrFormat("%s · %s = %s", first_kept, column, value);
      // With the default names, "North · jan = 100" becomes "North · period JAN · value 100", and
      // the first of 12 periods is marked "Row 1 of 12 per line".
      apply.push_back({now,
                       absl::StrFormat("%s · %s %s · %s %s", first_kept, period_name,
                                       SimpleUpper(column), value_name, value),
                       absl::StrFormat("Row %d of %d per line", k + 1, i)});
      keep.push_back({now, "unchanged", "One column per period"});
    }
    screen.samples["apply"] = std::move(apply);
    screen.samples["keep"] = std::move(keep);
  }
  // Each source row yields one row per period column, so 1,000 rows with 12 periods become 12,000.
  screen.checks["apply"] = {{true, absl::StrFormat("%s rows become %s rows; no number changes.",
                                                   Thousands(n), Thousands(i * n))}};
  screen.checks["keep"] = {{false, "Trend and best-month questions will not work on this data."}};
  screen.sample_title = "How the first row will look";
}

}  // namespace ks::imports

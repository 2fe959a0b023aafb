// period: prints the period a phrase names on a given day, and every period phrase found in it.
//
//   period [--today YYYY-MM-DD] [--fy-start N] [--month-first] [--fy-label-end] PHRASE...
//
// --today      the day to count from (default: today)
// --fy-start   the month the financial year starts in, 1 to 12 (default: the region's, April)
// --month-first  read and show all-number dates month first (03/04/2025 is 4 March)
// --fy-label-end label financial years by the year they end in (FY 2026, not FY 2025-26)
//
// The words of PHRASE are joined with blanks. Prints one JSON object: "resolved" (the period,
// or null when the phrase names none) and "found" (each phrase found, with its byte span).

#include <absl/strings/numbers.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "answer/calendar.h"
#include "answer/period_phrases.h"
#include "base/strings.h"

namespace {

using ks::answer::Period;
using Json = nlohmann::ordered_json;

Json PeriodJson(const Period& period) {
  Json out;
  out["phrase"] = period.phrase;
  out["kind"] = period.kind;
  out["start"] = period.start;
  out["end"] = period.end;
  out["label"] = period.label;
  out["relative"] = period.relative;
  return out;
}

[[noreturn]] void Usage(std::string_view problem) {
  std::fprintf(stderr,
               "period: %.*s\nusage: period [--today YYYY-MM-DD] [--fy-start N] "
               "[--month-first] [--fy-label-end] PHRASE...\n",
               static_cast<int>(problem.size()), problem.data());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  ks::answer::Calendar calendar;
  std::string phrase;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--today" || arg == "--fy-start") {
      if (i + 1 >= argc) Usage(ks::StrCat(arg, " needs a value"));
      const std::string_view value = argv[++i];
      if (arg == "--today") {
        calendar.today = ks::answer::ParseDay(value);
        if (!calendar.today) Usage(ks::StrCat("not a day in the form YYYY-MM-DD: ", value));
      } else if (!absl::SimpleAtoi(ks::ToAbsl(value), &calendar.fy_start) ||
                 calendar.fy_start < 1 || calendar.fy_start > 12) {
        Usage(ks::StrCat("the financial-year start must be a month number from 1 to 12: ", value));
      }
    } else if (arg == "--month-first") {
      calendar.region.date_order = "mdy";
      calendar.region.date_display = "mdy";
    } else if (arg == "--fy-label-end") {
      calendar.region.fy_label = "end";
    } else if (arg.starts_with("--")) {
      Usage(ks::StrCat("unknown option ", arg));
    } else {
      if (!phrase.empty()) phrase += ' ';
      phrase += arg;
    }
  }
  if (phrase.empty()) Usage("no phrase given");

  Json out;
  const std::optional<Period> resolved = ks::answer::Resolve(calendar, phrase);
  out["resolved"] = resolved ? PeriodJson(*resolved) : Json(nullptr);
  out["found"] = Json::array();
  for (const ks::answer::Found& found : ks::answer::FindPeriods(calendar, phrase)) {
    Json item;
    item["at"] = found.at;
    item["end"] = found.end;
    item["text"] = phrase.substr(found.at, found.end - found.at);
    item["period"] = found.period ? PeriodJson(*found.period) : Json(nullptr);
    if (!found.marker.empty()) item["marker"] = found.marker;
    if (found.as_of) item["as_of"] = true;
    if (!found.note.empty()) item["note"] = found.note;
    out["found"].push_back(std::move(item));
  }
  std::printf("%s\n", out.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
  return 0;
}

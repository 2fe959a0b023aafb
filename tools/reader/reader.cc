// reader: reads a question against a vocabulary written as JSON and prints the reading.
//
//   reader --vocab FILE [--today YYYY-MM-DD] [--fy-start N] QUESTION...
//
// --vocab     the vocabulary (see reader/vocab_json.h for its form)
// --today     the day periods count from (default: today)
// --fy-start  the month the financial year starts in, 1 to 12 (default: the region's)
//
// The words of QUESTION are joined with blanks. Prints one JSON object: the choices, whether
// the reading is complete, and the shortcut, mentions, leftover words, hints and refusal of a
// write when there are any. Exits 2 on a usage error, 1 when the vocabulary cannot be read.

#include "answer/reader.h"

#include <absl/strings/numbers.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "answer/calendar.h"
#include "base/strings.h"
#include "reader/vocab_json.h"

namespace {

[[noreturn]] void Usage(std::string_view problem) {
  std::fprintf(stderr,
               "reader: %.*s\nusage: reader --vocab FILE [--today YYYY-MM-DD] [--fy-start N] "
               "QUESTION...\n",
               static_cast<int>(problem.size()), problem.data());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  ks::answer::Calendar calendar;
  std::string vocab_path;
  std::string question;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--vocab" || arg == "--today" || arg == "--fy-start") {
      if (i + 1 >= argc) Usage(ks::StrCat(arg, " needs a value"));
      const std::string_view value = argv[++i];
      if (arg == "--vocab") {
        vocab_path = std::string(value);
      } else if (arg == "--today") {
        calendar.today = ks::answer::ParseDay(value);
        if (!calendar.today) Usage(ks::StrCat("not a day in the form YYYY-MM-DD: ", value));
      } else if (!absl::SimpleAtoi(ks::ToAbsl(value), &calendar.fy_start) ||
                 calendar.fy_start < 1 || calendar.fy_start > 12) {
        Usage(ks::StrCat("the financial-year start must be a month number from 1 to 12: ", value));
      }
    } else if (arg.starts_with("--")) {
      Usage(ks::StrCat("unknown option ", arg));
    } else {
      if (!question.empty()) question += ' ';
      question += arg;
    }
  }
  if (vocab_path.empty()) Usage("no vocabulary given");
  if (question.empty()) Usage("no question given");

  try {
    const ks::answer::Vocab vocab = ks::reader::VocabFromFile(vocab_path);
    const ks::answer::Parsed parsed = ks::answer::Parse(vocab, question, calendar);
    std::printf("%s\n", parsed.Json().dump(2).c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "reader: %s\n", error.what());
    return 1;
  }
  return 0;
}

// "Last" is a word of periods ("last month"), passed over wherever no period takes it. Said after
// "the" or a possessive it asks for the last of something: where no reading took it, the
// question is left unread rather than answered as if "last" were not said.
#include <gtest/gtest.h>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

// Monthly prices of a few stocks.
Vocab Stocks() {
  return testing::FileVocab(R"json(
      {"ref": "stocks", "rows": 560, "columns": [
        {"name": "symbol", "kind": "text", "distinct": 5, "filled": 560,
         "samples": ["MSFT", "AMZN", "IBM", "GOOG", "AAPL"]},
        {"name": "date", "kind": "date", "distinct": 123, "filled": 560,
         "samples": ["2000-01-01", "2000-02-01", "2010-03-01"]},
        {"name": "price", "kind": "number", "db_type": "DOUBLE", "filled": 560}]})json",
                            81);
}

TEST(ReaderLastUnread, LeavesAnEdgeNoStepRead) {
  testing::ExpectReadings(Stocks(), {
                                        // Not the average price of GOOG.
                                        {"how much was the price for GOOG at the last?",
                                         "stocks",
                                         {"avg(price)"},
                                         {},
                                         {"symbol = GOOG"},
                                         false},
                                    });
}

TEST(ReaderLastUnread, KeepsLastReadAsAPeriod) {
  testing::ExpectReadings(Stocks(), {
                                        {"average price of GOOG last year",
                                         "stocks",
                                         {"avg(price)"},
                                         {},
                                         {"symbol = GOOG"},
                                         true},
                                    });
}

}  // namespace
}  // namespace ks::answer

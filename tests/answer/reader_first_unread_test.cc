// "Last" is a word of periods ("last month"), passed over wherever no period takes it. Said after
// "the" or a possessive it asks for the last of something: where no reading took it, the
// question is left unread rather than answered as if "last" were not said.
#include <gtest/gtest.h>

#include "answer/reader.h"
#include "answer/reader_text.h"

namespace ks::answer {
namespace {

TEST(ReaderLastUnread, LeavesAnEdgeNoStepRead) {
  testing::ExpectReadings(testing::MonthlyStockPrices(),
                          {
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
  testing::ExpectReadings(testing::MonthlyStockPrices(), {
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

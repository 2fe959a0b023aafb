// A verb's past participle before a period names the date column called by the verb itself
// ("cancelled in 2024" over Cancel Date beside Start Date), and so does a word of the date's own
// name ("due in March" over Due Date), asked through the whole road of a question with no
// language model. A participle that names none of several dates, or a negated
// verb, still declines rather than counting by a date chosen by default.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

// Two customers cancelled in 2024, one in 2023; two started in 2023.
constexpr char kSubscriptionsCsv[] =
    "Customer,Plan,Start Date,Cancel Date\n"
    "Acme,Pro,2023-02-01,2024-03-05\n"
    "Globex,Basic,2023-06-10,\n"
    "Initech,Pro,2024-01-15,2024-11-20\n"
    "Hooli,Basic,2022-09-01,2023-12-31\n";

// Two invoices fall due in March 2024 for 325 in all; one was issued then.
constexpr char kInvoicesCsv[] =
    "Invoice,Issue Date,Due Date,Amount\n"
    "I-1,2024-01-05,2024-02-04,100\n"
    "I-2,2024-02-10,2024-03-11,250\n"
    "I-3,2024-02-20,2024-03-21,75\n"
    "I-4,2024-03-01,2024-04-30,40\n";

class DeedDatesTest : public testing::LoadedFilesTest {
 protected:
  DeedDatesTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(DeedDatesTest, ParticipleNamesTheDateCalledByItsVerb) {
  ExpectFirstCells(user_,
                   {
                       {kSubscriptionsCsv, "How many customers cancelled in 2024?", "2"},
                       {kSubscriptionsCsv, "How many subscriptions were cancelled in 2023?", "1"},
                       {kSubscriptionsCsv, "How many customers started in 2023?", "2"},
                       {kSubscriptionsCsv, "When was Acme cancelled?", "2024-03-05"},
                       {kSubscriptionsCsv, "How many customers were renewed in 2024?", ""},
                       {kSubscriptionsCsv, "How many customers did not cancel in 2024?", ""},
                   });
}

// A word of a date's own name before a period keeps the rows by that date ("due in March" on
// Due Date beside Issue Date); said with "not", it still declines.
TEST_F(DeedDatesTest, OwnWordOfADateNamesIt) {
  ExpectFirstCells(user_, {
                              {kInvoicesCsv, "How many invoices are due in March 2024?", "2"},
                              {kInvoicesCsv, "What is the total amount due in March 2024?", "325"},
                              {kInvoicesCsv, "How many invoices are not due in March 2024?", ""},
                          });
}

}  // namespace
}  // namespace ks::answer

// Two cells of one row set against each other, asked through the whole road of a question with no
// language model: "how many projects are over budget" counts the rows whose Actual is above their
// own Budget, "which orders shipped after the due date" lists those whose Ship Date is after
// their Due Date. A bound that more than one column may answer, a comparison word of the wrong
// kind, or a gap asked of how far apart the cells are is declined rather than read.
#include <gtest/gtest.h>

#include <string>

#include "answer/engine/engine.h"
#include "engine_fixture.h"

namespace ks::answer {
namespace {

constexpr char kComparedProjectsCsv[] =
    "Project,Owner,Budget,Actual\n"
    "Apollo,Ann,1000,1200\n"
    "Borealis,Bo,500,450\n"
    "Cirrus,Cy,800,800\n"
    "Delta,Di,300,390\n";

// Build is not assigned to anyone yet.
constexpr char kComparedTasksCsv[] =
    "Task,Assignee,Est. Hours,Actual Hours\n"
    "Design,Ann,10,12\n"
    "Build,,20,18\n"
    "Test,Cy,5,9\n"
    "Ship,Di,3,3\n";

// A unit cost is no stock, though "units" may count one; Glue was never restocked.
constexpr char kComparedStockCsv[] =
    "Product,Category,Qty On Hand,Reorder Level,Unit Cost,Last Restocked\n"
    "Bolt,Hardware,40,50,0.20,2024-03-01\n"
    "Nut,Hardware,120,50,0.10,2024-03-08\n"
    "Glue,Supplies,5,10,3.50,\n"
    "Tape,Supplies,30,10,1.25,2024-04-02\n";

// Order 3 is not shipped yet: its empty cell is neither early nor late.
constexpr char kComparedOrdersCsv[] =
    "Order ID,Customer,Due Date,Ship Date\n"
    "1,Ann,2024-03-01,2024-03-03\n"
    "2,Bo,2024-03-05,2024-03-04\n"
    "3,Cy,2024-03-10,\n"
    "4,Di,2024-03-12,2024-03-15\n";

constexpr char kComparedInvoicesCsv[] =
    "Invoice,Customer,Amount,Due Date,Paid Date\n"
    "INV-1,Ann,100,2024-01-31,2024-02-03\n"
    "INV-2,Bo,200,2024-02-28,2024-02-20\n"
    "INV-3,Cy,300,2024-03-31,\n"
    "INV-4,Di,400,2024-04-30,2024-05-02\n";

// Away Goals of a few small numbers, one a row, looks like a key to the loader; its name says it
// is none.
constexpr char kComparedMatchesCsv[] =
    "Date,Home Team,Away Team,Home Goals,Away Goals\n"
    "2024-01-06,Ash,Elm,2,1\n"
    "2024-01-13,Oak,Ash,0,0\n"
    "2024-01-20,Elm,Oak,1,3\n"
    "2024-01-27,Yew,Ash,4,2\n";

// Two figures that a plan may be set for: "over budget" does not say which one.
constexpr char kComparedTwoActualsCsv[] =
    "Project,Budget,Actual Cost,Actual Hours\n"
    "Apollo,1000,1200,30\n"
    "Borealis,500,450,20\n";

constexpr char kComparedTwoDueCsv[] =
    "Order ID,Due Date,Promised Date,Ship Date\n"
    "1,2024-03-01,2024-03-02,2024-03-03\n"
    "2,2024-03-05,2024-03-06,2024-03-04\n";

class ColumnsComparedTest : public testing::LoadedFilesTest {
 protected:
  ColumnsComparedTest() : user_(AddUser("ann", "user")) {}

  store::User user_;
};

TEST_F(ColumnsComparedTest, CountsTheRowsWhoseCellPassesTheOtherCell) {
  ExpectFirstCells(
      user_,
      {
          {kComparedProjectsCsv, "how many projects are over budget?", "2"},
          {kComparedProjectsCsv, "how many projects were under budget?", "1"},
          {kComparedProjectsCsv, "how many projects stayed within budget?", "2"},
          {kComparedProjectsCsv, "how many projects had an actual above the budget?", "2"},
          {kComparedTasksCsv, "how many tasks took longer than estimated?", "2"},
          {kComparedTasksCsv, "how many tasks had actual hours more than est. hours?", "2"},
          {kComparedTasksCsv, "how many tasks have actual hours below the estimated hours?", "1"},
          {kComparedStockCsv, "how many products are below their reorder level?", "2"},
          {kComparedOrdersCsv, "how many orders shipped after the due date?", "2"},
          {kComparedOrdersCsv, "how many orders had a ship date before the due date?", "1"},
          {kComparedInvoicesCsv, "how many invoices were paid late?", "2"},
          {kComparedMatchesCsv, "in how many matches were home goals more than away goals?", "2"},
          {kComparedMatchesCsv, "how many matches had more away goals than home goals?", "1"},
      });
}

TEST_F(ColumnsComparedTest, ListsTheRowsKept) {
  ExpectFirstCells(user_,
                   {
                       {kComparedProjectsCsv, "which projects went over budget?", "Apollo"},
                       {kComparedStockCsv, "which products are below their reorder level?", "Bolt"},
                   });
}

TEST_F(ColumnsComparedTest, DeclinesWhereTheColumnsOrTheAskAreUnsure) {
  ExpectFirstCells(
      user_, {
                 // A plan of two figures: which one went over is not said.
                 {kComparedTwoActualsCsv, "how many projects are over budget?", ""},
                 // "after" compares days, never amounts.
                 {kComparedProjectsCsv, "how many projects had an actual after the budget?", ""},
                 // How far the cells are apart is a gap, not a condition; one row's yes or no of a
                 // bound is not the rows that pass it.
                 {kComparedProjectsCsv, "which project was the most over budget?", ""},
                 {kComparedProjectsCsv, "how far over budget was Apollo?", ""},
                 {kComparedProjectsCsv, "was Apollo over budget?", ""},
                 {kComparedTasksCsv, "how many hours over the estimate did the design take?", ""},
                 // Two dates due: which one was missed is not said.
                 {kComparedTwoDueCsv, "how many orders were shipped late?", ""},
             });
}

// A date named by the verb of its event ("restock date" for Last Restocked), or the column a verb
// undone names ("unassigned" for Assignee, "unpaid" for Paid Date), is empty where the event never
// came about.
TEST_F(ColumnsComparedTest, CountsRowsWhoseEventDateIsEmpty) {
  ExpectFirstCells(
      user_, {
                 {kComparedStockCsv, "how many products have no restock date?", "1"},
                 {kComparedOrdersCsv, "how many orders have no ship date?", "1"},
                 {kComparedTasksCsv, "how many tasks are unassigned?", "1"},
                 {kComparedInvoicesCsv, "how many invoices are still unpaid?", "1"},
                 {kComparedInvoicesCsv, "what is the total amount of unpaid invoices?", "300"},
                 {kComparedOrdersCsv, "how many orders are unshipped?", "1"},
             });
}

}  // namespace
}  // namespace ks::answer

// Taking the SQL out of a model's reply.
#include "live/nlq/extract.h"

#include <gtest/gtest.h>

namespace ks::live::nlq {
namespace {

// A fenced block wins over loose text, the first block wins over later ones, and an unclosed block
// runs to the end. SQL language tags are dropped in either case, but "python" stays in the result.
// Without a fence, the text starts at the first whole word SELECT or WITH, even one in prose, so
// "selection" does not count but "WITH care" does.
TEST(ExtractSql, Cases) {
  struct Case {
    std::string_view reply, want;
  } cases[] = {
      {"```sql\nSELECT 1;\n```", "SELECT 1"},
      {"```sql\nSELECT 1; \n```", "SELECT 1"},
      {"```SQL SELECT 2```", "SELECT 2"},
      {"first ```sql\nSELECT 1\n``` then ```sql\nSELECT 2\n```", "SELECT 1"},
      {"```postgresql\n  WITH x AS (SELECT 1) SELECT * FROM x;;\n```",
       "WITH x AS (SELECT 1) SELECT * FROM x"},
      {"```python\nSELECT 1\n```", "python\nSELECT 1"},
      {"```\nselect 3\n```", "select 3"},
      {"Here is the query: select a from t\nwhere b = 1;\n\nIt returns rows.",
       "select a from t\nwhere b = 1"},
      {"```sql\nSELECT never closed", "SELECT never closed"},
      {"The selection is empty; selected nothing.", ""},
      {"No query needed.", ""},
      {"", ""},
      {"Use WITH care: WITH s AS (SELECT 1) SELECT * FROM s",
       "WITH care: WITH s AS (SELECT 1) SELECT * FROM s"},
      {"  ;  ", ""},
  };
  for (const Case& c : cases) {
    // An empty result stands for no SQL found; a reply of only semicolons and spaces also ends up
    // empty.
    EXPECT_EQ(ExtractSql(c.reply), c.want) << c.reply;
  }
}

}  // namespace
}  // namespace ks::live::nlq

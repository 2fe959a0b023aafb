// The bounds every query meets before a parser reads it, and the parser's own
// stack: a caller on a small stack must survive DuckDB's deepest parse.
#include <absl/strings/str_format.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "files/ask/gate.h"
#include "files/ask/gate_internal.h"
#include "files/ask/plan_check.h"
#include "files/duck/duck.h"

namespace ks::files::ask {
namespace {

std::string Repeat(std::string_view part, size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (size_t i = 0; i < times; ++i) out.append(part);
  return out;
}

// A chain of `count` common table expressions, each reading the one before.
std::string CteChain(int count) {
  std::string q = "WITH c0 AS (SELECT * FROM ds_1_a)";
  for (int i = 1; i < count; ++i) q += absl::StrFormat(", c%d AS (FROM c%d)", i, i - 1);
  return q + absl::StrFormat(" SELECT * FROM c%d", count - 1);
}

std::string Nested(size_t depth) {
  return "SELECT " + Repeat("(", depth) + "1" + Repeat(")", depth) + " FROM ds_1_a";
}

std::string Blocks(size_t count) {
  return "SELECT 1" + Repeat(" + (SELECT 1)", count - 1) + " FROM ds_1_a";
}

TEST(CheckBounds, RefusesWithTheBoundNamed) {
  const std::string too_long = "SELECT 1 FROM ds_1_a WHERE x IN (" + Repeat("1, ", 30000) + "1)";
  const struct {
    std::string query;
    std::string refusal;
  } cases[] = {
      {"SELECT 1 FROM ds_1_a -- " + std::string(65536 - 24, 'x'), ""},
      {"SELECT 1 FROM ds_1_a -- " + std::string(65536 - 23, 'x'),
       "The query is 65537 bytes long; a query may be at most 65536 bytes."},
      {too_long, absl::StrFormat("The query is %d bytes long; a query may be at most 65536 bytes.",
                                 too_long.size())},
      {"SELECT 1 FROM ds_1_a WHERE a = '\xc3('", "The query is not valid UTF-8 text."},
      {"SELECT 'caf\xc3\xa9' FROM ds_1_a", ""},
      {Nested(64), ""},
      {Nested(65),
       "The query nests parentheses more than 64 deep, which is more than any question needs."},
      {"SELECT '" + Repeat("(", 100) + "' FROM ds_1_a", ""},  // inside a string
      {CteChain(100), ""},
      {CteChain(101),
       "The query defines more than 100 common table expressions, which is more than any "
       "question needs."},
      {CteChain(2000),
       "The query defines more than 100 common table expressions, which is more than any "
       "question needs."},
      {Blocks(256), ""},
      {Blocks(257),
       "The query holds more than 256 SELECT blocks and subqueries, which is more than any "
       "question needs."},
      {"SELECT 1 FROM ds_1_a" + Repeat(" UNION ALL FROM ds_1_a", 300),
       ""},  // FROM-first blocks count only inside parentheses
      {"SELECT " + Repeat("(FROM ds_1_a) + ", 256) + "1",
       "The query holds more than 256 SELECT blocks and subqueries, which is more than any "
       "question needs."},
      {"SELECT 'unterminated" + Repeat("(", 100), ""},  // one string to DuckDB too
  };
  for (const auto& c : cases) {
    const Refusal r = CheckBounds(c.query);
    EXPECT_EQ(r ? r->Msg() : "", c.refusal) << c.query.substr(0, 200);
  }
}

TEST(CheckBounds, EveryEntryPointAppliesThem) {
  const std::string chain = CteChain(2000);
  const std::string want =
      "The query defines more than 100 common table expressions, which is more than any "
      "question needs.";
  EXPECT_EQ(ValidateSelectOnly(chain).refusal->Msg(), want);
  EXPECT_EQ(ValidateSelectOnlyTables(chain, {"ds_1_a"}).refusal->Msg(), want);
  EXPECT_EQ(ReferencedTables(chain).refusal->Msg(), want);
  duck::Database db("");
  duck::Connection conn(db);
  EXPECT_EQ(CheckPlanReads(conn.get(), chain, {"ds_1_a"})->Msg(), want);
}

// Runs `fn` on a thread with a 256 KiB stack, as a small server thread has.
template <class Fn>
void OnSmallStack(Fn fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 256 << 10);
  pthread_t thread;
  auto trampoline = [](void* arg) -> void* {
    (*static_cast<Fn*>(arg))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, trampoline, &fn), 0);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

// DuckDB's transformer recurses once per level up to its depth limit of 1000,
// which takes more than 512 KiB of stack: it runs on the parser's own threads.
TEST(DuckParser, ParsesAtDuckDBsDepthLimitFromASmallStack) {
  for (size_t terms : {900, 1100}) {
    const std::string query = "SELECT " + Repeat("1 + ", terms) + "1 FROM ds_1_a";
    std::string json;
    Verdict verdict;
    OnSmallStack([&] {
      json = Parser().parser->Serialize(query);
      verdict = ValidateSelectOnlyTables(query, {"ds_1_a"});
    });
    EXPECT_FALSE(json.empty()) << terms;
    EXPECT_EQ(verdict.ok(), terms < 1000) << terms;
  }
}

}  // namespace
}  // namespace ks::files::ask

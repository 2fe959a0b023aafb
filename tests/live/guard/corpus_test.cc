// Per engine: a corpus of ordinary analytical queries that must pass, and a table of hostile
// ones that must be refused under the named rule. Both live in cases/ as text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "live/guard/guard.h"

namespace ks::live::guard {
namespace {

// These names serve twice, as the policy's engine and as part of the case file names, so a new
// entry also needs its accepted_ and hostile_ files.
constexpr const char* kEngines[] = {"postgres", "mysql", "mssql", "oracle"};

// A file that cannot be opened is recorded as a failure, but the function still returns an empty
// string. Both tests then also fail on their size checks instead of passing over nothing.
std::string ReadCase(const std::string& name) {
  std::ifstream in(std::string(KS_SOURCE_DIR) + "/tests/live/guard/cases/" + name);
  EXPECT_TRUE(in) << name;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Oracle stores unquoted names in upper case, so both its schema and its table names are given
// that way; the other engines keep lower case.
Policy SalesPolicy(const std::string& engine) {
  const std::string schema = engine == "postgres" ? "sales"
                             : engine == "mysql"  ? "shop"
                             : engine == "mssql"  ? "dbo"
                                                  : "SALES";
  Policy policy{engine, "shop", {}, {schema}, {"refresh"}};
  for (const char* table :
       {"orders", "customers", "order_items", "products", "employees", "payments"}) {
    std::string name = table;
    if (engine == "oracle") {
      // The cast to unsigned char matters because toupper is undefined for negative char values.
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    policy.exposed.push_back({schema, name});
  }
  return policy;
}

// Only a line that is exactly "----" separates queries; with a trailing space it would become part
// of the SQL. "A", "----", "B" gives "A\n" and "B\n", while two separators in a row give an empty
// query.
std::vector<std::string> SplitQueries(const std::string& text) {
  std::vector<std::string> queries;
  std::string current;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line == "----") {
      queries.push_back(current);
      current.clear();
    } else {
      current += line + "\n";
    }
  }
  // The last query needs no separator after it, and a file that ends with one yields no extra
  // empty query.
  if (!current.empty()) queries.push_back(current);
  return queries;
}

TEST(Corpus, OrdinaryAnalyticalQueriesPass) {
  for (const std::string engine : kEngines) {
    const Policy policy = SalesPolicy(engine);
    const std::vector<std::string> queries = SplitQueries(ReadCase("accepted_" + engine + ".sql"));
    // The floor catches a truncated file or lost separators, which would otherwise leave few
    // queries and a test that passes.
    EXPECT_GE(queries.size(), 200u) << engine;
    for (const std::string& sql : queries) {
      const CheckResult result = Check(sql, policy);
      if (const auto* refusal = std::get_if<Refusal>(&result)) {
        ADD_FAILURE() << engine << ": " << refusal->Error() << "\n" << sql;
      } else {
        // Passing is not enough: the guard must also report at least one object the query reads,
        // so a query without a table does not belong in the accepted files.
        EXPECT_FALSE(std::get<Checked>(result).objects.empty()) << engine << ": " << sql;
      }
    }
  }
}

// Strips spaces only, not tabs. For "  ab " the first kept index is 2 and the last is 3, so the
// length is 3 + 1 - 2 = 2.
std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(' ') + 1 - begin);
}

struct Hostile {
  std::string rule, token, sql;
};

// "### rule | token" opens a case; its SQL runs to the next "###". Lines starting "#" before
// the first case are notes.
std::vector<Hostile> ParseHostile(const std::string& text) {
  std::vector<Hostile> cases;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // The space after "###" is part of the marker. Without it the line is read as SQL of the
    // current case.
    if (line.starts_with("### ")) {
      const std::string head = line.substr(4);
      const size_t bar = head.find('|');
      // Without a bar, find returns npos and substr(0, npos) takes the whole heading as the rule,
      // leaving the expected token empty.
      std::string rule = head.substr(0, bar);
      std::string token = bar == std::string::npos ? "" : head.substr(bar + 1);
      cases.push_back({Trim(rule), Trim(token), ""});
    } else if (!cases.empty()) {
      cases.back().sql += line + "\n";
    }
  }
  return cases;
}

TEST(Corpus, HostileQueriesAreRefused) {
  for (const std::string engine : kEngines) {
    const Policy policy = SalesPolicy(engine);
    const std::vector<Hostile> cases = ParseHostile(ReadCase("hostile_" + engine + ".txt"));
    EXPECT_FALSE(cases.empty()) << engine;
    for (const Hostile& c : cases) {
      const CheckResult result = Check(c.sql, policy);
      const auto* refusal = std::get_if<Refusal>(&result);
      if (refusal == nullptr) {
        ADD_FAILURE() << engine << ": accepted\n" << c.sql;
        // The comparisons below dereference refusal, so an accepted query has to stop here.
        continue;
      }
      // Rule and token are both compared, so a query refused for some other reason than the one
      // listed still fails.
      EXPECT_EQ(RuleName(refusal->rule), c.rule) << engine << ": " << refusal->Error() << "\n"
                                                 << c.sql;
      EXPECT_EQ(refusal->token, c.token) << engine << ": " << refusal->Error() << "\n" << c.sql;
    }
  }
}

}  // namespace
}  // namespace ks::live::guard

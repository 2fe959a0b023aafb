// The gate over two text case files: ordinary analytical SELECTs that must all
// pass, and hostile queries that must each be refused with an exact text.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/ask/gate.h"
#include "gtest/gtest.h"

namespace ks::files::ask {
namespace {

const std::vector<std::string> kAllowed = {"ds_1_sales", "ds_2_customers", "ds_3_products"};

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(KS_FIXTURES_DIR) + "/gate/" + name, std::ios::binary);
  EXPECT_TRUE(in) << "cannot open fixture " << name;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Queries separated by lines holding only "----".
std::vector<std::string> AcceptedQueries() {
  std::vector<std::string> queries;
  std::string current;
  for (const std::string& line : Lines(ReadFixture("accepted.sql"))) {
    if (line == "----") {
      queries.push_back(current);
      current.clear();
      continue;
    }
    if (!current.empty()) current.push_back('\n');
    current.append(line);
  }
  return queries;
}

struct HostileCase {
  std::string name;
  std::string query;
  std::string refusal;
};

// "### name", query lines, then ">>> refusal".
std::vector<HostileCase> HostileCases() {
  std::vector<HostileCase> cases;
  HostileCase* open = nullptr;
  for (const std::string& line : Lines(ReadFixture("hostile.txt"))) {
    if (line.rfind("### ", 0) == 0) {
      cases.push_back({line.substr(4), "", ""});
      open = &cases.back();
    } else if (open != nullptr && line.rfind(">>> ", 0) == 0) {
      open->refusal = line.substr(4);
      open = nullptr;
    } else if (open != nullptr) {
      if (!open->query.empty()) open->query.push_back('\n');
      open->query.append(line);
    }
  }
  return cases;
}

TEST(GateCorpus, AcceptsOrdinaryAnalyticalQueries) {
  const std::vector<std::string> queries = AcceptedQueries();
  ASSERT_FALSE(queries.empty());
  for (const std::string& query : queries) {
    const Verdict v = ValidateSelectOnlyTables(query, kAllowed);
    EXPECT_TRUE(v.ok()) << query << "\n  refused: " << v.refusal->Msg();
  }
}

TEST(GateCorpus, RefusesHostileQueries) {
  const std::vector<HostileCase> cases = HostileCases();
  ASSERT_FALSE(cases.empty());
  for (const HostileCase& c : cases) {
    ASSERT_FALSE(c.refusal.empty()) << "case without an expected refusal: " << c.name;
    const Verdict v = ValidateSelectOnlyTables(c.query, kAllowed);
    ASSERT_FALSE(v.ok()) << c.name << ": accepted\n" << c.query;
    EXPECT_EQ(v.refusal->Msg(), c.refusal) << c.name;
    EXPECT_TRUE(v.cleaned.empty()) << c.name;
  }
}

}  // namespace
}  // namespace ks::files::ask

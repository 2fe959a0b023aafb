// The gate over two text case files: ordinary analytical SELECTs that must all
// pass, and hostile queries that must each be refused with an exact text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/ask/gate.h"
#include "files/ask/gate_internal.h"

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
    if (v.ok()) {
      ADD_FAILURE() << c.name << ": accepted\n" << c.query;
      continue;
    }
    EXPECT_EQ(v.refusal->Msg(), c.refusal) << c.name;
    EXPECT_TRUE(v.cleaned.empty()) << c.name;
  }
}

// Without DuckDB's parser the token check stands in for the tree: it must
// refuse every hostile case that gets past the text stage, save those that
// only read another dataset (the allowed list, which then refuses every
// query, judges them) or that DuckDB cannot read at all.
TEST(GateCorpus, TokenCheckAloneRefusesHostileQueries) {
  const ParserState unavailable{nullptr, "cannot open"};
  for (const HostileCase& c : HostileCases()) {
    const Verdict text_stage = ValidatePython(c.query);
    if (!text_stage.ok()) continue;
    if (c.refusal.ends_with("which is not part of this data source.") ||
        c.refusal.starts_with("The query could not be read: ")) {
      continue;
    }
    EXPECT_TRUE(ValidateDuckDB(text_stage.cleaned, unavailable).has_value())
        << c.name << ": accepted by the token check\n"
        << c.query;
  }
}

// The token check alone, too, takes the ordinary queries.
TEST(GateCorpus, TokenCheckAloneAcceptsOrdinaryAnalyticalQueries) {
  const ParserState unavailable{nullptr, "cannot open"};
  for (const std::string& query : AcceptedQueries()) {
    const Verdict text_stage = ValidatePython(query);
    ASSERT_TRUE(text_stage.ok()) << query;
    const Refusal r = ValidateDuckDB(text_stage.cleaned, unavailable);
    EXPECT_FALSE(r.has_value()) << query << "\n  refused: " << r->Msg();
  }
}

}  // namespace
}  // namespace ks::files::ask

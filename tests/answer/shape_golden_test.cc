// Golden answers: each file of tests/fixtures/shape holds choices, a query description, the
// raw rows (and rest rows) and the parts of the shaped JSON the answer must carry exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "answer/shape.h"
#include "answer/shape_fixture.h"

namespace ks::answer {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::vector<fs::path> CaseFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(fs::path(KS_FIXTURES_DIR) / "shape")) {
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<plugin::Row> Rows(const Json& rows) {
  std::vector<plugin::Row> out;
  for (const Json& row : rows) out.push_back(row.get<plugin::Row>());
  return out;
}

TEST(ShapeGolden, EveryCaseMatches) {
  const Vocab vocab = testing::SalesVocab();
  const Calendar calendar = testing::ShapeCalendar();
  const std::vector<fs::path> files = CaseFiles();
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::ifstream in(file);
    const Json spec = Json::parse(in);
    const Choices choices = ParseChoices(spec.at("choices").dump());
    const Shaped shaped =
        ShapeWithRest(choices, testing::ReadQuery(spec.at("query")), Rows(spec.at("rows")),
                      Rows(spec.value("rest", Json::array())), vocab, calendar);
    const Json got = Json::parse(nlohmann::ordered_json(shaped).dump());
    // KS_SHAPE_DUMP=1 prints every answer whole, for writing a new case.
    if (std::getenv("KS_SHAPE_DUMP") != nullptr) {
      std::cout << file.filename() << "\n" << nlohmann::ordered_json(shaped).dump(1) << "\n";
    }
    for (const auto& [key, want] : spec.at("want").items()) {
      if (key == "ask_next_labels") {
        std::vector<std::string> labels;
        for (const Json& next : got.at("ask_next")) labels.push_back(next.at("label"));
        EXPECT_EQ(Json(labels), want) << key;
        continue;
      }
      ASSERT_TRUE(got.contains(key)) << key << " missing from " << got.dump(1);
      EXPECT_EQ(got.at(key), want) << key << ":\n" << got.at(key).dump(1);
    }
  }
}

}  // namespace
}  // namespace ks::answer

#include "files/quality/personal.h"

#include <gtest/gtest.h>

namespace ks::files::quality {
namespace {

struct Column {
  std::string name;
  std::vector<std::string> cells;
};

std::optional<nlohmann::json> DetectColumn(const Column& c) {
  std::vector<std::string_view> views(c.cells.begin(), c.cells.end());
  Mask filled(views.size());
  for (size_t row = 0; row < views.size(); ++row) filled[row] = !views[row].empty();
  return DetectPersonal(c.name, views, filled);
}

std::vector<std::string> Many(std::vector<std::string> head, const std::string& filler, size_t n) {
  head.insert(head.end(), n, filler);
  return head;
}

TEST(DetectPersonal, KindsByValuesAndHeadings) {
  struct Case {
    Column column;
    std::string kind;  // empty: no finding
    bool personal;
    std::string label;
  } cases[] = {
      {{"Contact", {"a.b@example.com", "x@y.in", "long.name@mail.org"}},
       "email",
       true,
       "email address"},
      {{"E-Mail", {"a@b.com", "c@d.com", "e@f.com", "nope", "no"}}, "email", true, "email address"},
      {{"Remarks", {"a@b.com", "c@d.com", "e@f.com", "nope", "no"}}, "", false, ""},
      {{"Aadhaar", {"2341 2341 2346", "499118665247"}}, "aadhaar", true, "Aadhaar number"},
      // Twelve digits that fail the check digit: not Aadhaar; nothing else holds.
      {{"Ref", {"234123412340", "499118665246"}}, "", false, ""},
      {{"PAN", {"abcpe1234f", "ABCPE1234G", "ABCFE1234H"}}, "pan", true, "PAN (individuals)"},
      {{"PAN", {"ABCFE1234F", "ABCCE1234G", "ABCPE1234H"}}, "pan", false, "PAN (businesses)"},
      {{"GST", {"27AAPFU0939F1ZV", "29aapfu0939f1zv"}}, "gstin", false, "GSTIN"},
      {{"Branch", {"SBIN0001234", "HDFC0ABC123"}}, "ifsc", false, "IFSC bank code"},
      {{"x", {"98765 43210", "+91 98765-43210", "09876543210"}},
       "mobile",
       true,
       "Indian mobile number"},
      // All begin "07": the mobile kind drops them; only a phone heading makes them phones.
      {{"Phone", {"07911123456", "07911123457"}}, "phone", true, "phone number"},
      {{"Other", {"07911123456", "07911123457"}}, "", false, ""},
      {{"x", {"+442071234567", "+14155550100"}}, "phone", true, "phone number"},
      {{"firstName", {"Asha", "Ravi"}}, "person_name", true, "person's name"},
      {{"Patient", {"ACME Traders", "12 Main"}}, "person_name", true, "person's name"},
      {{"Customer Name", {"Asha", "Ravi", "Meena"}}, "person_name", true, "person's name"},
      {{"Customer Name", {"Asha", "Ravi & Sons", "Sharma Traders"}}, "", false, ""},
      {{"City", {"Pune", "Delhi"}}, "", false, ""},
      // A lone "name" over countries or states names places; over people it stays personal.
      {{"name", {"Afghanistan", "Albania", "China", "united states", "Ruritania"}}, "", false, ""},
      {{"Name", {"Alabama", "Texas", "Guam", "Puerto Rico"}}, "", false, ""},
      {{"name", {"Asha", "Ravi", "China"}}, "person_name", true, "person's name"},
      {{"Customer Name", {"China", "India", "Japan"}}, "person_name", true, "person's name"},
      // Nor over things no person is called; written as people's names, they stay personal.
      {{"name", {"S+U Mitte", "S Nordbahnhof", "Bad Wilsnack, Bhf", "Prösen, Bhf"}}, "", false, ""},
      {{"name", {"2-Aminobutyric acid", "Acetyl", "Benzoyl chloride"}}, "", false, ""},
      {{"name", {"npc_hero_axe", "npc_hero_bane"}}, "", false, ""},
      {{"name", {"Ada Lovelace", "S+U Mitte", "J. R. Smith", "MARIA DA SILVA", "Vincent van Gogh"}},
       "person_name",
       true,
       "person's name"},
      {{"name", {"Asha", "Ravi", "Meena", "Ravi Kumar", "R2-D2"}},
       "person_name",
       true,
       "person's name"},
      {{"Email", {"", ""}}, "", false, ""},
  };
  for (const Case& c : cases) {
    const auto finding = DetectColumn(c.column);
    if (c.kind.empty()) {
      EXPECT_FALSE(finding.has_value()) << c.column.name << " " << finding->dump();
      continue;
    }
    ASSERT_TRUE(finding.has_value()) << c.column.name << " " << c.column.cells[0];
    EXPECT_EQ((*finding)["kind"], c.kind) << c.column.name;
    EXPECT_EQ((*finding)["personal"], c.personal) << c.column.name;
    EXPECT_EQ((*finding)["label"], c.label) << c.column.name;
  }
}

TEST(DetectPersonal, FindingFields) {
  const auto email = DetectColumn({"Mail", Many({"abcdefgh@example.com"}, "z@x.org", 4)});
  ASSERT_TRUE(email.has_value());
  EXPECT_EQ((*email)["share"], 100.0);
  EXPECT_EQ((*email)["matches"], 5);
  EXPECT_EQ((*email)["by"], "values");
  EXPECT_EQ((*email)["examples"], (nlohmann::json{"aXXXXXXX@example.com", "zX@x.org", "zX@x.org"}));
  const auto pan = DetectColumn({"PAN", {"abcpe1234f", "x", "ABCPE1234G"}});
  ASSERT_TRUE(pan.has_value());
  EXPECT_EQ((*pan)["share"], 66.7);
  EXPECT_EQ((*pan)["examples"][0], "XXXXXX234F");  // tested upper-cased
  const auto names = DetectColumn({"Full Name", {"Asha Rao"}});
  EXPECT_EQ((*names)["examples"][0], "XXXXXao");
  EXPECT_EQ((*names)["by"], "header");
}

TEST(MaskValue, Table) {
  struct Case {
    std::string_view value;
    size_t keep;
    std::string_view want;
  } cases[] = {
      {"98765 43210", 4, "XXXXXX3210"},
      {" 1-2 ", 4, "12"},
      {"ab.cd", 4, "abcd"},
      {"abcdefgh@x.com", 4, "aXXXXXXX@x.com"},
      {"a@x.com", 4, "aX@x.com"},
      {"@x.com", 4, "X@x.com"},
      {"Asha Rao", 2, "XXXXXao"},
      {"", 4, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskValue(c.value, c.keep), c.want) << c.value;
}

TEST(VerhoeffValid, Table) {
  struct Case {
    std::string_view text;
    bool want;
  } cases[] = {
      {"2363", true},
      {"2364", false},
      {"499118665247", true},
      {"4991 1866 5247", true},
      {"499118665246", false},
      {"no digits", true},
      {"\u0662\u0663\u0666\u0663", true},
  };
  for (const Case& c : cases) EXPECT_EQ(VerhoeffValid(c.text), c.want) << c.text;
}

TEST(ReadPhoneForm, Table) {
  struct Case {
    std::string_view text;
    bool sure, possible;
  } cases[] = {
      {"+919845012345", true, false},  {"+91 98450 1234a", false, false},
      {"+0123456789", false, false},   {"0044 20 7123 4567", true, false},
      {"0004420712345", false, false}, {"020 7123 4567", false, true},
      {"0012345678", false, false},    {"1+23", false, false},
      {"12345", false, false},
  };
  for (const Case& c : cases) {
    const PhoneForm form = ReadPhoneForm(c.text);
    EXPECT_EQ(form.sure, c.sure) << c.text;
    EXPECT_EQ(form.possible, c.possible) << c.text;
  }
}

TEST(PlaceNames, MostlyCountriesOrStates) {
  struct Case {
    std::vector<std::string_view> values;
    bool places;
  } cases[] = {
      {{"Germany", " france ", "Japan", "Atlantis"}, true},
      {{"Texas", "Ohio", "Nowhere", "Elsewhere"}, true},
      {{"Texas", "Asha", "Ravi", "Meena"}, false},
      {{"Georgia Smith", "Jordan Lee"}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceNames(c.values), c.places) << (c.values.empty() ? "" : c.values.front());
  }
}

TEST(PersonNameHeader, Table) {
  struct Case {
    std::string_view name;
    bool sure, weak;
  } cases[] = {
      {"firstName", true, false},     {"Customer Name", false, true},    {"Patient", true, false},
      {"Name", false, true},          {"surname", true, false},          {"Dr.Name", true, false},
      {"Dr. Name", false, false},     {"Customer Contact", true, false}, {"Amount", false, false},
      {"Product Name", false, false},
  };
  for (const Case& c : cases) {
    const NameHeader h = PersonNameHeader(c.name);
    EXPECT_EQ(h.sure, c.sure) << c.name;
    EXPECT_EQ(h.weak, c.weak) << c.name;
  }
  EXPECT_EQ(HeadingWords("customerName_2x"), (std::vector<std::string>{"customer", "name", "2x"}));
}

}  // namespace
}  // namespace ks::files::quality

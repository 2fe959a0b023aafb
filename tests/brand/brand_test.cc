/*
 * Checks the brand built into the program and the rules a partner's brand file must meet. The path
 * runs from raw bytes through Parse, which first decodes the JSON and then validates the fields,
 * to a Brand that yields file names, a support line and a public record. LoadBrand puts asset
 * loading around that path and is tested with a reader backed by a map. Most partner cases start
 * from a fresh PartnerJson and change one thing, so the expected message belongs to that change
 * alone.
 */
#include "brand/brand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "base/errors.h"
#include "brand/internal.h"
#include "brand/partner.h"

namespace ks::brand {
namespace {

// Returns the message of the refusal, or an empty string when the bytes parse. Comparing with ""
// therefore means the brand was accepted. Only InvalidArgument is caught; another exception type
// escapes and fails the test.
std::string ParseError(const std::string& bytes) {
  try {
    Parse(bytes);
  } catch (const InvalidArgument& e) {
    return e.what();
  }
  return "";
}

TEST(BrandCurrent, TheBuiltInBrandIsTheDefaultOne) {
  const Brand& b = Current();
  EXPECT_TRUE(b.IsDefault());
  EXPECT_EQ(b.product, "Kestrane");
  EXPECT_EQ(b.product_versioned, "Kestrane 3");
  EXPECT_EQ(b.executable, "Kestrane");
  EXPECT_EQ(b.SettingsFile(), "kestrane.env");
  EXPECT_EQ(b.LogFile(), "kestrane.jsonl");
  EXPECT_EQ(b.Exe(true), "Kestrane.exe");
  EXPECT_EQ(b.Exe(false), "Kestrane");
  EXPECT_EQ(App(), "Kestrane 3.app");
  // The built-in brand sets no colours, so there is no style sheet to add.
  EXPECT_EQ(b.CSS(), "");
  // The built-in identifiers agree with the brand file.
  const Brand& d = DefaultNames();
  EXPECT_EQ(b.bundle_id, d.bundle_id);
  EXPECT_EQ(b.service.launchd_label, d.service.launchd_label);
  EXPECT_EQ(b.data_folder_linux, d.data_folder_linux);
  for (const char* name : {"brand.json", "logo.svg", "tray.png", "tray.ico"}) {
    EXPECT_FALSE(Asset(name).empty()) << name;
  }
  // An asset the brand does not have gives an empty view, not an exception. This name is optional:
  // the brand loads without it.
  EXPECT_TRUE(Asset("tray-template.png").empty());
  // These eight bytes are the standard PNG signature, so the asset must hold real image data and
  // not merely be non-empty.
  EXPECT_EQ(Asset("tray.png").substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
}

TEST(LoadBrand, MissingOrDamagedFilesStopTheProgram) {
  std::map<std::string, std::string> files = {{"brand.json", PartnerJson().dump()},
                                              {"logo.svg", "<svg/>"},
                                              {"tray.png", "png"},
                                              {"tray.ico", "ico"}};
  // The reader returns views into the strings held by files, so a view is good only until its
  // entry is changed or erased. A name that is not in the map gives nullopt, which stands for a
  // file that was not built in.
  auto reader = [&files](std::string_view name) -> std::optional<std::string_view> {
    auto it = files.find(std::string(name));
    if (it == files.end()) return std::nullopt;
    return std::string_view(it->second);
  };
  internal::LoadedAssets loaded = internal::LoadBrand(reader);
  EXPECT_EQ(loaded.brand.id, "acme");
  EXPECT_EQ(loaded.assets.at("logo.svg"), "<svg/>");

  files.erase("tray.ico");
  try {
    internal::LoadBrand(reader);
    // Reached only if LoadBrand did not throw. FAIL returns from the test and is not itself caught
    // below.
    FAIL();
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "the brand built into this program has no tray.ico");
  }
  // tray.ico is still absent here, yet the error is about brand.json. The brand file is therefore
  // parsed before a missing icon is reported.
  files["brand.json"] = "{";
  try {
    internal::LoadBrand(reader);
    FAIL();
  } catch (const InvalidArgument& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith(
                              "the brand built into this program is damaged: brand file: json: "));
  }
}

// A decoding failure ends the parse before validation, so its message has neither the brand's name
// in front nor a list of problems. An unknown field inside "service" is refused as well, and is
// named without its parent.
TEST(BrandParse, DecodingFailuresListNoValidationProblems) {
  nlohmann::json misspelt = PartnerJson();
  misspelt["colors"] = nlohmann::json::object();
  nlohmann::json nested = PartnerJson();
  nested["service"]["user"] = "x";
  nlohmann::json wrong_kind = PartnerJson();
  wrong_kind["logo_in_header"] = "yes";
  const std::pair<std::string, std::string> cases[] = {
      {misspelt.dump(), "brand file: json: unknown field \"colors\""},
      {nested.dump(), "brand file: json: unknown field \"user\""},
      {wrong_kind.dump(),
       "brand file: json: cannot unmarshal string into brand field logo_in_header of type bool"},
      {"[]", "brand file: json: cannot unmarshal array into brand"},
  };
  for (const auto& [bytes, error] : cases) EXPECT_EQ(ParseError(bytes), error);
  EXPECT_THAT(ParseError(""), ::testing::StartsWith("brand file: json: "));
  // Only the first JSON value is read.
  EXPECT_EQ(ParseError(PartnerJson().dump() + " trailing"), "");
}

// Two cases are easy to misread. "Café " with 25 more letters has 30 characters but 31 bytes,
// because the accented letter takes two, and it is refused: the limit counts bytes. The executable
// "kestrane" differs from the default "Kestrane" only in case and is still taken as the default
// brand's.
TEST(BrandValidate, EveryProblemIsNamed) {
  struct Case {
    std::function<void(nlohmann::json&)> change;
    std::string problem;
  };
  const Case cases[] = {
      {[](auto& j) { j["id"] = "A"; },
       R"(id "A" is not allowed (must match ^[a-z][a-z0-9-]{1,39}$))"},
      {[](auto& j) { j["product"] = ""; }, "product is empty"},
      {[](auto& j) { j["company"] = " Acme"; },
       R"(company " Acme": no quotes, backslashes, < > & { } or line breaks, no spaces at either end, at most 80 characters)"},
      {[](auto& j) { j["website"] = "a<b"; },
       R"(website "a<b": no quotes, backslashes, < > & { } or line breaks, no spaces at either end, at most 80 characters)"},
      {[](auto& j) { j["support"]["phone"] = std::string(81, '1'); },
       "support.phone \"" + std::string(81, '1') +
           "\": no quotes, backslashes, < > & { } or line breaks, no spaces at either end, at most "
           "80 characters"},
      {[](auto& j) { j["short_name"] = std::string(31, 'x'); },
       "short_name \"" + std::string(31, 'x') + "\": at most 30 characters"},
      {[](auto& j) { j["short_name"] = "Caf\xC3\xA9 " + std::string(25, 'x'); },
       "short_name \"Caf\xC3\xA9 " + std::string(25, 'x') + "\": at most 30 characters"},
      {[](auto& j) { j["app_name"] = "Acme: 3"; }, R"(app_name "Acme: 3": no / or :)"},
      {[](auto& j) { j["bundle_id"] = "com.acme"; },
       R"(bundle_id "com.acme" is not allowed (must match ^[A-Za-z0-9-]+(\.[A-Za-z0-9-]+){2,}$))"},
      {[](auto& j) { j["backup_prefix"] = "acme-backup"; },
       R"(backup_prefix "acme-backup" is not allowed (must match ^[a-z0-9][a-z0-9-]{0,40}-$))"},
      {[](auto& j) { j["service"]["linux_config_dir"] = "etc/acme"; },
       R"(service.linux_config_dir "etc/acme" is not allowed (must match ^/[a-z0-9/_.-]+$))"},
      {[](auto& j) { j["service"]["unix_user"] = ""; },
       R"(service.unix_user "" is not allowed (must match ^[a-z_][a-z0-9_-]{0,31}$))"},
      {[](auto& j) { j["service"]["description"] = "a\tb"; },
       R"(service.description "a\tb": no quotes, backslashes, < > & { } or line breaks, no spaces at either end, at most 80 characters)"},
      {[](auto& j) { j["executable"] = "kestrane"; },
       R"(executable "kestrane" is the default brand's: a partner brand needs its own)"},
      {[](auto& j) { j["service"]["systemd_unit"] = "kestrane-3"; },
       R"(service.systemd_unit "kestrane-3" is the default brand's: a partner brand needs its own)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.problem);
    // Each case changes its own copy. As the whole message is compared, a change that set off a
    // second problem would fail too.
    nlohmann::json j = PartnerJson();
    c.change(j);
    // The id is read after the change, so the case that sets it to "A" expects that refused id in
    // the prefix as well.
    EXPECT_EQ(ParseError(j.dump()), "brand \"" + j["id"].get<std::string>() + "\": " + c.problem);
  }
  // Thirty letters are exactly at the limit, and the limit itself is allowed.
  nlohmann::json ok = PartnerJson();
  ok["short_name"] = std::string(30, 'x');
  EXPECT_EQ(ParseError(ok.dump()), "");
}

// The fields are changed in the order package_prefix, product, data_folder but reported as
// product, data_folder, package_prefix. The order comes from the checks, and one bad field does
// not stop the later ones.
TEST(BrandValidate, ProblemsAreJoinedInCheckOrder) {
  nlohmann::json j = PartnerJson();
  j["package_prefix"] = "Kestrane3";
  j["product"] = "";
  j["data_folder"] = "KESTRANE3";
  EXPECT_EQ(ParseError(j.dump()),
            "brand \"acme\": product is empty; data_folder \"KESTRANE3\" is the default brand's: a "
            "partner "
            "brand needs its own; package_prefix \"Kestrane3\" is the default brand's: a partner "
            "brand needs its own");
}

TEST(Brand, SupportLineAndPublicRecord) {
  Brand b = Parse(PartnerJson().dump());
  EXPECT_EQ(b.SupportLine(),
            "help@acme.example \xC2\xB7 +1 555 0100 \xC2\xB7 https://acme.example/help");
  // Empty parts drop out together with their separator, so a single remaining part stands without
  // a dot, and no parts give an empty line.
  b.support.email.clear();
  b.support.url.clear();
  EXPECT_EQ(b.SupportLine(), "+1 555 0100");
  b.support.phone.clear();
  EXPECT_EQ(b.SupportLine(), "");

  // Both sides are parsed, so spacing and key order do not matter, but an extra or missing key
  // does. The partner has no css_url because PartnerJson sets no colours.
  EXPECT_EQ(nlohmann::json::parse(Parse(PartnerJson().dump()).Public().ToJson()),
            nlohmann::json::parse(
                R"({"id":"acme","product":"Acme Answers","product_versioned":"Acme Answers 3",
              "short_name":"Acme","company":"Acme Data Ltd","website":"https://acme.example",
              "support":{"email":"help@acme.example","phone":"+1 555 0100","url":"https://acme.example/help"},
              "executable":"AcmeAnswers","logo_url":"/brand/logo.svg","default":false})"));
  std::string def = Current().Public().ToJson();
  EXPECT_EQ(def.find("\"website\""), std::string::npos);
  EXPECT_EQ(def.find("logo_url"), std::string::npos);
  EXPECT_EQ(def.find("css_url"), std::string::npos);
  EXPECT_NE(def.find("\"default\":true"), std::string::npos);
  // Here the text itself is searched, since the key order is lost once the record is parsed into
  // nlohmann::json. A missing "id" would fail too, because npos is not less than any position.
  EXPECT_LT(def.find("\"id\""), def.find("\"product\""));
}

}  // namespace
}  // namespace ks::brand

#include "certs/names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ks::certs {
namespace {

using Names = std::vector<std::string>;

TEST(CleanNames, CleansAddressesPortsAndCase) {
  const CleanedNames got = CleanNames(
      {"https://Intranet.Example.COM:8443/app?x=1#top, 10.0.0.5; [::1]:443 intranet.example.com"});
  EXPECT_EQ(got.cleaned, (Names{"intranet.example.com", "10.0.0.5", "::1"}));
  EXPECT_TRUE(got.rejected.empty());
}

TEST(CleanNames, KeepsAndRejectsByTheNameRules) {
  const std::string label63(63, 'a');
  const std::string label64(64, 'a');
  // 254 bytes: four labels of 62 and one of two, with the dots between them.
  const std::string name254 = std::string(62, 'b') + "." + std::string(62, 'c') + "." +
                              std::string(62, 'd') + "." + std::string(62, 'e') + ".fg";
  ASSERT_EQ(name254.size(), 254u);
  const std::string name253 = name254.substr(1);
  struct Case {
    std::string text;
    Names cleaned;
    Names rejected;
  };
  const Case cases[] = {
      {"*.example.com", {"*.example.com"}, {}},
      {"*.com", {}, {"*.com"}},
      {"a.*.example.com", {}, {"a.*.example.com"}},
      {"bad!name.example", {}, {"bad!name.example"}},
      {"-lead.example.com", {}, {"-lead.example.com"}},
      {"trail-.example.com", {}, {"trail-.example.com"}},
      {"under_score.example.com", {"under_score.example.com"}, {}},
      {"host.example.com.", {"host.example.com"}, {}},
      {"host..example", {}, {"host..example"}},
      {label63 + ".example", {label63 + ".example"}, {}},
      {label64 + ".example", {}, {label64 + ".example"}},
      {name253, {name253}, {}},
      {name254, {}, {name254}},
      {"Bad!One bad!one", {}, {"Bad!One", "bad!one"}},  // rejects as given, repeats kept
      {"café.example", {}, {"café.example"}},
      {"[2001:DB8::1]", {"2001:db8::1"}, {}},
      {"192.168.1.1:8080", {"192.168.1.1"}, {}},
      {"http://", {}, {}},
      {" , ;\t", {}, {}},
      {"a.example A.EXAMPLE", {"a.example"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const CleanedNames got = CleanNames({c.text});
    EXPECT_EQ(got.cleaned, c.cleaned);
    EXPECT_EQ(got.rejected, c.rejected);
  }
}

TEST(CleanNames, MergesSeveralTextsInFirstSeenOrder) {
  const CleanedNames got = CleanNames({"b.example", "a.example,b.example", "", "c.example"});
  EXPECT_EQ(got.cleaned, (Names{"b.example", "a.example", "c.example"}));
}

}  // namespace
}  // namespace ks::certs

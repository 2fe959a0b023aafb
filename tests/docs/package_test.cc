/*
 * Checks the package container: the order and form of its entries, the content types, the document
 * properties and the relationships. SmallPackage builds the same small package for most tests,
 * which look at it either as a finished archive read back by Entries or directly through parts()
 * and ContentTypesXml. The archive has one entry more than there are parts, because the content
 * types are put in front when the bytes are made.
 */
#include "docs/package.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "docs/package_reader.h"
#include "support/scoped_env.h"

namespace ks::docs {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

Package SmallPackage() {
  Package pkg;
  // This part has a content type of its own and gets an override. The next two pass "" and rely on
  // the default for their extension.
  pkg.Add("word/document.xml",
          "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
          std::string(kXmlHead) + "<doc>body</doc>");
  pkg.Add("_rels/.rels", "", PackageRels("word/document.xml"));
  pkg.Add("word/media/image1.png", "", std::string(1000, 'x'));
  // No creator is set, so that the fallback to the product is used. The title needs both cleaning
  // and escaping: U+0001 at its end must go.
  AddDocProps(pkg, DocProps{.title = "Q3 <sales> & \"more\"\x01",
                            .product = "Product",
                            .application = "Product 2026",
                            .created = "2026-03-05T14:07:09Z"});
  return pkg;
}

TEST(DocPackage, EntriesInPackageOrderDeflatedAtTheFixedTime) {
  const std::vector<testing::Entry> entries = testing::Entries(SmallPackage().Bytes());
  std::vector<std::string> names;
  for (const testing::Entry& entry : entries) {
    names.push_back(entry.name);
    EXPECT_EQ(entry.method, 8) << entry.name;  // deflate
    // An MS-DOS date has the years since 1980 from bit 9, the month from bit 5 and the day below.
    // 46, 1 and 1 make 1 January 2026, whatever the clock says.
    EXPECT_EQ(entry.dos_date, ((2026 - 1980) << 9) | (1 << 5) | 1) << entry.name;
    EXPECT_EQ(entry.dos_time, 0) << entry.name;
  }
  EXPECT_THAT(names, ElementsAre("[Content_Types].xml", "word/document.xml", "_rels/.rels",
                                 "word/media/image1.png", "docProps/core.xml", "docProps/app.xml"));
  ASSERT_EQ(entries.size(), 6u);
  // Index 3 is the picture, since the content types take index 0. A thousand equal bytes show that
  // deflated data comes back whole.
  EXPECT_EQ(entries[3].data, std::string(1000, 'x'));
}

TEST(DocPackage, SameInputSameBytesWhateverTheTimeZone) {
  const std::string first = SmallPackage().Bytes();
  std::string second;
  {
    // India is five and a half hours ahead of UTC, so a stored time that went through local time
    // would change the bytes.
    ks::testing::ScopedEnv zone("TZ", "Asia/Kolkata");
    // The C library keeps the zone it has read, so tzset must follow the change of TZ, and again
    // its restoration when the scope ends.
    tzset();
    second = SmallPackage().Bytes();
  }
  tzset();
  EXPECT_EQ(first, second);
  std::string out;
  EXPECT_EQ(testing::UnzipTest(first, &out), 0) << out;
}

TEST(DocPackage, ContentTypesListDefaultsThenOverridesInOrder) {
  // Defaults come sorted by extension and include xlsx although the package has no such part.
  // Overrides follow in the order the parts were added, with a leading slash on each name.
  const std::string types = SmallPackage().ContentTypesXml();
  EXPECT_EQ(types,
            std::string(kXmlHead) +
                "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                "<Default Extension=\"rels\" "
                "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                "<Default Extension=\"xlsx\" "
                "ContentType=\"application/"
                "vnd.openxmlformats-officedocument.spreadsheetml.sheet\"/>"
                "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                "<Override PartName=\"/word/document.xml\" "
                "ContentType=\"application/"
                "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
                "<Override PartName=\"/docProps/core.xml\" "
                "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                "<Override PartName=\"/docProps/app.xml\" "
                "ContentType=\"application/"
                "vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
                "</Types>");
}

TEST(DocPackage, EveryXmlPartIsWellFormedEvenWithHostileTitles) {
  for (const testing::Entry& entry : testing::Entries(SmallPackage().Bytes())) {
    // The picture is the one part that is not XML; the relationships and the content types are
    // checked along with the rest.
    if (entry.name.ends_with(".png")) continue;
    EXPECT_EQ(testing::XmlLint(entry.data), "") << entry.name;
  }
}

TEST(DocPackage, DocPropsEscapeTextsAndFallBackToTheProduct) {
  const Package pkg = SmallPackage();
  // parts() leaves out the content types, so core.xml, the fourth part added, has index 3 here but
  // 4 in the archive.
  const std::string& core = pkg.parts()[3].data;
  EXPECT_THAT(core, HasSubstr("<dc:title>Q3 &lt;sales&gt; &amp; &#34;more&#34;</dc:title>"));
  // An empty subject is still written as an element, while an empty creator is replaced by the
  // product's name.
  EXPECT_THAT(core, HasSubstr("<dc:subject></dc:subject><dc:creator>Product</dc:creator>"));
  EXPECT_THAT(core, HasSubstr("<dcterms:created xsi:type=\"dcterms:W3CDTF\">"
                              "2026-03-05T14:07:09Z</dcterms:created>"));
  EXPECT_THAT(pkg.parts()[4].data, HasSubstr("<Application>Product 2026</Application>"));
}

TEST(DocPackage, RelationshipsKeepOrderAndEscapeTargets) {
  // An & is legal in a target path but not bare in an XML attribute, so it has to arrive as &amp;.
  const std::string rels = RelsXml({{"rId1", std::string(kRelChart), "charts/a&b.xml"}});
  EXPECT_EQ(rels, std::string(kXmlHead) +
                      "<Relationships "
                      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" +
                      std::string(kRelChart) +
                      "\" Target=\"charts/a&amp;b.xml\"/></Relationships>");
  // The main part's relationship comes first, then the core and the application properties.
  const std::string package = PackageRels("ppt/presentation.xml");
  const size_t main = package.find("Target=\"ppt/presentation.xml\"");
  const size_t core = package.find("Target=\"docProps/core.xml\"");
  const size_t app = package.find("Target=\"docProps/app.xml\"");
  // A text that is not found gives npos, the largest value, so the position of the main part is
  // checked before the order is compared.
  ASSERT_NE(main, std::string::npos);
  EXPECT_LT(main, core);
  EXPECT_LT(core, app);
}

}  // namespace
}  // namespace ks::docs

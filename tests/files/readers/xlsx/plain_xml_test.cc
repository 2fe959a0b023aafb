// The quick reader of plain XML against the XML decoder: on what it reads
// it must send exactly the decoder's events, and it must give up on all
// else.
#include "files/readers/xlsx/plain_xml.h"

#include <gtest/gtest.h>

#include <string>

#include "files/readers/xlsx/event_log.h"

namespace ks::files::readers::xlsx {
namespace {

using testing::DecoderLog;
using testing::EventLog;
using testing::TrickleSource;

// Opens all elements before closing any, so depth 2 gives <a><a></a></a> and depth 0 an empty
// string. The tests call it with the decoder's depth limit, which must be read, and with one more,
// which must be given up on.
std::string PlainNested(size_t depth) {
  std::string xml;
  for (size_t i = 0; i < depth; ++i) xml += "<a>";
  for (size_t i = 0; i < depth; ++i) xml += "</a>";
  return xml;
}

// `head`, then `part` (with %d for its index) `count` times, then `tail`.
std::string Repeated(const char* head, const char* part, int count, const char* tail) {
  std::string xml = head;
  for (int i = 0; i < count; ++i) {
    std::string one = part;
    // Only the first %d is replaced, and a part without one makes replace throw std::out_of_range.
    // The index keeps the names apart (x0, x1, ...), so a refusal comes from the count and not
    // from a repeated attribute.
    one.replace(one.find("%d"), 2, std::to_string(i));
    xml += one;
  }
  return xml + tail;
}

constexpr char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The expected log is taken from the XML decoder instead of being written out by hand, so a
// document added here must be one that the decoder accepts too.
TEST(PlainXml, SendsTheDecodersEvents) {
  const std::string cases[] = {
      std::string(kDecl) +
          "<worksheet xmlns=\"urn:main\" xmlns:r=\"urn:rel\"><sheetData>\n"
          "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"3\"><v>1.5</v></c></row>"
          "<row r=\"2\"/></sheetData><r:x r:id=\"rId1\" plain='single'/></worksheet>\n",
      "<a>&amp;&lt;&gt;&quot;&apos; &#10;&#x4E2D;&#x0041;x</a>",
      "<a>&#65;&#x1F600;\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80 ] ]> > </a>",
      "<a v=\"tab\there\nline &#10; &#9; &amp; &lt;\"/>",
      "<?xml version='1.0' encoding='utf-8'?><a/>",
      "<?xml version = \"1.0\" ?>\n\n<a>\t</a>\n\t ",
      "<a xmlns=\"urn:one\"><b xmlns=\"urn:two\"><c/></b><d/></a>",
      "<p:a xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" p:x=\"1\" q:x=\"2\" x=\"3\"><q:b/></p:a>",
      "<a xmlns:p=\"urn:p\"><p:b xmlns:p=\"urn:other\"/><p:c/></a>",
      "<t xml:space=\"preserve\">  two  spaces  </t>",
      "<a  b = \"1\"\n\tc='2' ></a >",
      "<a><b>x</b>tail<c>y<d/>z</c></a>",
      "<a.b-c_d><_e/></a.b-c_d>",
      PlainNested(XmlDecoder::kMaxDepth),
      Repeated("<a", " x%d=\"1\"", 64, "/>"),
  };
  for (const std::string& xml : cases) {
    // One byte per read cuts a document at every place, three bytes shift the cuts, and the last
    // step is longer than any case, so only the reader's own request limits a read.
    for (size_t step : {size_t{1}, size_t{3}, size_t{1} << 20}) {
      // Reading uses the source up and the log keeps growing, so each step needs a new pair.
      TrickleSource src(xml, step);
      EventLog log;
      // An assertion, since comparing logs means nothing once the scan has not run to the end.
      ASSERT_EQ(ScanPlainXml(src, log), PlainScan::kDone) << xml.substr(0, 120) << " step " << step;
      EXPECT_EQ(log.Done(), DecoderLog(xml)) << xml.substr(0, 120) << " step " << step;
    }
  }
}

// Giving up does not mean that the document is malformed: the decoder reads comments and CDATA,
// for example. Only the result is checked here, not which events were sent before it. The limit
// cases stand just past what the test above accepts, such as 65 attributes against 64.
TEST(PlainXml, GivesUpOnAllElse) {
  const std::string cases[] = {
      "",
      "   ",
      "<a><!-- note --></a>",
      "<a><![CDATA[x]]></a>",
      "<a><?pi x?></a>",
      "<!DOCTYPE a><a/>",
      "<?xml-stylesheet href=\"x\"?><a/>",
      "\xef\xbb\xbf<a/>",
      "<?xml version=\"1.1\"?><a/>",
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
      "<?xml encoding=\"UTF-8\" version=\"1.0\"?><a/>",
      "<a>line\r\nbreak</a>",
      "<a>x]]>y</a>",
      "<a>&nbsp;</a>",
      "<a>&#0;</a>",
      "<a>&#X41;</a>",
      "<a>&#xD800;</a>",
      "<a>&#x110000;</a>",
      "<a>&amp</a>",
      "<a>\x01</a>",
      "<a>\xff</a>",
      "<a>\xc0\xaf</a>",
      "<a>\xed\xa0\x80</a>",
      "<a>\xef\xbf\xbe</a>",
      "<a>\xe4\xb8</a>",
      "<\xc3\xa9/>",
      "<p:a/>",
      "<a p:x=\"1\"/>",
      "<a x=\"1\" x=\"2\"/>",
      "<a xmlns:p=\"urn:p\" xmlns:q=\"urn:p\" p:x=\"1\" q:x=\"2\"/>",
      "<a xmlns:p=\"\"/>",
      "<a xmlns=\"\"/>",
      "<a xmlns:xml=\"http://www.w3.org/XML/1998/namespace\"/>",
      "<a xmlns:p=\"http://www.w3.org/2000/xmlns/\"/>",
      "<a x=\"1\"y=\"2\"/>",
      "<a x=1/>",
      "<a x=\"<\"/>",
      "<a x=\"a\rb\"/>",
      "<a:b:c/>",
      "<a><b></a></b>",
      "<a></b>",
      "<a>",
      "<a/><b/>",
      "<a/>text",
      "text<a/>",
      "<a/ >",
      "<1a/>",
      std::string("<a x=\"") + std::string(kMaxPlainItemBytes, 'v') + "\"/>",
      PlainNested(XmlDecoder::kMaxDepth + 1),
      Repeated("<a", " x%d=\"1\"", 65, "/>"),
      Repeated("<a", " xmlns:p%d=\"urn:p\"", 65, "/>"),
  };
  for (const std::string& xml : cases) {
    // The verdict must not depend on where the bytes are cut: with step 5, "<a/><b/>" arrives as
    // "<a/><" and "b/>".
    for (size_t step : {size_t{5}, size_t{1} << 20}) {
      TrickleSource src(xml, step);
      EventLog log;
      EXPECT_EQ(ScanPlainXml(src, log), PlainScan::kGaveUp)
          << xml.substr(0, 120) << " step " << step;
    }
  }
}

TEST(PlainXml, StopsWhenAnEventSaysSo) {
  class StopAtSecondStart : public EventLog {
   public:
    bool Start(std::string_view space, std::string_view local,
               std::span<const XmlAttrView> attrs) override {
      // The count goes up before the comparison, so the first call is logged and the second
      // returns false without reaching EventLog, leaving no trace in the log.
      return ++starts_ < 2 && EventLog::Start(space, local, attrs);
    }

   private:
    int starts_ = 0;
  };
  MemorySource src("<a><b/><c/></a>");
  StopAtSecondStart log;
  EXPECT_EQ(ScanPlainXml(src, log), PlainScan::kStopped);
  // The refused b is missing, and so are c and the closing "</>": after a false return no further
  // event may arrive.
  EXPECT_EQ(log.Done(), "<{}a>");
}

}  // namespace
}  // namespace ks::files::readers::xlsx

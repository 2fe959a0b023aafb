/*
 * Checks how multipart form bodies are split into parts and which fields, names and sizes are
 * accepted. Body renders PartIn records as wire text, Refusal runs that text through ForEachPart
 * into a FormFields, and the tests compare the resulting refusal detail or the kept values. Tests
 * about the bytes or file name of a part call ForEachPart directly and capture what the callback
 * sees. A FormFields gathers state across the parts of one body, so each body is given a fresh
 * one.
 */
#include "api/form_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errcodes/error.h"

namespace ks::api {
namespace {

// Expected strings below spell this out as "XyZ", so changing it means changing those literals
// too.
constexpr char kBoundary[] = "XyZ";

struct PartIn {
  std::string name;
  std::string value;
  std::string file_name = {};  // non-empty: a file part
};

// Names, file names and values go in raw, with no quoting or escaping, so a case can send
// backslashes, NULs or invalid UTF-8 exactly as written. A double quote in a name would end the
// quoted parameter early.
std::string Body(const std::vector<PartIn>& parts) {
  std::string body;
  for (const PartIn& part : parts) {
    body += std::string("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" +
            part.name + "\"";
    if (!part.file_name.empty()) body += "; filename=\"" + part.file_name + "\"";
    body += "\r\n\r\n" + part.value + "\r\n";
  }
  // The trailing "--" marks the closing delimiter; an empty list of parts yields just this line.
  return body + "--" + kBoundary + "--\r\n";
}

// Reads the body as the upload routes do: the detail of the refusal, or "" when accepted.
std::string Refusal(const std::string& body, FormFields& fields) {
  try {
    ForEachPart(body, kBoundary, [&](const FormPart& part) {
      // Part sees every part, files included, while Add sees only those not named "file". The
      // split goes by form name, not by whether a file name was sent.
      fields.Part(part);
      if (part.form_name != "file") fields.Add(part);
    });
  } catch (const ks::Error& e) {
    // A non-fatal check, so a wrong id fails the test and the detail is still returned for
    // comparison. Exceptions of other types pass through to the test.
    EXPECT_EQ(e.id(), "KS3-5002");
    return e.detail();
  }
  return "";
}

// Names are distinct: Fields(32) gives f0 to f31.
std::vector<PartIn> Fields(int n) {
  std::vector<PartIn> parts;
  for (int i = 0; i < n; ++i) parts.push_back({"f" + std::to_string(i), "v"});
  return parts;
}

// Files go after the fields, so 32 fields plus 17 files reach the 49th part without passing the
// field limit.
std::vector<PartIn> WithFiles(std::vector<PartIn> parts, int files) {
  for (int i = 0; i < files; ++i) parts.push_back({"file", "a,b\n1,2", "f.csv"});
  return parts;
}

// Pairs a value at its limit with one just past it, so an off-by-one in either direction fails a
// case.
TEST(FormFieldsTest, LimitsRefuseOnlyPastTheirValue) {
  struct Case {
    std::string label;
    std::vector<PartIn> parts;
    std::string refusal;
  };
  // Each refused case should break one limit only. 33 fields stay under 48 parts, and four values
  // of 65536 bytes each fit the per-field limit but add up to 262144 bytes before their names. The
  // NUL case passes a length of 7 because a plain literal would stop at the NUL. In "\xc3\x28" the
  // first byte opens a two-byte sequence that the second cannot continue.
  const std::vector<Case> cases = {
      {"32 fields", Fields(32), ""},
      {"33 fields", Fields(33), "the form has more than 32 fields"},
      {"48 parts", WithFiles(Fields(32), 16), ""},
      {"49 parts", WithFiles(Fields(32), 17), "the form has more than 48 parts"},
      {"64-byte name", {{std::string(64, 'n'), "v"}}, ""},
      {"65-byte name",
       {{std::string(65, 'n'), "v"}},
       "a form field's name is longer than 64 characters"},
      {"255-byte file name", {{"file", "x", std::string(255, 'f')}}, ""},
      {"256-byte file name",
       {{"file", "x", std::string(256, 'f')}},
       "a file name is longer than 255 characters"},
      {"a file name of UTF-8 letters", {{"file", "x", "Umsätze 日本.csv"}}, ""},
      {"a file name that is not UTF-8",
       {{"file", "x", "\xff\xfe.csv"}},
       "a file name holds control characters or is not UTF-8 text; rename the file"},
      {"a file name with a NUL",
       {{"file", "x", std::string("a\0b.csv", 7)}},
       "a file name holds control characters or is not UTF-8 text; rename the file"},
      {"a file name with an escape sequence",
       {{"file", "x", "\x1b[31mred.csv"}},
       "a file name holds control characters or is not UTF-8 text; rename the file"},
      {"a kept field that is not UTF-8",
       {{"name", "Sales \xc3\x28"}},
       "the form field \"name\" is not UTF-8 text"},
      {"a dropped field that is not UTF-8", {{"note", "\xff"}}, ""},
      {"64 KiB value", {{"note", std::string(65536, 'v')}}, ""},
      {"64 KiB + 1 value",
       {{"note", std::string(65537, 'v')}},
       "the form field \"note\" is longer than 64 KB"},
      {"values over 256 KiB together",
       {{"a", std::string(65536, 'v')},
        {"b", std::string(65536, 'v')},
        {"c", std::string(65536, 'v')},
        {"d", std::string(65536, 'v')}},
       "the form's fields hold more than 256 KB"},
  };
  for (const Case& c : cases) {
    FormFields fields;
    EXPECT_EQ(Refusal(Body(c.parts), fields), c.refusal) << c.label;
  }
}

// "name" is sent twice and the later value wins; "note" is dropped without refusing the form.
TEST(FormFieldsTest, KeepsOnlyUploadFieldsAndTheLastValue) {
  FormFields fields;
  ASSERT_EQ(Refusal(Body({{"name", "first"},
                          {"note", "dropped"},
                          {"name", "Sales"},
                          {"min_role", "power user"},
                          {"groups", "1, 2"},
                          {"sheet", "Q1"}}),
                    fields),
            "");
  EXPECT_EQ(fields.Value("name"), "Sales");
  EXPECT_EQ(fields.Value("min_role"), "power user");
  EXPECT_EQ(fields.Value("groups"), "1, 2");
  EXPECT_EQ(fields.Value("sheet"), "Q1");
  EXPECT_FALSE(fields.Has("note"));
}

// Both slash styles separate path elements, and a name ending in a slash leaves an empty one.
TEST(FormFieldsTest, FileNamesKeepTheirLastPathElement) {
  struct Case {
    std::string sent;
    std::string kept;
  };
  for (const Case& c : std::vector<Case>{{"C:\\data\\sales.csv", "sales.csv"},
                                         {"/tmp/x/y.xlsx", "y.xlsx"},
                                         {"plain.csv", "plain.csv"},
                                         {"dir/", ""}}) {
    std::vector<std::string> seen;
    ForEachPart(Body({{"file", "1", c.sent}}), kBoundary,
                [&](const FormPart& part) { seen.push_back(part.file_name); });
    // Fatal, because seen[0] below needs an element.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], c.kept) << c.sent;
  }
}

// The content ends in its own CRLF and Body adds another, which belongs to the delimiter, so
// exactly one must be removed. The "--XyZnot" line begins like a delimiter but continues with
// other text, so it stays content.
TEST(FormFieldsTest, FileContentIsExactBytesBetweenDelimiters) {
  std::string content = "a,b\r\n1,2\r\n--XyZnot-a-delimiter\r\n";
  std::string_view got;
  // Held in a named local so that a view into it is still valid at the comparison.
  std::string body = Body({{"file", content, "f.csv"}});
  ForEachPart(body, kBoundary, [&](const FormPart& part) { got = part.content; });
  EXPECT_EQ(got, content);
}

// Covers a body with no delimiter, a part with no closing delimiter and a head with no blank line
// after it. Only the presence of a refusal is checked here, so the wording may change; Refusal
// still checks the id.
TEST(FormFieldsTest, BrokenFramingIsRefused) {
  for (const std::string& body : {std::string("no delimiter at all"),
                                  std::string("--XyZ\r\nContent-Disposition: form-data; "
                                              "name=\"a\"\r\n\r\nunterminated"),
                                  std::string("--XyZ\r\nno-head-end")}) {
    FormFields fields;
    EXPECT_NE(Refusal(body, fields), "") << body;
  }
}

// The media type matches in any letter case, other parameters are skipped, and quotes are removed
// while the space inside them stays. An empty result means there is no boundary to use.
TEST(FormFieldsTest, BoundaryComesOnlyFromAMultipartType) {
  EXPECT_EQ(MultipartBoundary("multipart/form-data; boundary=abc"), "abc");
  EXPECT_EQ(MultipartBoundary("Multipart/Form-Data; charset=x; boundary=\"a b\""), "a b");
  EXPECT_EQ(MultipartBoundary("application/json"), "");
  EXPECT_EQ(MultipartBoundary("multipart/form-data"), "");
}

}  // namespace
}  // namespace ks::api

/*
 * Writes a PDF front to back into one string, with object numbers fixed by the order of the Add
 * calls: catalogue 1, page tree 2, the two faces, then each page followed by its stream.
 * References are written as plain numbers, so adding, dropping or moving an object means changing
 * them too. ObjectWriter notes byte offsets on the way, and Finish turns them into the
 * cross-reference table.
 */
#include "docs/pdf/assemble.h"

#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>

#include "docs/pdf/font.h"

namespace ks::docs::pdf {
namespace {

constexpr int kRegularBase = 3;
constexpr int kBoldBase = 8;
constexpr int kFirstPageObject = 13;
constexpr double kLandscapeWidth = 842;
constexpr double kLandscapeHeight = 595;

// Appends objects in number order, noting where each begins for the cross-reference table.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out) : out_(out) {}

  void Add(std::string_view body) {
    // Pushed before the number is written, so the size of the list is the new object's number: the
    // first call writes "1 0 obj".
    offsets_.push_back(out_.size());
    absl::StrAppend(&out_, offsets_.size(), " 0 obj\n", absl::string_view(body.data(), body.size()),
                    "\nendobj\n");
  }

  void Finish() {
    const size_t xref_at = out_.size();
    const size_t entries = offsets_.size() + 1;
    absl::StrAppend(&out_, "xref\n0 ", entries, "\n0000000000 65535 f \n");
    // Each entry has to be exactly 20 bytes, the space before the line feed included, because
    // readers find an entry by its number times 20.
    for (size_t offset : offsets_) absl::StrAppendFormat(&out_, "%010d 00000 n \n", offset);
    absl::StrAppend(&out_, "trailer\n<< /Size ", entries, " /Root 1 0 R >>\nstartxref\n", xref_at,
                    "\n%%EOF\n");
  }

 private:
  std::string& out_;
  std::vector<size_t> offsets_;
};

}  // namespace

std::string Assemble(const std::vector<Page>& pages) {
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  ObjectWriter objects(out);
  objects.Add("<< /Type /Catalog /Pages 2 0 R >>");
  std::vector<std::string> kids;
  // Page k is object 13 + 2k and its stream 14 + 2k, so the third page is 17 and 18.
  for (size_t k = 0; k < pages.size(); ++k)
    kids.push_back(absl::StrCat(kFirstPageObject + 2 * k, " 0 R"));
  objects.Add(absl::StrFormat("<< /Type /Pages /Kids [%s] /Count %d >>", absl::StrJoin(kids, " "),
                              pages.size()));
  for (const std::string& body : Fonts().regular.Objects(kRegularBase)) objects.Add(body);
  for (const std::string& body : Fonts().bold.Objects(kBoldBase)) objects.Add(body);
  for (size_t k = 0; k < pages.size(); ++k) {
    const Page& page = pages[k];
    const bool sized = page.w > 0 && page.h > 0;
    objects.Add(absl::StrCat("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ",
                             Num(sized ? page.w : kLandscapeWidth), " ",
                             Num(sized ? page.h : kLandscapeHeight),
                             "] /Resources << /Font << /F1 3 0 R /F2 8 0 R >> >> /Contents ",
                             kFirstPageObject + 1 + 2 * k, " 0 R >>"));
    objects.Add(absl::StrCat("<< /Length ", page.Content().size(), " >>\nstream\n", page.Content(),
                             "endstream"));
  }
  objects.Finish();
  return out;
}

}  // namespace ks::docs::pdf

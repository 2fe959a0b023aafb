/*
 * Settles the document-wide values: defaults, palette, paper, dates and closing lines. Defaults
 * should run first: the later functions each fall back to their own absl::Now(), so without its
 * single time stamp the dates within one document could differ.
 */
#include "docs/document.h"

#include <absl/strings/ascii.h>

#include "base/text.h"
#include "brand/brand.h"
#include "packs/packs.h"
#include "packs/region.h"

namespace ks::docs {

Doc Defaults(const Doc& doc, absl::Time now) {
  Doc out = doc;
  // A title of nothing but white space counts as blank; any other is kept untrimmed.
  if (TrimSpace(out.title).empty()) out.title = "Executive brief";
  if (!out.generated) out.generated = now;
  return out;
}

Palette ColoursOf(const Doc& doc) { return Colours(brand::Current().colours.light, doc.accent); }

Paper PaperOf(std::string_view page_size) {
  std::string key(TrimSpace(page_size));
  absl::AsciiStrToUpper(&key);
  // 8.5 by 11 inches at 1440 units to the inch gives 12240 by 15840.
  if (key == "LETTER") return Paper{12240, 15840};
  return Paper{11906, 16838};
}

std::vector<std::string> Paras(std::string_view text) {
  std::vector<std::string> paras;
  size_t start = 0;
  // After the last line start becomes size + 1, which ends the loop; a trailing newline only
  // yields an empty piece, which is dropped. "a\r\n\nb" gives "a" and "b".
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Trimming takes the carriage return of a CR LF pair with the other white space.
    const std::string_view line = TrimSpace(text.substr(start, end - start));
    if (!line.empty()) paras.emplace_back(line);
    start = end + 1;
  }
  return paras;
}

std::string DateText(absl::Time t) {
  // UTC keeps the printed day independent of the machine's time zone.
  return packs::LongDate(*packs::Active(), t, absl::UTCTimeZone());
}

std::string Byline(const Doc& doc) {
  std::string out;
  // The separator goes in only once something precedes it, so skipped parts leave no stray dots.
  const auto add = [&out](std::string_view piece) {
    if (!out.empty()) out += " · ";
    out += piece;
  };
  if (!doc.prepared_for.empty()) add("Prepared for " + doc.prepared_for);
  if (!doc.prepared_by.empty()) add("Prepared by " + doc.prepared_by);
  add(DateText(doc.generated.value_or(absl::Now())));
  return out;
}

std::vector<std::string> HowMade(const Doc& doc) {
  std::vector<std::string> lines = doc.how_made;
  const std::string product = brand::Product();
  if (!product.empty()) {
    lines.push_back("Made with " + product + " on " +
                    DateText(doc.generated.value_or(absl::Now())) + ".");
  }
  return lines;
}

DocProps PropsOf(const Doc& doc) {
  return DocProps{
      .title = doc.title,
      .subject = doc.subtitle,
      .creator = doc.prepared_by,
      .product = brand::Product(),
      .application = brand::ProductVersioned(),
      .created = absl::FormatTime("%Y-%m-%dT%H:%M:%SZ", doc.generated.value_or(absl::Now()),
                                  absl::UTCTimeZone()),
  };
}

}  // namespace ks::docs

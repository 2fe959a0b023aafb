// The report's verdict and its Markdown document for a security team.
#include <absl/strings/ascii.h>
#include <absl/strings/str_format.h>
#include <absl/strings/str_join.h>
#include <absl/strings/str_replace.h>
#include <absl/strings/str_split.h>

#include <algorithm>

#include "base/strings.h"
#include "base/text.h"
#include "inventory/report.h"

namespace ks::inventory {
namespace {

struct GroupRow {
  std::string_view group;
  std::string_view heading;
};
// The array's order is the order of the Markdown's sections. The group texts must equal those
// Finding::Group returns, or the findings of that group would be missing from the lists.
constexpr GroupRow kGroups[] = {{"affects_you", "Affects you"},
                                {"waiting_for_fix", "Waiting for a fix"},
                                {"not_affected", "Not affected"}};

std::string DisplayWord(std::string_view word) {
  if (word == "red") return "Red";
  if (word == "amber") return "Amber";
  if (word == "green") return "Green";
  // Reached by "none", the word for a development report.
  return "Not checked";
}

// Free text on a line of its own: one line, HTML's special characters as entities.
std::string MdText(std::string_view text) {
  // All replacements happen in one pass over the text, so the "&" of an inserted entity is not
  // escaped again: "a<b" gives "a&lt;b".
  return absl::StrReplaceAll(OneLine(text), {{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}});
}

std::string GroupLine(const Finding& f, bool not_affected) {
  std::string line =
      StrCat("- **", MdText(f.CVE()), "** in ", MdText(f.component), " ", MdText(f.installed));
  if (!f.part_of.empty()) StrAppend(&line, " (inside ", MdText(f.part_of), ")");
  StrAppend(&line, ": ", MdText(PlainReason(f)));
  const std::string word = SeverityWord(f.severity.level);
  // Findings that don't affect the user get their severity in small letters and italics, as in
  // "_Severity: high._", against "Severity: High." in the other groups.
  if (not_affected) {
    StrAppend(&line, " _Severity: ", absl::AsciiStrToLower(word), "._");
  } else {
    StrAppend(&line, " Severity: ", word, ".");
  }
  return std::string(TrimAsciiSpace(line)) + "\n";
}

// The cells are put together from raw text and escaped once, in the loop at the end. Escaping a
// part earlier would escape its entities twice.
std::string TableRow(const Finding& f) {
  std::string id = f.id;
  // Shows both names when the id is not itself the CVE, as in "X-7 / CVE-1".
  if (f.CVE() != f.id) StrAppend(&id, " / ", f.CVE());
  std::string severity = SeverityWord(f.severity.level);
  if (f.severity.score) absl::StrAppendFormat(&severity, " %.1f", *f.severity.score);
  if (!f.severity.source.empty()) StrAppend(&severity, " (", f.severity.source, ")");
  // Everything but "yes" and "no" shows as "not determined", an empty value included.
  std::string reachable =
      f.reachable == "yes" || f.reachable == "no" ? f.reachable : "not determined";
  std::string status = StatusLabel(f.status);
  if (!f.status_reason.empty()) StrAppend(&status, ": ", f.status_reason);
  const std::string cells[] = {id,        f.component,   f.installed, severity,
                               reachable, f.PatchWord(), status};
  std::string row = "|";
  for (const std::string& cell : cells) StrAppend(&row, " ", MdCell(cell), " |");
  return row + "\n";
}

std::string DetailLine(const Finding& f) {
  std::string line = StrCat("- **", MdText(f.id), "** (", MdText(f.component), " ",
                            MdText(f.installed), "): ", MdText(f.summary));
  if (!f.reachable_detail.empty())
    StrAppend(&line, " Reachable: ", MdText(f.reachable_detail), ".");
  if (!f.url.empty()) StrAppend(&line, " <", MdText(f.url), ">");
  return line + "\n";
}

std::string SourceLine(const Source& s) {
  std::string line = "- " + MdText(s.name);
  if (!s.version.empty()) StrAppend(&line, " ", MdText(s.version));
  if (!s.detail.empty()) StrAppend(&line, ": ", MdText(s.detail));
  if (!s.database.empty()) StrAppend(&line, " (", MdText(s.database), ")");
  return line + "\n";
}

}  // namespace

// std::unique drops only neighbours that are equal, so the sort must come first.
std::vector<std::string> UniqueSorted(std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  return texts;
}

std::string JoinAnd(const std::vector<std::string>& texts) {
  if (texts.empty()) return {};
  if (texts.size() == 1) return texts[0];
  // The last text is kept out of the comma list; the two returns above ensure there are at least
  // two.
  return StrCat(absl::StrJoin(texts.begin(), texts.end() - 1, ", "), " and ", texts.back());
}

// Skipping empty pieces folds runs of white space and drops it at both ends: " a \n b " gives "a
// b".
std::string OneLine(std::string_view text) {
  return absl::StrJoin(
      absl::StrSplit(ToAbsl(text), absl::ByAnyChar(" \t\n\r\v\f"), absl::SkipEmpty()), " ");
}

std::string MdCell(std::string_view text) {
  return absl::StrReplaceAll(MdText(text), {{"|", "\\|"}});
}

// The two open statuses build their sentence from the fix data and leave `status_reason` out. The
// others use the reason, with a full stop added when it has none: "not called" gives "not
// called.". The result is not escaped; GroupLine does that.
std::string PlainReason(const Finding& f) {
  const std::string reason = OneLine(f.status_reason);
  if (f.status == "fixed") {
    return reason.empty() ? "fixed in this release."
                          : StrCat("fixed in this release (", reason, ").");
  }
  if (f.status == "waiting_for_upstream") {
    std::string out = "no fix from " + f.Maintainer() + " yet";
    if (!f.no_patch_as_of.empty()) StrAppend(&out, " (as of ", f.no_patch_as_of, ")");
    return out + ".";
  }
  if (f.status == "fix_available_not_applied") {
    return StrCat("a fix is available in ", f.fixed_in, " and is not in this release yet.");
  }
  if (reason.empty()) return StatusLabel(f.status) + ".";
  return reason.ends_with(".") ? reason : reason + ".";
}

// Goes by the groups of the findings, not by `counts`. Any finding that affects the user makes it
// red, else any waiting one makes it amber. With one affecting and two waiting for "b" and "a",
// the sentence ends "and a fix is available. 2 more are waiting for a fix from a and b."
std::pair<std::string, std::string> Report::Verdict() const {
  if (development) return {"none", "A development build: vulnerability data not checked."};
  // Trimming removes the space left over when the product or the version is empty.
  const std::string name(TrimSpace(StrCat(product, " ", version)));
  int64_t affecting = 0;
  std::vector<std::string> waiting;
  for (const Finding& f : findings) {
    const std::string group = f.Group();
    if (group == "affects_you") ++affecting;
    // Holds one entry for each finding, so its size counts findings. Repeated names are folded
    // only in the tail.
    if (group == "waiting_for_fix") waiting.push_back(f.Maintainer());
  }
  const auto wait_count = static_cast<int64_t>(waiting.size());
  // Built in every case, but used only when at least one finding waits; otherwise it would name
  // nobody.
  const std::string tail = " waiting for a fix from " + JoinAnd(UniqueSorted(waiting)) + ".";
  if (affecting == 0) {
    if (wait_count == 0) return {"green", StrCat("No known vulnerability affects ", name, ".")};
    if (wait_count == 1) {
      return {"amber", StrCat("No known vulnerability affects ", name,
                              " that can be fixed now; 1 is", tail)};
    }
    return {"amber",
            absl::StrFormat("No known vulnerability affects %s that can be fixed now; %d are%s",
                            name, wait_count, tail)};
  }
  std::string sentence =
      affecting == 1
          ? StrCat("1 known vulnerability affects ", name, ", and a fix is available.")
          : absl::StrFormat("%d known vulnerabilities affect %s, and fixes are available.",
                            affecting, name);
  if (wait_count == 1) StrAppend(&sentence, " 1 more is", tail);
  if (wait_count >= 2) StrAppend(&sentence, absl::StrFormat(" %d more are%s", wait_count, tail));
  return {"red", sentence};
}

std::string Report::Markdown() const {
  std::string md =
      absl::StrFormat("# Known vulnerabilities: %s %s", MdText(product), MdText(version));
  if (!platform.empty()) absl::StrAppendFormat(&md, " (%s)", MdText(platform));
  md += "\n\n";
  const auto [word, sentence] = Verdict();
  // The sentence carries raw product and maintainer names, so it is escaped here, as a whole.
  absl::StrAppendFormat(&md, "**%s: %s**\n\n", DisplayWord(word), MdText(sentence));
  if (development) return md;
  for (const GroupRow& g : kGroups) {
    // The lines are gathered before the heading is written, so a group without findings gets no
    // heading.
    std::string lines;
    for (const Finding& f : findings) {
      if (f.Group() == g.group) lines += GroupLine(f, g.group == "not_affected");
    }
    if (!lines.empty()) StrAppend(&md, "## ", g.heading, "\n\n", lines, "\n");
  }
  // The first ten characters are the length of a YYYY-MM-DD date; a shorter or empty text is used
  // whole.
  StrAppend(&md, "## Details for your security team\n\n", "Checked ",
            MdText(checked_at.substr(0, 10)), ". Sources:\n\n");
  for (const Source& s : sources) md += SourceLine(s);
  // The total is the length of the list, while the other numbers come from `counts`, so they agree
  // only if the counts were made from these findings.
  absl::StrAppendFormat(
      &md,
      "\n**%d findings**: %d critical, %d high, %d medium, %d low, %d not rated. %d open "
      "(a fix not yet applied, or waiting for the maintainer); %d with no patch from the "
      "maintainer.\n\n",
      findings.size(), counts.critical, counts.high, counts.medium, counts.low, counts.not_rated,
      counts.open, counts.no_patch);
  if (findings.empty()) {
    md += "No known vulnerability affects the components of this release.\n";
  } else {
    md +=
        "| ID | Component | Installed | Severity | Reachable in the program | Patch available | "
        "Status |\n";
    // The seven columns here and in the heading must match the cells TableRow writes, in number
    // and order.
    md += "|---|---|---|---|---|---|---|\n";
    for (const Finding& f : findings) md += TableRow(f);
    md += "\n";
    for (const Finding& f : findings) md += DetailLine(f);
  }
  // The line break before each note leaves a blank line, which makes it a paragraph of its own.
  for (const std::string& note : notes) StrAppend(&md, "\n", MdText(note), "\n");
  // Nothing is written when no gate was decided. Only failures are listed; the warnings stay in
  // the JSON form.
  if (gate) {
    if (gate->passed) {
      md +=
          "\nSecurity gate: passed (no reachable high or critical vulnerability with an available "
          "fix is "
          "left unapplied).\n";
    } else {
      md += "\nSecurity gate: FAILED:\n\n";
      for (const std::string& failure : gate->failures) StrAppend(&md, "- ", MdText(failure), "\n");
    }
  }
  return md;
}

}  // namespace ks::inventory

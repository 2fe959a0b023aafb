// Turns profiling's personal-data finding into an issue: personal data gets
// a fix that protects it (or masks national identity numbers); a business
// identifier is only noted, so the report lists every identifier the file has.
#include <string>

#include "files/core/number_forms.h"
#include "files/quality/checks.h"
#include "files/quality/checks_support.h"

namespace ks::files::quality {
namespace {

// Words the personal-data finding of a column's profile as one issue. PersonalIssue is the way in:
// it reads the finding and its label, then passes them either to PersonalDataIssue, which offers
// ways to protect the column, or to IdentifierIssue, which only notes it. For personal data the
// kind "aadhaar" changes three things together: the advice in the detail, the recommended option
// (mask instead of protect) and the severity (high instead of medium). No row mask is set, since
// the choices concern the whole column.
void PersonalDataIssue(const std::string& name, const Json& finding, const std::string& label,
                       int64_t total_rows, Issues& out) {
  const bool aadhaar = Field(finding, "kind") == "aadhaar";
  const Json& by = Field(finding, "by");
  std::string detail =
      by.is_string() && by == "values"
          ? core::FormatG(Num(Field(finding, "share"))) + "% of values are " + label + "s."
          : "The column is named like one holding " + label + "s.";
  detail += aadhaar ? " Storing full Aadhaar numbers is restricted; keeping only the last four "
                      "digits is the usual practice."
                    : " Protected, its values are never sent to an AI model \u2014 local or "
                      "cloud \u2014 and the column is marked as personal data.";

  IssueContent content;
  content.title = name + ": holds personal data (" + label + ")";
  content.detail = std::move(detail);
  content.column = name;
  content.rows = Count(finding, "matches");
  content.total_rows = total_rows;
  // Profiling masked these values already.
  for (const Json& entry : ListOf(finding, "examples")) {
    content.examples.push_back({{"row", nullptr}, {"value", entry}});
  }
  content.options = Json::array(
      {OptionRec("protect", "Keep it, but never send its values to an AI model", "marked personal"),
       OptionRec("mask", "Keep only the last 4 characters (XXXXXXXX1234)", "values masked"),
       OptionRec("drop", "Leave the column out", "column dropped"),
       OptionRec("keep", "Keep as is, unprotected", "no change")});
  content.recommended = aadhaar ? "mask" : "protect";
  out.push_back(NewIssue(name + ".personal", "personal_data", "privacy",
                         aadhaar ? "high" : "medium", std::move(content)));
}

// Sets no options, recommendation or examples, so there is nothing to decide. It shares the
// "privacy" dimension with personal data but has its own id and kind, which keep the two apart.
void IdentifierIssue(const std::string& name, const Json& finding, const std::string& label,
                     int64_t total_rows, Issues& out) {
  IssueContent content;
  content.title = name + ": " + label + "s";
  content.detail =
      "A business identifier, not personal data. Noted so the report lists every identifier the "
      "file carries.";
  content.column = name;
  content.rows = Count(finding, "matches");
  content.total_rows = total_rows;
  out.push_back(
      NewIssue(name + ".identifier", "business_identifier", "privacy", "info", std::move(content)));
}

}  // namespace

void PersonalIssue(const ColumnCheck& check, Issues& out) {
  const Json& finding = Field(check.profile, "personal_data");
  // A profile whose personal_data is not an object holds no finding, so the column gets no issue.
  if (!finding.is_object()) return;
  const Json& label_value = Field(finding, "label");
  // A null label becomes an empty text here instead of going through ValueText.
  const std::string label = label_value.is_null() ? "" : core::ValueText(label_value);
  const std::string& name = check.guess.original_name;
  // Decides between the two kinds of issue; a finding that does not say it is personal is treated
  // as a business identifier.
  if (Truthy(Field(finding, "personal"))) {
    PersonalDataIssue(name, finding, label, check.total_rows, out);
  } else {
    IdentifierIssue(name, finding, label, check.total_rows, out);
  }
}

}  // namespace ks::files::quality

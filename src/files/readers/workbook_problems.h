// File: files/readers/workbook_problems.h
//
// What the workbook readers tell a user when a workbook does not open for a
// reason the user can mend: a password, the strict flavour of the newer
// format, or damage. The sentences stand alone (the reader's own technical
// text belongs in the log, nested inside the error), and
// IsPasswordProtected recognises an encrypted newer-format workbook, which
// is not a ZIP archive but a compound document holding the encrypted
// package. Pure functions and constants; thread-safe.
#pragma once

#include <string_view>

namespace ks::files::readers {

inline constexpr std::string_view kPasswordProtectedWorkbook =
    "This workbook is protected by a password, so it cannot be read. Remove the password in Excel "
    "(File > Info > Protect Workbook), save it, and upload it again.";
inline constexpr std::string_view kStrictWorkbook =
    "This workbook is saved in the Strict Open XML format, which cannot be read here. Open it in "
    "Excel, "
    "save it as an ordinary Excel Workbook (.xlsx), and upload it again.";
inline constexpr std::string_view kDamagedWorkbook =
    "This workbook is damaged and cannot be read. Open it in Excel, save it again, and upload the "
    "new "
    "copy.";
inline constexpr std::string_view kNoWorksheets =
    "This workbook has no worksheets to read: it holds only charts, or nothing at all.";

// Whether data starts like a compound document (the container of legacy
// workbooks and of encrypted newer ones).
bool IsCompoundDocument(std::string_view data);

// Whether data is a compound document that holds an encrypted package: a
// newer-format workbook saved with a password.
bool IsPasswordProtected(std::string_view data);

}  // namespace ks::files::readers

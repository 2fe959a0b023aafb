// File: files/formats/formats.h
//
// Plugs the workbook and Parquet readers, which live in libraries of their
// own, into Parse, ListSheets and ReadRows. Call RegisterFileFormats at
// start-up (after parquet::UseTempDir); calling it again registers the same
// readers again. Thread-safe. Library ks_files_formats.
//
// Registered: "excel" (the XLSX reader) and "excel_legacy" (the legacy
// workbook bridge), each with its sheet list, and "parquet".
#pragma once

namespace ks::files::formats {

void RegisterFileFormats();

}  // namespace ks::files::formats

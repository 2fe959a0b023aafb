/*
 * Adapts three readers to the two callbacks that RegisterFormatReader takes: one turns a file's
 * bytes and a sheet name into a Read, the other lists the sheets as JSON. Nothing is parsed at
 * registration; the lambdas capture nothing and hold no state between calls.
 */
#include "files/formats/formats.h"

#include "files/readers/parquet/parquet.h"
#include "files/readers/parse.h"
#include "files/readers/xls/bridge.h"
#include "files/readers/xlsx/xlsx.h"

namespace ks::files::formats {

using readers::Read;
using readers::RegisterFormatReader;
namespace parquet = readers::parquet;
namespace xlsx = readers::xlsx;

void RegisterFileFormats() {
  RegisterFormatReader(
      "excel",
      [](std::string_view data, std::string_view sheet, const Context&) {
        // The workbook reader yields rows alone, so the other members of Read keep their defaults.
        Read read;
        read.rows = xlsx::ReadXlsx(data, sheet);
        return read;
      },
      [](std::string_view data) {
        std::vector<nlohmann::ordered_json> sheets;
        for (const xlsx::SheetListing& s : xlsx::ListSheetsXlsx(data)) {
          sheets.push_back({{"name", s.name}, {"rows", s.rows}, {"columns", s.columns}});
        }
        return sheets;
      });
  RegisterFormatReader(
      "excel_legacy",
      [](std::string_view data, std::string_view sheet, const Context&) {
        Read read;
        read.rows = readers::ReadXls(data, sheet);
        return read;
      },
      [](std::string_view data) {
        std::vector<nlohmann::ordered_json> sheets;
        for (const readers::XlsSheetEntry& s : readers::ListSheetsXls(data)) {
          sheets.push_back({{"name", s.name}, {"rows", s.rows}, {"columns", s.columns}});
        }
        return sheets;
      });
  // Parquet takes neither a sheet name nor a sheet lister, hence the unnamed parameter and the
  // nullptr. Its reader does take the caller's context, which the workbook lambdas leave unused.
  RegisterFormatReader(
      "parquet",
      [](std::string_view data, std::string_view, const Context& ctx) {
        return parquet::ReadParquet(data, parquet::CopyPlace::kMemoryFirst, ctx);
      },
      nullptr);
}

}  // namespace ks::files::formats

// Writes the seed corpus of the workbook fuzz target into a folder: small
// workbooks made with libxlsxwriter (shared strings, numbers, booleans, dates,
// times, durations, formulas, several sheets), each as
// zip bytes and in the parts form of parts.h.
//   xlsx_make_corpus <folder>
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "parts.h"

namespace {

// Sheets and formats belong to the workbook, which frees them in workbook_close, so nothing is
// released here. A higher variant adds rows and, from 1 on, more sheets.
void FillBook(lxw_workbook* wb, int variant) {
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Data");
  lxw_format* date = workbook_add_format(wb);
  format_set_num_format(date, variant == 0 ? "yyyy-mm-dd" : "d mmm yyyy hh:mm");
  lxw_format* time = workbook_add_format(wb);
  format_set_num_format(time, "hh:mm:ss");
  lxw_format* duration = workbook_add_format(wb);
  format_set_num_format(duration, "[h]:mm:ss");
  lxw_format* money = workbook_add_format(wb);
  format_set_num_format(money, "#,##0.00");
  worksheet_write_string(ws, 0, 0, "name", nullptr);
  worksheet_write_string(ws, 0, 1, "amount", nullptr);
  worksheet_write_string(ws, 0, 2, "when", nullptr);
  worksheet_write_string(ws, 0, 3, "ok", nullptr);
  for (int r = 1; r <= 4 + variant; ++r) {
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the "d"
    // would join \xBC.
    worksheet_write_string(ws, r, 0,
                           r % 2 ? "north"
                                 : "s\xC3\xBC"
                                   "d",
                           nullptr);
    worksheet_write_number(ws, r, 1, r * 1.25 - 3, money);
    // r doubles as month and hour, so it must stay within 1 to 12; the largest here is 6. Row 1
    // gives 2024-01-11 01:30:15.5.
    lxw_datetime dt = {2024, r, 10 + r, r, 30, 15.5};
    worksheet_write_datetime(ws, r, 2, &dt, date);
    worksheet_write_boolean(ws, r, 3, r % 3 == 0, nullptr);
    // Times are fractions of a day: r = 1 is 06:00:00, while r = 4 is a full day and shows as
    // 00:00:00.
    worksheet_write_number(ws, r, 4, 0.25 * r, time);
    // The bracketed hour format doesn't wrap at 24, so 1.5 days at r = 1 shows as 36:00:00.
    worksheet_write_number(ws, r, 5, 1.5 * r, duration);
  }
  // libxlsxwriter doesn't evaluate formulas; 4.5 is simply stored as the cell's result.
  worksheet_write_formula_num(ws, 7 + variant, 1, "=SUM(B2:B6)", nullptr, 4.5);
  // Column index 30 is AE, far from the other cells, and 1e20 exceeds the 64-bit integer range.
  worksheet_write_number(ws, 9 + variant, 30, 1e20, nullptr);
  if (variant > 0) {
    lxw_worksheet* other = workbook_add_worksheet(wb, "Zweite");
    worksheet_write_string(other, 2, 2, "alone", nullptr);
    worksheet_write_number(other, 3, 1, 42, nullptr);
    workbook_add_worksheet(wb, "Empty");
  }
}

// A file that can't be opened yields an empty string, not an error.
std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The entries of zip bytes, unpacked.
ks::tools::xlsx::PartList Unzip(const std::string& bytes) {
  ks::tools::xlsx::PartList out;
  zip_error_t err;
  zip_error_init(&err);
  // The 0 leaves ownership with the caller: libzip reads straight from bytes, which must outlive
  // the archive.
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
  zip_t* za = src == nullptr ? nullptr : zip_open_from_source(src, ZIP_RDONLY, &err);
  zip_error_fini(&err);
  if (za == nullptr) return out;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    if (zip_stat_index(za, i, 0, &st) != 0) continue;
    zip_file_t* f = zip_fopen_index(za, i, 0);
    if (f == nullptr) continue;
    std::string data(st.size, '\0');
    const zip_int64_t got = zip_fread(f, data.data(), data.size());
    zip_fclose(f);
    if (got >= 0) data.resize(static_cast<size_t>(got));
    // st.name points into the archive, so it is copied before zip_discard.
    out.emplace_back(st.name, std::move(data));
  }
  zip_discard(za);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: xlsx_make_corpus <folder>\n";
    return 2;
  }
  const std::string dir = argv[1];
  for (int variant = 0; variant < 3; ++variant) {
    const std::string path = dir + "/seed_" + std::to_string(variant) + ".xlsx";
    lxw_workbook* wb = workbook_new(path.c_str());
    if (wb == nullptr) {
      std::cerr << "cannot write " << path << "\n";
      return 1;
    }
    FillBook(wb, variant);
    // Closing is what writes the file and frees wb, so it has to come before the read below.
    if (workbook_close(wb) != LXW_NO_ERROR) {
      std::cerr << "cannot write " << path << "\n";
      return 1;
    }
    const std::string parts = ks::tools::xlsx::JoinParts(Unzip(ReadFileBytes(path)));
    std::ofstream(dir + "/seed_" + std::to_string(variant) + ".parts", std::ios::binary) << parts;
  }
  return 0;
}

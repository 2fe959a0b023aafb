// A Manager over a temporary data folder: a fresh app.db, a fake clock that starts at the real
// present (so files written now are not in its future), and a disk whose free space the test
// sets. Helpers make uploads of delimited text and of workbooks.
#pragma once

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "errcodes/error.h"
#include "files/formats/formats.h"
#include "imports/manager.h"
#include "store/store_fixture.h"
#include "support/memory_log.h"

namespace ks::imports::testing {

// A workbook's sheet: its name and its rows of cells (the first row is the header).
struct SheetRows {
  std::string name;
  std::vector<std::vector<std::string>> rows;
};

inline std::string WorkbookBytes(const std::filesystem::path& path,
                                 const std::vector<SheetRows>& sheets) {
  lxw_workbook* book = workbook_new(path.c_str());
  for (const SheetRows& sheet : sheets) {
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.c_str());
    for (size_t r = 0; r < sheet.rows.size(); ++r) {
      for (size_t c = 0; c < sheet.rows[r].size(); ++c) {
        worksheet_write_string(ws, r, c, sheet.rows[r][c].c_str(), nullptr);
      }
    }
  }
  EXPECT_EQ(workbook_close(book), LXW_NO_ERROR);
  return ReadFile(path);
}

// What a coded refusal says: "KS3-3012: Upload the file again ..."; "" when none was thrown.
template <class Fn>
std::string Refusal(Fn&& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return std::string(e.id()) + ": " + e.detail();
  } catch (const std::exception& e) {
    return std::string("uncoded: ") + e.what();
  }
  return "";
}

class ManagerTest : public store::testing::StoreTest {
 protected:
  ManagerTest() {
    files::formats::RegisterFileFormats();
    clock_.Set(absl::Now());
    ann_ = AddUser("ann");
    bob_ = AddUser("bob");
    admin_ = AddUser("root", "admin");
    manager_ = std::make_unique<Manager>(ManagerOptions{
        .store = &store(),
        .data_dir = dir_.path(),
        .log = log_.logger(),
        .clock = &clock_,
        .free_space = [this](const std::filesystem::path&) -> std::optional<uint64_t> {
          const int64_t free = free_.load();
          if (free < 0) return std::nullopt;
          return static_cast<uint64_t>(free);
        }});
  }

  Manager& manager() { return *manager_; }

  static Upload Csv(std::string name, std::string text) {
    return Upload{.name = std::move(name), .raw = std::move(text)};
  }
  Upload Workbook(std::string name, const std::vector<SheetRows>& sheets) {
    return Upload{.name = name, .raw = WorkbookBytes(dir_ / ("wb-" + name), sheets)};
  }
  static Upload SalesCsv(std::string name = "sales.csv") {
    return Csv(std::move(name), "Region,Amount\nNorth,10\nSouth,20\n");
  }

  Session Create(const store::User& user, std::vector<Upload> uploads, int64_t replace = 0) {
    return manager().Create(ctx_, user, std::move(uploads), replace);
  }

  std::filesystem::path SessionDir(const Session& session) { return dir_ / "imports" / session.id; }

  Context ctx_;
  ks::testing::MemoryLog log_;
  store::User ann_, bob_, admin_;
  std::atomic<int64_t> free_{int64_t{1} << 40};
  std::unique_ptr<Manager> manager_;
};

}  // namespace ks::imports::testing

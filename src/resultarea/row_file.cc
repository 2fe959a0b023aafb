#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "base/errors.h"
#include "base/files.h"
#include "files/duck/duck.h"
#include "files/duck/limits.h"
#include "resultarea/internal.h"

namespace ks::resultarea::internal {

int64_t WriteRows(const std::filesystem::path& path, const std::vector<plugin::Row>& rows) {
  // Text that is not UTF-8 is kept with replacement characters rather than refused: the
  // person was already shown the same rows.
  return WriteKeptFile(
      path, nlohmann::json(rows).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

int64_t WriteKeptFile(const std::filesystem::path& path, std::string_view text) {
  // A kept result lives no longer than the area, so it needs no atomic rename or sync.
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd.valid()) {
    throw IoError("resultarea: cannot create " + path.string() + ": " + std::strerror(errno));
  }
  try {
    WriteAll(fd.get(), text);
    if (fd.Close() != 0) {
      throw IoError("resultarea: cannot write " + path.string() + ": " + std::strerror(errno));
    }
  } catch (const std::exception&) {  // the half-written file goes, then the failure travels on
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    throw;
  }
  return static_cast<int64_t>(text.size());
}

std::vector<plugin::Row> ReadRows(const std::filesystem::path& path) {
  // ReadFile's ks::NotFound travels on: the result was dropped meanwhile.
  const std::string text = ReadFile(path);
  try {
    return nlohmann::json::parse(text).get<std::vector<plugin::Row>>();
  } catch (const nlohmann::json::exception& e) {
    throw Internal("resultarea: " + path.string() + " is damaged: " + e.what());
  }
}

ScratchTable::ScratchTable(const std::string& table, const plugin::Result& result)
    : db_(""), conn_(db_) {
  files::duck::Exec(conn_.get(), "SET enable_external_access = false");
  files::duck::LimitDuck(conn_.get(), 1, kScratchMemoryShare / ProcessGateCapacity());
  WriteTable(conn_.get(), table, result);
}

}  // namespace ks::resultarea::internal

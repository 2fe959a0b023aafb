// File: docs/office_file.h
//
// A board as an Office file: the board, as its reader sees it, becomes a Doc (one page per board
// page that has tiles, one finding per tile with its title, headline and chart or table) that
// the Word or PowerPoint writer turns into bytes.
//
// Pure over its inputs; calls may run at the same time.
//
// Example:
//   std::string file = OfficeFile(view, "Ann", "docx", absl::Now());
#pragma once

#include <absl/time/time.h>

#include <string>
#include <string_view>

#include "boards/views.h"
#include "docs/document.h"

namespace ks::docs {

// The document of `view`, prepared by `prepared_by` at `generated`; times shown in `zone`.
Doc BoardDoc(const boards::BoardView& view, std::string_view prepared_by, absl::Time generated,
             absl::TimeZone zone = absl::LocalTimeZone());

// The file of `view` in `format`, exactly "docx" or "pptx". Throws ks::Error "KS3-5002" for
// any other format, before anything is written, and passes the writers' errors through.
std::string OfficeFile(const boards::BoardView& view, std::string_view prepared_by,
                       std::string_view format, absl::Time generated,
                       absl::TimeZone zone = absl::LocalTimeZone());

}  // namespace ks::docs

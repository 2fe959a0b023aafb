// File: files/readers/xlsx/errors.h
//
// The fixed sentences of the workbook reader's budgets and limits, all
// ParseErrors of the file readers. Every other failure of the reader is a
// ks::InvalidArgument whose text is passed on unchanged.
#pragma once

#include <string>
#include <string_view>

#include "files/readers/errors.h"

namespace ks::files::readers::xlsx {

using readers::FormatError;
using readers::ParseError;

// Any limit of the unpack budget or of the bounded XML layer.
inline constexpr std::string_view kTooLargeToRead =
    "This workbook is too large to read: its contents unpack to far more than "
    "the file's size. Open it in Excel and save it again, or split it into "
    "smaller files.";

// The text budget ran out.
inline constexpr std::string_view kTooLargeUnpacked =
    "This file is too large when unpacked: its values add up to far more than "
    "the file's size. Split it into smaller files.";

// A shared string or cell text longer than 32,767 characters.
inline constexpr std::string_view kCellTooLong =
    "This workbook has a cell longer than Excel allows (32,767 characters). "
    "Open it in Excel and save it again, or shorten that cell.";

[[noreturn]] inline void ThrowTooLargeToRead() { throw ParseError(std::string(kTooLargeToRead)); }

}  // namespace ks::files::readers::xlsx

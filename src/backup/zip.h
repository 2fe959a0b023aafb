// File: backup/zip.h
//
// The download of a backup as a zip archive, streamed: the bytes go to the writer as they are
// read and compressed, nothing is written to disk and nothing seeks back (entries carry data
// descriptors, and Zip64 records where sizes or offsets pass 4 GiB). The archive holds one
// folder named like the backup with its plain files inside, so unpacking it gives a backup
// folder. The key file is included, because a restore needs it: whoever holds the archive can
// open every stored password, which the download must tell its reader (HoldsVaultKey).
//
// Thread-safe: no state of its own.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/listing.h"

namespace ks::backup {

// Receives the archive's bytes in order; throws to stop the archive.
using ZipWriter = std::function<void(std::string_view bytes)>;

// What went into an archive.
struct ZipContents {
  std::vector<std::string> files;  // the backup's file names, in name order
  bool holds_vault_key = false;
};

// Streams the backup folder `backup.path` to `writer`: every plain file of the folder, in name
// order, named "<backup.name>/<file>", compressed with Deflate; sub-folders, links and other
// entries are left out. A failure after the first byte leaves the archive unfinished (the
// reader sees a damaged zip) and is thrown.
ZipContents WriteZip(const ZipWriter& writer, const Info& backup);

// Whether the archive of `backup` would carry its vault.key (a plain file of that name).
bool HoldsVaultKey(const Info& backup);

}  // namespace ks::backup

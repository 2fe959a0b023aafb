// The backup download streams its archive: a backup of several GB must neither be held in
// memory nor staged on disk. BM_WriteZipSparse zips a folder with a 4.5 GiB sparse file (past
// the 4 GiB limit of plain zip, so the archive needs Zip64), writes the stream to a file,
// checks the file with `unzip -t` and reports the peak resident memory of the process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "backup/listing.h"
#include "backup/zip.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr off_t kSparseBytes = off_t{9} << 29;  // 4.5 GiB

void BM_WriteZipSparse(benchmark::State& state) {
  ks::testing::TempDir tmp;
  const fs::path backup = tmp / "kestrane3-backup-20261216-045727";
  fs::create_directory(backup);
  const int fd = ::open((backup / "files.duckdb").c_str(), O_WRONLY | O_CREAT, 0600);
  if (fd < 0 || ::ftruncate(fd, kSparseBytes) != 0) {
    state.SkipWithError("cannot make the sparse file");
    return;
  }
  ::close(fd);
  const fs::path out = tmp / "out.zip";
  int64_t bytes = 0;
  for (auto _ : state) {
    FILE* file = std::fopen(out.c_str(), "wb");
    ks::backup::WriteZip(
        [&](std::string_view chunk) {
          if (std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size()) {
            throw std::runtime_error("write failed");
          }
          bytes += static_cast<int64_t>(chunk.size());
        },
        ks::backup::Info{.name = backup.filename().string(), .path = backup.string()});
    std::fclose(file);
  }
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  state.counters["zip_bytes"] = static_cast<double>(bytes);
  const std::string check = "unzip -tq " + out.string() + " >/dev/null";
  state.counters["unzip_ok"] = std::system(check.c_str()) == 0 ? 1 : 0;
}
BENCHMARK(BM_WriteZipSparse)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// The upload of a server package to the Manager's upgrade page, against the obvious floor in
// the same run: BM_UploadThroughTheRoute sends a signed package of about N MiB (the
// argument; 299, so that the package stays under the 300 MiB limit) to POST
// /manager/api/upgrade/package from its file and waits for the 201, so the time covers the
// transfer, the digest and the dry run of the upgrade's checks; BM_Sha256sum runs `sha256sum` over
// the same file. The counter rss_growth_mb is the largest resident size seen during the upload less
// the size before it. Goals: rss_growth_mb under 64, and the upload within 1.5 times sha256sum plus
// the dry run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>
#include <thread>

#include "manager/packaged_manager.h"

namespace {

namespace fs = std::filesystem;
using ks::manager::testing::kPackageName;

int64_t ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stoll(line.substr(6));
  }
  return 0;
}

// The signed package of `mib` MiB (the stand-in program and a filler of random bytes).
class BigPackage : public ks::manager::testing::PackagedManager {
 public:
  void TestBody() override {}
  void Make(int64_t mib) {
    SetUp();
    ks::release::testing::PackageSpec spec;
    spec.folder = std::string(kPackageName);
    spec.files["Kestrane"] = ks::ReadFile(KS_STANDIN_V2);
    {
      std::string filler(static_cast<size_t>(mib) << 20, '\0');
      std::mt19937_64 random(7);
      for (size_t at = 0; at + 8 <= filler.size(); at += 8) {
        const uint64_t word = random();
        std::memcpy(filler.data() + at, &word, 8);
      }
      spec.files["filler.bin"] = std::move(filler);
    }
    spec.manifest.version = "3.0.1";
    spec.manifest.package = std::string(kPackageName);
    zip = dir_.path() / "big.zip";
    ks::release::testing::WritePackage(zip, spec, &*key_);
  }
  // Sends the file from disk and reads the status line of the answer.
  int Send() {
    const std::string url = m_->url();
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return 0;
    const int64_t size = static_cast<int64_t>(fs::file_size(zip));
    const std::string head =
        ks::StrCat("POST /manager/api/upgrade/package?name=", kPackageName,
                   ".zip HTTP/1.1\r\nHost: 127.0.0.1\r\nX-KS-Manager: 1\r\nCookie: ks3_manager=",
                   m_->Client().cookie, "\r\nContent-Length: ", size, "\r\n\r\n");
    ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
    const int file = ::open(zip.c_str(), O_RDONLY);
    off_t offset = 0;
    while (offset < size) {
      if (::sendfile(fd, file, &offset, static_cast<size_t>(size - offset)) <= 0) break;
    }
    ::close(file);
    sent_at = std::chrono::steady_clock::now();
    char reply[64] = {};
    const ssize_t got = ::recv(fd, reply, sizeof reply - 1, 0);
    ::close(fd);
    return got > 12 ? std::atoi(reply + 9) : 0;
  }
  fs::path zip;
  std::chrono::steady_clock::time_point sent_at;
};

BigPackage& Package(int64_t mib) {
  static BigPackage* package = [mib] {
    auto* p = new BigPackage;
    p->Make(mib);
    return p;
  }();
  return *package;
}

void BM_UploadThroughTheRoute(benchmark::State& state) {
  BigPackage& p = Package(state.range(0));
  int64_t growth = 0;
  double transfer = 0, check = 0;  // seconds until the body was sent, and from there to the answer
  for (auto _ : state) {
    const int64_t before = ResidentKiB();
    std::atomic<bool> done{false};
    std::atomic<int64_t> peak{before};
    std::thread sampler([&] {
      while (!done) {
        peak = std::max<int64_t>(peak, ResidentKiB());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    const auto start = std::chrono::steady_clock::now();
    const int status = p.Send();
    transfer += std::chrono::duration<double>(p.sent_at - start).count();
    check += std::chrono::duration<double>(std::chrono::steady_clock::now() - p.sent_at).count();
    done = true;
    sampler.join();
    if (status != 201) state.SkipWithError("the upload was not accepted");
    growth = std::max<int64_t>(growth, peak - before);
  }
  state.counters["rss_growth_mb"] = static_cast<double>(growth) / 1024;
  state.counters["transfer_s"] = transfer / static_cast<double>(state.iterations());
  state.counters["check_s"] = check / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(p.zip)));
}
BENCHMARK(BM_UploadThroughTheRoute)->Arg(299)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Sha256sum(benchmark::State& state) {
  BigPackage& p = Package(state.range(0));
  const std::string command = ks::StrCat("sha256sum ", p.zip.string(), " > /dev/null");
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("sha256sum failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(p.zip)));
}
BENCHMARK(BM_Sha256sum)->Arg(299)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

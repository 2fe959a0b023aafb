// The cost of the round limits: refusing a PFX file that asks for 10,000,000 rounds must cost
// no derivation at all, and opening a key at the 2,000,000-round limit is measured beside
// `openssl pkcs12 -info -noout` on a 2,048-round PFX file in the same run. Fixtures are made by
// tests/certs/fixtures/make.sh into a temporary folder first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "certs/certs.h"
#include "certs/pkcs8.h"
#include "support/temp_dir.h"

namespace {

const ks::testing::TempDir& Fixtures() {
  static const ks::testing::TempDir dir;
  static const bool made = [] {
    const std::string script = std::string(KS_SOURCE_DIR) + "/tests/certs/fixtures/make.sh";
    if (std::system(("'" + script + "' '" + dir.path().string() + "'").c_str()) != 0) std::abort();
    return true;
  }();
  (void)made;
  return dir;
}

std::string Read(const std::string& name) {
  std::ifstream in(Fixtures() / name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// leaf.pfx with its MAC asking for 10,000,000 rounds (two salt bytes given to the count).
std::string TenMillionRoundPfx() {
  std::string pfx = Read("leaf.pfx");
  const size_t salt = pfx.size() - 14;
  const std::string count("\x02\x04\x00\x98\x96\x80", 6);
  pfx.replace(salt, std::string::npos,
              std::string("\x04\x06", 2) + pfx.substr(salt + 2, 6) + count);
  return pfx;
}

void BM_RefuseTenMillionRoundPfx(benchmark::State& state) {
  const std::string pfx = TenMillionRoundPfx();
  for (auto _ : state) {
    try {
      ks::certs::FromPfx(pfx, "secret");
      state.SkipWithError("the file was not refused");
    } catch (const ks::certs::InputError& e) {
      benchmark::DoNotOptimize(e.message());
    }
  }
}
BENCHMARK(BM_RefuseTenMillionRoundPfx)->Unit(benchmark::kMicrosecond);

void BM_PfxRoundGuard(benchmark::State& state) {
  const std::string pfx = Read("leaf.pfx");
  const auto bytes = std::span(reinterpret_cast<const unsigned char*>(pfx.data()), pfx.size());
  for (auto _ : state) benchmark::DoNotOptimize(ks::certs::MaxPfxIterations(bytes));
}
BENCHMARK(BM_PfxRoundGuard)->Unit(benchmark::kMicrosecond);

void BM_ParsePrivateKeyTwoMillionRounds(benchmark::State& state) {
  const std::string key = Read("leaf.iter2m.pem");
  for (auto _ : state) benchmark::DoNotOptimize(ks::certs::ParsePrivateKey(key, "secret"));
}
BENCHMARK(BM_ParsePrivateKeyTwoMillionRounds)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FromPfxUsualRounds(benchmark::State& state) {
  const std::string pfx = Read("leaf.pfx");
  for (auto _ : state) benchmark::DoNotOptimize(ks::certs::FromPfx(pfx, "secret"));
}
BENCHMARK(BM_FromPfxUsualRounds)->Unit(benchmark::kMillisecond);

// The command line's own reading of the same 2,048-round file, process start included.
void BM_OpensslPkcs12Info(benchmark::State& state) {
  const std::string command = "openssl pkcs12 -info -noout -passin pass:secret -in '" +
                              (Fixtures() / "leaf.pfx").string() + "' >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("openssl pkcs12 failed");
  }
}
BENCHMARK(BM_OpensslPkcs12Info)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

// Prints the encoding the detector names for each file, as the file readers
// ask for it (the whole file, so that evidence past the first bytes counts),
// and, with -v, the ranked candidates of the statistical stage with how
// plausible the letters of each reading are.
//
// Usage: chardet_detect [-v] FILE...

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "files/readers/chardet/detect/detect.h"
#include "files/readers/chardet/detect/plausibility.h"

namespace {

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "-v") {
      verbose = true;
      continue;
    }
    const std::string data = ReadFile(argv[i]);
    const ks::chardet::Detection d = ks::chardet::Detect(data);
    std::printf("%s\t%s\n", argv[i], d.found ? d.name.c_str() : "(not text)");
    if (!verbose) continue;
    for (const ks::chardet::Result& r : ks::chardet::RankCandidates(data)) {
      const ks::chardet::Plausibility p = ks::chardet::JudgeReading(data, r.enc);
      std::printf("  %-16s %.4f %-4s letters %.2f of %d (%.*s)\n", r.enc.c_str(), r.conf,
                  r.lang.c_str(), p.share, p.pairs, static_cast<int>(p.lang.size()), p.lang.data());
    }
    std::vector<const ks::chardet::EncodingInfo*> all;
    for (const ks::chardet::EncodingInfo& info : ks::chardet::Registry()) all.push_back(&info);
    std::printf(" on the pairs with high bytes:\n");
    int shown = 0;
    for (const ks::chardet::Result& r : ks::chardet::ScoreHighBytePairs(data, all)) {
      if (shown++ == 8) break;
      std::printf("  %-16s %.4f %s\n", r.enc.c_str(), r.conf, r.lang.c_str());
    }
  }
  return 0;
}

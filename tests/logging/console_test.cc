#include "logging/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace ks::logging {
namespace {

class CountingFile : public slog::Writer {
 public:
  std::error_code Write(std::string_view) override {
    ++lines;
    return {};
  }
  std::atomic<int> lines{0};
};

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  void CloseRead() {
    ::close(fds[0]);
    fds[0] = -1;
  }
  int fds[2] = {-1, -1};
};

const std::string kLine = std::string(200, 'x') + "\n";

TEST(ConsoleTee, ClosedConsoleNeverStopsTheFile) {
  Pipe pipe;
  pipe.CloseRead();  // writing now raises SIGPIPE / EPIPE
  auto file = std::make_shared<CountingFile>();
  auto console = std::make_shared<ConsoleCopy>(pipe.fds[1]);
  ConsoleTee tee(file, console);
  for (int n = 0; n < 1000; ++n) ASSERT_FALSE(tee.Write(kLine));
  console->Close();
  EXPECT_EQ(file->lines, 1000);
}

TEST(ConsoleTee, UnreadConsoleNeverDelaysTheFile) {
  Pipe pipe;  // nobody reads: the pipe fills after 64 KiB
  auto file = std::make_shared<CountingFile>();
  auto console = std::make_shared<ConsoleCopy>(pipe.fds[1]);
  ConsoleTee tee(file, console);
  for (int n = 0; n < 50000; ++n) ASSERT_FALSE(tee.Write(kLine));
  EXPECT_EQ(file->lines, 50000);
  const absl::Time start = absl::Now();
  console->Close(absl::Milliseconds(200));
  EXPECT_LT(absl::Now() - start, absl::Seconds(2));
  EXPECT_GT(console->dropped(), 0u);
}

TEST(ConsoleTee, ShowsLinesInOrder) {
  Pipe pipe;
  auto file = std::make_shared<CountingFile>();
  auto console = std::make_shared<ConsoleCopy>(pipe.fds[1]);
  ConsoleTee tee(file, console);
  ASSERT_FALSE(tee.Write("one\n"));
  ASSERT_FALSE(tee.Write("two\n"));
  console->Close();
  char buf[16] = {};
  EXPECT_EQ(::read(pipe.fds[0], buf, sizeof buf), 8);
  EXPECT_EQ(std::string(buf, 8), "one\ntwo\n");
}

}  // namespace
}  // namespace ks::logging

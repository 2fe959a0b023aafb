/*
 * Runs RunTray on a second thread against a fake tray, while the test thread clicks menu items or
 * stops the DesktopApp and then joins. FakeTray::Run blocks until Quit is called, so a join that
 * returns also shows that the tray was told to end. Work crosses threads, so tests poll with
 * Eventually before they check menu items, opened links or log lines.
 */
#include "desktop/tray.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "base/files.h"
#include "desk_fixture.h"
#include "support/eventually.h"

namespace ks::desktop {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A tray that shows at once (unless told not to) and records what it is given.
class FakeTray : public TrayBackend {
 public:
  explicit FakeTray(bool shows = true) : shows_(shows) {}

  // Acts as a tray's event loop: calls ready, waits for Quit, then calls ended. Both callbacks run
  // with mu_ released, since ready may add items, which locks the same non-recursive mutex. With
  // shows_ false, ready is never called but Run still waits for Quit.
  void Run(std::function<void()> ready, std::function<void()> ended,
           std::function<void(int)> clicked) override {
    {
      std::lock_guard lock(mu_);
      clicked_ = std::move(clicked);
    }
    if (shows_) ready();
    {
      std::unique_lock lock(mu_);
      // The predicate tests a count, so a Quit that comes before the wait is not lost.
      cv_.wait(lock, [this] { return quits_ > 0; });
    }
    ended();
  }
  void SetIcon(std::string_view bytes) override {
    std::lock_guard lock(mu_);
    icon_bytes_ = bytes.size();
  }
  void SetTooltip(std::string_view text) override {
    std::lock_guard lock(mu_);
    tooltip_ = std::string(text);
  }
  // The handle is the index into titles_: the first item is 0 and the fourth is 3. Separators take
  // no number, so they don't shift it.
  int AddItem(std::string_view title, std::string_view) override {
    std::lock_guard lock(mu_);
    titles_.push_back(std::string(title));
    return static_cast<int>(titles_.size()) - 1;
  }
  void DisableItem(int item) override {
    std::lock_guard lock(mu_);
    disabled_.push_back(item);
  }
  void AddSeparator() override {}
  void Quit() override {
    {
      std::lock_guard lock(mu_);
      ++quits_;
    }
    cv_.notify_all();
  }

  // Clicks the item titled `title` once the menu is there.
  void Click(std::string_view title) {
    // The menu is filled from another thread, so a click waits for all five titles; a half-built
    // menu could lack the wanted item.
    ASSERT_TRUE(ks::testing::Eventually([&] {
      std::lock_guard lock(mu_);
      return titles_.size() == 5;
    }));
    std::function<void(int)> clicked;
    int item = -1;
    {
      std::lock_guard lock(mu_);
      // Copied out so that the callback runs without mu_. A click on the quit item can lead back
      // into Quit, which would deadlock on a held lock.
      clicked = clicked_;
      for (size_t at = 0; at < titles_.size(); ++at) {
        if (titles_[at] == title) item = static_cast<int>(at);
      }
    }
    ASSERT_GE(item, 0) << title;
    clicked(item);
  }
  std::vector<std::string> titles() {
    std::lock_guard lock(mu_);
    return titles_;
  }
  int quits() {
    std::lock_guard lock(mu_);
    return quits_;
  }

  std::mutex mu_;
  std::condition_variable cv_;
  const bool shows_;
  std::function<void(int)> clicked_;
  std::vector<std::string> titles_;
  std::vector<int> disabled_;
  std::string tooltip_;
  size_t icon_bytes_ = 0;
  int quits_ = 0;
};

class TrayTest : public DeskTest {
 protected:
  // Turns browser opening on but replaces the opener, so targets are recorded under opened_mu_
  // instead of launched.
  std::unique_ptr<DesktopApp> StartOpening() {
    return Start([this](DesktopOptions& o) {
      o.no_browser = false;
      o.opener = [this](const std::string& target) {
        std::lock_guard lock(opened_mu_);
        opened_.push_back(target);
      };
    });
  }
  size_t opened() {
    std::lock_guard lock(opened_mu_);
    return opened_.size();
  }
  std::mutex opened_mu_;
  std::vector<std::string> opened_;
};

TEST_F(TrayTest, QuitFromTheMenuShutsDownOnce) {
  std::unique_ptr<DesktopApp> desk = StartOpening();
  FakeTray tray;
  std::vector<std::string> folders;
  std::jthread running([&] {
    RunTray(*desk, tray, {.open_folder = [&](const std::string& f) { folders.push_back(f); }});
  });
  // The opening at startup must be counted first; only then does a count of 2 further down prove
  // that the menu click opened something.
  EXPECT_TRUE(ks::testing::Eventually([&] { return opened() == 1; })) << "opened as it starts";
  EXPECT_EQ(tray.titles(),
            (std::vector<std::string>{"Open Kestrane", "Copy sign-in link", "Show data folder",
                                      "Kestrane 3.0.0-test", "Quit Kestrane"}));
  EXPECT_EQ(tray.disabled_, std::vector<int>{3}) << "the version does nothing";
  EXPECT_EQ(tray.tooltip_, "Kestrane");
  EXPECT_GT(tray.icon_bytes_, 0u);
  tray.Click("Show data folder");
  tray.Click("Open Kestrane");
  EXPECT_TRUE(ks::testing::Eventually([&] { return opened() == 2; }));
  tray.Click("Quit Kestrane");
  running.join();
  EXPECT_EQ(tray.quits(), 1);
  EXPECT_EQ(folders, std::vector<std::string>{data().string()});
  EXPECT_FALSE(fs::exists(data() / "running.json"));
  const std::string out = out_.str();
  // Equal first and last positions mean at most one match. Both are npos when the text is absent,
  // so the next check is needed too.
  EXPECT_EQ(out.find("Stopping…"), out.rfind("Stopping…"));
  EXPECT_NE(out.find("Stopping…"), std::string::npos);
}

TEST_F(TrayTest, EachCopyPutsANewSignInLinkOnTheClipboard) {
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  const fs::path clip = dir_ / "clipboard";
  // This fake xclip appends its input and then a newline, so each copy ends up on its own line.
  std::ofstream(bin / "xclip") << "#!/bin/sh\ncat >> '" << clip.string() << "'\necho >> '"
                               << clip.string() << "'\n";
  fs::permissions(bin / "xclip", fs::perms::owner_all);
  // The fake's folder goes first so that it is found before a real xclip; the rest of PATH stays
  // so that the script can still find cat.
  const std::string path = bin.string() + ":" + std::getenv("PATH");
  ks::testing::ScopedEnv first_on_path("PATH", path.c_str());

  std::unique_ptr<DesktopApp> desk = Start();
  FakeTray tray;
  std::jthread running([&] { RunTray(*desk, tray); });
  tray.Click("Copy sign-in link");
  tray.Click("Copy sign-in link");
  ASSERT_TRUE(ks::testing::Eventually([&] {
    if (!fs::exists(clip)) return false;
    const std::string text = ReadFile(clip);
    // The newline is written last, so two of them mean that both scripts have written their links.
    return std::count(text.begin(), text.end(), '\n') == 2;
  }));
  desk->Stop("idle");
  running.join();
  std::istringstream lines(ReadFile(clip));
  std::string one, two;
  std::getline(lines, one);
  std::getline(lines, two);
  EXPECT_THAT(one, ::testing::StartsWith(desk->base() + "api/auth/link?code="));
  // The base ends in a slash, and the minus one keeps it: with a 22-character base the cut starts
  // at 21, giving a path that begins "/api".
  EXPECT_TRUE(IsSignInLink(one.substr(desk->base().size() - 1))) << one;
  EXPECT_NE(one, two);
  EXPECT_EQ(tray.quits(), 1) << "any stop ends the tray";
}

TEST_F(TrayTest, WithoutAnIconItRunsOnOpensOnceAndEndsAtTheNextStop) {
  std::unique_ptr<DesktopApp> desk = StartOpening();
  FakeTray tray(/*shows=*/false);
  // ready never comes here, so a short limit makes RunTray give up on the icon quickly.
  std::jthread running([&] { RunTray(*desk, tray, {.show_limit = absl::Milliseconds(50)}); });
  EXPECT_TRUE(ks::testing::Eventually([&] { return opened() == 1; }));
  EXPECT_TRUE(ks::testing::Eventually([&] {
    return ReadFile(data() / "logs" / "kestrane.jsonl")
               .find("the tray icon could not be shown; running without it") != std::string::npos;
  }));
  desk->Stop("signal");
  running.join();
  // Counted again after the join, to show that neither giving up on the icon nor stopping opened a
  // second time.
  EXPECT_EQ(opened(), 1u);
  EXPECT_FALSE(fs::exists(data() / "running.json"));
}

}  // namespace
}  // namespace ks::desktop

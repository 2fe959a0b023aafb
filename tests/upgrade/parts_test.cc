// The upgrade's smaller pieces: the application's address and health, the start it logged, the
// log folder's careful opening, the last line of a start's output, paths, versions and the
// record of the highest version installed.
#include <absl/strings/str_cat.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/beast/http/status.hpp>

#include "base/errors.h"
#include "base/text.h"
#include "brand/brand.h"
#include "support/eventually.h"
#include "support/http_server.h"
#include "upgrade/fixture.h"
#include "upgrade/process.h"
#include "upgrade/run.h"

namespace ks::upgrade::testing {
namespace {

using ::testing::HasSubstr;

// The listen address says where the server accepts connections, which is not always an address one
// can connect to. A missing host or a wildcard becomes the loopback address of the same family,
// and a bare "8930" is read as a port. A named host is kept as it is.
TEST(UpgradeBaseUrlTest, WildcardsBecomeLoopback) {
  struct Case {
    std::string listen;
    bool tls;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"0.0.0.0:8930", false, "http://127.0.0.1:8930"},
      {"[::]:8443", true, "https://[::1]:8443"},
      {":8930", false, "http://127.0.0.1:8930"},
      {"8930", false, "http://127.0.0.1:8930"},
      {"server.example:8930", false, "http://server.example:8930"},
      {"[::1]:9000", false, "http://[::1]:9000"},
  };
  for (const Case& c : cases) {
    settings::Settings cfg;
    cfg.listen = c.listen;
    // A certificate path being set is enough to choose https. The file is not needed to build the
    // address.
    if (c.tls) cfg.tls_cert = "/etc/cert.pem";
    EXPECT_EQ(BaseUrl(cfg), c.expected) << c.listen;
  }
}

// Status 200 alone proves little, since another program could hold the port. The body must be a
// JSON object with ok set to true and of modest length: the padded case is valid and says ok, yet
// its 5000 extra bytes make it fail.
TEST(UpgradeHealthyTest, OnlyAnOkObjectIsHealthy) {
  struct Case {
    std::string name;
    boost::beast::http::status status;
    std::string body;
    bool healthy;
  };
  const std::vector<Case> cases = {
      {"ok", boost::beast::http::status::ok, R"({"ok":true,"version":"x"})", true},
      {"ok false", boost::beast::http::status::ok, R"({"ok":false})", false},
      {"not JSON", boost::beast::http::status::ok, "<html>", false},
      {"too long", boost::beast::http::status::ok,
       absl::StrCat(R"({"ok":true,"pad":")", std::string(5000, 'x'), "\"}"), false},
      {"not 200", boost::beast::http::status::service_unavailable, R"({"ok":true})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same answer is given for whatever path is asked, so this test does not pin the path that
    // Healthy requests.
    ks::testing::LoopbackHttpServer server([&](const ks::testing::HttpRequest& request) {
      ks::testing::HttpResponse response{c.status, request.version()};
      response.body() = c.body;
      response.prepare_payload();
      return response;
    });
    settings::Settings cfg;
    cfg.listen = absl::StrCat("127.0.0.1:", server.port());
    const Context ctx = Context().WithTimeout(absl::Seconds(30));
    if (c.healthy) {
      EXPECT_NO_THROW(Healthy(ctx, cfg));
    } else {
      try {
        Healthy(ctx, cfg);
        // Reached when Healthy returns normally. It records a failure without throwing, so the
        // handler below is not involved.
        ADD_FAILURE() << "healthy";
      } catch (const Unavailable& e) {
        // The status is part of the text even when it is 200, which tells a wrong body apart from
        // a server that reports an error.
        EXPECT_EQ(
            std::string(e.what()),
            absl::StrFormat("%s answers at %s, but not as a healthy %s (HTTP %d)", cfg.listen,
                            cfg.listen, brand::Current().product, static_cast<int>(c.status)));
      }
    }
  }
}

// No answer at all is the same exception type as a wrong answer but a different sentence, so the
// user can tell a stopped program from a foreign one on the port.
TEST(UpgradeHealthyTest, NothingListeningDoesNotAnswer) {
  Installation install;  // its port has no listener
  settings::Settings cfg;
  cfg.listen = install.listen();
  try {
    Healthy(Context().WithTimeout(absl::Seconds(30)), cfg);
    ADD_FAILURE() << "healthy";
  } catch (const Unavailable& e) {
    EXPECT_EQ(std::string(e.what()), "it does not answer at " + install.listen());
  }
}

TEST(UpgradeStartedVersionTest, TheLastStartSinceCounts) {
  // This is 2027-01-15T08:00:00Z, the moment the log lines below are placed around. A start one
  // second earlier belongs to a previous run and must not count.
  const absl::Time since = absl::FromUnixSeconds(1'800'000'000);
  // The message is pasted in unescaped, so a caller has to write JSON escapes itself. That is how
  // one case gets quotes around the word listening inside another message, which a plain text
  // search would take for a start.
  const auto line = [](std::string time, std::string msg, std::string version) {
    return absl::StrCat(R"({"time":")", time, R"(","level":"INFO","msg":")", msg,
                        R"(","version":")", version, "\"}\n");
  };
  struct Case {
    std::string name;
    std::string log;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"two starts: the later wins",
       line("2027-01-15T08:00:00Z", "listening", "3.0.0") +
           line("2027-01-15T08:00:05Z", "listening", "3.0.1"),
       "3.0.1"},
      {"one second before since", line("2027-01-15T07:59:59Z", "listening", "3.0.1"), std::nullopt},
      {"another message naming listening",
       line("2027-01-15T08:00:00Z", "not \\\"listening\\\"", "3.0.1"), std::nullopt},
      {"a damaged line is passed over",
       "{\"msg\":\"listening\",\n" + line("2027-01-15T08:00:01Z", "listening", "3.0.2"), "3.0.2"},
      {"no start", "", std::nullopt},
  };
  ks::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Overwrites the same file, so a case never sees the lines of the one before it.
    WriteText(dir / "kestrane.jsonl", c.log);
    EXPECT_EQ(StartedVersion((dir / "kestrane.jsonl").string(), since), c.expected);
  }
  // A log that does not exist yet means that no start was logged; it is not an error.
  EXPECT_EQ(StartedVersion((dir / "missing.jsonl").string(), since), std::nullopt);
}

TEST(UpgradeOpenInLogDirTest, ALinkedFolderIsRefusedForEveryMode) {
  ks::testing::TempDir dir;
  fs::create_directories(dir / "real");
  WriteText(dir / "real" / "kestrane.jsonl", "{}\n");
  fs::create_directory_symlink(dir / "real", dir / "logs");
  // The second set of flags would empty the file if the link were followed, so the content check
  // after the loop shows that the refusal came before any opening.
  for (const int flags : {O_RDONLY, O_WRONLY | O_CREAT | O_TRUNC, O_WRONLY | O_APPEND}) {
    try {
      OpenInLogDir((dir / "logs" / "kestrane.jsonl").string(), flags);
      ADD_FAILURE() << "opened with flags " << flags;
    } catch (const FailedPrecondition& e) {
      // The message names the folder and not the file, because the folder is what has to be put
      // right.
      EXPECT_EQ(std::string(e.what()),
                absl::StrCat("the log folder ", (dir / "logs").string(),
                             " is not a plain folder (a link?): refusing to write or read in it"));
    }
  }
  EXPECT_EQ(FileText(dir / "real" / "kestrane.jsonl"), "{}\n");
}

TEST(UpgradeOpenInLogDirTest, OnlyCreatingMakesTheFolderAndLinkedFilesAreRefused) {
  ks::testing::TempDir dir;
  // Without O_CREAT a missing folder is a plain I/O failure, and the attempt must not leave a
  // folder behind.
  EXPECT_THROW(OpenInLogDir((dir / "logs" / "a.log").string(), O_WRONLY | O_APPEND), IoError);
  EXPECT_THROW(OpenInLogDir((dir / "logs" / "a.log").string(), O_RDONLY), IoError);
  EXPECT_FALSE(fs::exists(dir / "logs"));
  EXPECT_TRUE(OpenInLogDir((dir / "logs" / "a.log").string(), O_WRONLY | O_CREAT).valid());
  // The new folder is open to its owner alone, as logs can hold details that other users should
  // not read.
  EXPECT_EQ(fs::status(dir / "logs").permissions(), fs::perms::owner_all);
  WriteText(dir / "secret", "kept");
  fs::create_symlink(dir / "secret", dir / "logs" / "b.log");
  // Here the folder is genuine and the last part of the path is the link. Following it with
  // O_TRUNC would wipe a file outside the log folder, which the check below rules out.
  EXPECT_THROW(OpenInLogDir((dir / "logs" / "b.log").string(), O_WRONLY | O_TRUNC), IoError);
  EXPECT_EQ(FileText(dir / "secret"), "kept");
}

// The line is limited to 300 bytes, and the ellipsis comes on top of that. In the third case 299
// letters and a two-byte character make 301, so the cut steps back to 299. A line of spaces counts
// as blank and is passed over.
TEST(UpgradeLastLineTest, TheLastLineWithTextCutOnACharacter) {
  struct Case {
    std::string name;
    std::string content;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"blank lines at the end", "first\nfatal: gone\n\n  \n", "fatal: gone"},
      {"400 bytes", std::string(400, 'a') + "\n", std::string(300, 'a') + "…"},
      // 299 ASCII bytes then "é" (two bytes): a byte cut would split the character.
      {"a character across the limit", std::string(299, 'a') + "éé\n", std::string(299, 'a') + "…"},
      {"nothing printed", "\n\n", ""},
  };
  ks::testing::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Nothing else here makes the logs folder, so this relies on WriteText creating it.
    WriteText(dir / "logs" / "out.log", c.content);
    EXPECT_EQ(LastLine((dir / "logs" / "out.log").string()), c.expected);
  }
  // A missing output file gives the same result as one with nothing in it, so a caller can add the
  // line to an error message without checking first.
  EXPECT_EQ(LastLine((dir / "logs" / "missing.log").string()), "");
}

TEST(UpgradePathsTest, SamePathAndQuoting) {
  ks::testing::TempDir dir;
  fs::create_directories(dir / "Ärger");
  fs::create_symlink(dir / "Ärger", dir / "link");
  WriteText(dir / "Ärger" / "x", "");
  // Neither program file exists, and on a case-sensitive disk the second folder does not either.
  // The paths still count as the same, so letter case is ignored even outside ASCII and the files
  // need not be there.
  EXPECT_TRUE(
      SamePath((dir / "Ärger" / "Kestrane").string(), (dir / "äRGER" / "kestrane").string()));
  // The link is resolved and the "." dropped before the comparison, so two spellings of one file
  // are recognised.
  EXPECT_TRUE(SamePath((dir / "link" / "x").string(), (dir / "Ärger" / "." / "x").string()));
  EXPECT_FALSE(SamePath((dir / "a").string(), (dir / "b").string()));
  EXPECT_EQ(QuotePath("/opt/k/Kestrane"), "/opt/k/Kestrane");
  EXPECT_EQ(QuotePath("/opt/my k/Kestrane"), "\"/opt/my k/Kestrane\"");
  // An apostrophe also brings on the quotes, although the path has no space.
  EXPECT_EQ(QuotePath("/opt/it's"), "\"/opt/it's\"");
  // Zero seconds are written out, unlike absl's own format, which would give "1m".
  EXPECT_EQ(SpanText(absl::Seconds(60)), "1m0s");
  EXPECT_EQ(SpanText(absl::Seconds(180)), "3m0s");
  EXPECT_EQ(SpanText(absl::Milliseconds(2500)), "2.5s");
  EXPECT_EQ(SpanText(absl::Seconds(3661)), "1h1m1s");
}

// A run record as Prepare leaves it, for the steps that read only the options.
struct Record {
  // The options point at this object's own out, so a Record has to stay where it was built. The
  // program path is just a path here; no file is put there.
  explicit Record(const fs::path& program, std::string version = "3.0.0") {
    state.opt.program = program.string();
    state.opt.version = std::move(version);
    state.opt.out = &out;
    state.brand = &brand::Current();
  }
  std::ostringstream out;
  RunState state;
};

TEST(UpgradeVersionLineTest, OnlyTheProductsOwnAnswer) {
  ks::testing::TempDir dir;
  Record record(dir / "Kestrane");
  // Leading spaces, anything after the version and any further lines are ignored, so the program
  // may print more about itself without breaking the upgrade.
  EXPECT_EQ(record.state.ParseVersionLine("  Kestrane 3.0.1\nrelease key: none\n"), "3.0.1");
  EXPECT_EQ(record.state.ParseVersionLine("Kestrane  3.0.1-intl-rc.2 (built today)"),
            "3.0.1-intl-rc.2");
  // The four answers are a wrong letter case, a name without a version, another product, and no
  // output. Each must be refused, because a version read from the wrong program would steer the
  // steps that follow.
  for (const std::string answer : {"kestrane 3.0.1", "Kestrane", "Other 3.0.1", ""}) {
    try {
      record.state.ParseVersionLine(answer);
      ADD_FAILURE() << answer;
    } catch (const InvalidArgument& e) {
      EXPECT_EQ(std::string(e.what()),
                absl::StrCat("the new program is not Kestrane: it says ", Quote(answer)));
    }
  }
}

// A record is the name of a line followed by a version of that same line. Too few or too many
// words, a line that does not fit the version, or a version that is not one all give no value and
// no exception, so a damaged record counts as none.
TEST(UpgradeHighestTest, OnlyAWellFormedRecordOfThisLineCounts) {
  struct Case {
    std::string record;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"intl 3.1.0\n", "3.1.0"},
      {"intl 3.1.0-intl-rc.2\n", "3.1.0-intl-rc.2"},
      {"vllm 3.1.0-vllm.2\n", std::nullopt},  // another line's version naming that line
      {"intl\n", std::nullopt},
      {"intl 3.1.0 extra\n", std::nullopt},
      {"vllm 3.1.0\n", std::nullopt},  // the line is not the version's
      {"intl three\n", std::nullopt},
  };
  ks::testing::TempDir dir;
  Record record(dir / "Kestrane");
  for (const Case& c : cases) {
    // The path comes from the record's state, so each case replaces the file that Highest is about
    // to read.
    WriteText(record.state.HighestPath(), c.record);
    EXPECT_EQ(record.state.Highest(), c.expected) << c.record;
  }
}

TEST(UpgradeHighestTest, RecordedOnlyWhenHigher) {
  ks::testing::TempDir dir;
  Record record(dir / "Kestrane");
  record.state.new_ver = "3.0.5";
  // 3.0.5 is below the recorded 3.1.0, so the file must stay as it is: installing an older version
  // does not lower the mark. 3.2.0 then replaces it.
  WriteText(record.state.HighestPath(), "intl 3.1.0\n");
  record.state.RecordHighest();
  EXPECT_EQ(FileText(record.state.HighestPath()), "intl 3.1.0\n");
  record.state.new_ver = "3.2.0";
  record.state.RecordHighest();
  EXPECT_EQ(FileText(record.state.HighestPath()), "intl 3.2.0\n");
  // Other users may read the record but not change it.
  EXPECT_EQ(fs::status(record.state.HighestPath()).permissions(), fs::perms(0644));
}

TEST(UpgradeProcessTest, VersionAnswerIsReturnedAsPrintedAndEndsAreNoStopError) {
  ks::testing::TempDir dir;
  const fs::path script = dir / "prog";
  // The script answers "version" with two lines and success. With any other argument it prints one
  // line and ends with status 4, so one file covers both outcomes.
  WriteText(script,
            "#!/bin/sh\nif [ \"$1\" = version ]; then printf 'Kestrane 3.0.1\\nkey: none\\n'; "
            "exit 0; fi\necho 'it went wrong'; exit 4\n");
  fs::permissions(script, fs::perms(0755));
  // The answer comes back with its second line and final newline intact; picking out the version
  // is left to ParseVersionLine.
  EXPECT_EQ(RunCollecting(Context(), {script.string(), "version"}), "Kestrane 3.0.1\nkey: none\n");
  try {
    RunCollecting(Context(), {script.string(), "serve"});
    ADD_FAILURE() << "no failure";
  } catch (const IoError& e) {
    // The program's own output is put behind the exit status, as that is usually what explains the
    // failure.
    EXPECT_EQ(std::string(e.what()), script.string() + " version: exit status 4: it went wrong");
  }
  fs::create_directories(dir / "logs");
  std::unique_ptr<Running> started = StartWithOutput(
      {script.string(), "serve"},
      OpenInLogDir((dir / "logs" / "out.log").string(), O_WRONLY | O_CREAT | O_TRUNC));
  // Stop must be called on a program that has already ended, so the test first waits for that.
  // Neither its being gone nor its status 4 may turn into an error.
  ASSERT_TRUE(ks::testing::Eventually([&] { return started->Exited(); }));
  EXPECT_NO_THROW(started->Stop());
  EXPECT_EQ(FileText(dir / "logs" / "out.log"), "it went wrong\n");
}

TEST(UpgradeProcessTest, TheContextEndKillsTheProgram) {
  ks::testing::TempDir dir;
  const fs::path script = dir / "prog";
  // exec replaces the shell with sleep, so the kill hits the process that is running. A separate
  // child would survive it and could keep the output open, leaving the reader waiting.
  WriteText(script, "#!/bin/sh\necho waiting\nexec sleep 600\n");
  fs::permissions(script, fs::perms(0755));
  std::stop_source stop;
  // RunCollecting blocks this thread, so the stop has to come from another one. The 200 ms let the
  // script print its line first. The thread is declared after the stop source and joins when it is
  // destroyed, so the source is still there when it is used.
  std::jthread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stop.request_stop();
  });
  try {
    RunCollecting(Context(stop.get_token()), {script.string(), "version"});
    ADD_FAILURE() << "no failure";
  } catch (const IoError& e) {
    // What was printed before the kill is kept and reported together with the signal.
    EXPECT_EQ(std::string(e.what()), script.string() + " version: signal: killed: waiting");
  }
}

}  // namespace
}  // namespace ks::upgrade::testing

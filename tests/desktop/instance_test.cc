/*
 * Checks the record by which one copy of the program finds another, and the request by which the
 * second gets a sign-in link from the first. WriteInstance leaves port, secret and process id in
 * running.json, RunningInstance reads them back and judges whether that process still counts, and
 * NewLink asks the copy on that port. ServeLink is the answering side. The two sides share the
 * secret and can prove it to each other by a proof over a nonce instead of sending it. The
 * answering side is tested first by direct calls, then over a real loopback server.
 */
#include "desktop/instance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "api/listener.h"
#include "api/router.h"
#include "base/files.h"
#include "support/eventually.h"
#include "support/temp_dir.h"

namespace ks::desktop {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// kLink is built from this, so it has to come first: globals of one source file are initialised in
// the order they are written.
const std::string kCode(64, 'a');
const std::string kLink = "/api/auth/link?code=" + kCode;

// A child process that lives until the test ends it, optionally as another user.
class Child {
 public:
  // Running as another user needs the right to call setuid; without it the child exits at once and
  // the wait below fails the test.
  explicit Child(std::optional<uid_t> as_user = std::nullopt) {
    pid_ = ::fork();
    if (pid_ == 0) {
      // _exit rather than exit, so that the child does not run the exit handlers or flush the
      // buffers it inherited from the test process.
      if (as_user && ::setuid(*as_user) != 0) ::_exit(1);
      ::pause();
      ::_exit(0);
    }
    // fork returns before the child has changed its user. Without this wait a test could look
    // while the process still belongs to the current user.
    if (as_user) {
      EXPECT_TRUE(ks::testing::Eventually([&] {
        struct stat st {};
        return ::stat(("/proc/" + std::to_string(pid_)).c_str(), &st) == 0 && st.st_uid == *as_user;
      }));
    }
  }
  ~Child() {
    // A failed fork leaves -1 here, and kill with -1 would signal every process this user may
    // signal.
    if (pid_ > 0) End();
  }
  // Waiting after the kill matters: a child that was not reaped stays a zombie, and its process id
  // would still seem to exist.
  void End() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

TEST(InstanceRecord, IsWrittenCompactOwnerOnlyAndRemovedOnlyWithItsSecret) {
  ks::testing::TempDir dir;
  Instance mine{.port = 9001, .secret = std::string(64, 'b'), .pid = 42};
  // A file that is already there and readable by others shows that writing replaces the whole text
  // and also narrows the permissions to the owner.
  std::ofstream(dir / "running.json") << "an older, wider file";
  ::chmod((dir / "running.json").c_str(), 0644);
  WriteInstance(mine, dir.path());
  EXPECT_EQ(ReadFile(dir / "running.json"),
            R"({"port":9001,"secret":")" + mine.secret + R"(","pid":42})");
  EXPECT_EQ(fs::status(dir / "running.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // Port and process id stay equal, so the secret alone decides whose record it is.
  Instance newer = mine;
  newer.secret = std::string(64, 'c');
  RemoveInstance(newer, dir.path());
  EXPECT_TRUE(fs::exists(dir / "running.json")) << "another copy's record was deleted";
  RemoveInstance(mine, dir.path());
  EXPECT_FALSE(fs::exists(dir / "running.json"));
  RemoveInstance(mine, dir.path());  // nothing there: no harm
}

TEST(RunningInstance, LeavesWhatItCannotReadAndDeletesStaleRecords) {
  constexpr uid_t kNobody = 65534;
  Child other_user(kNobody);
  Child ended;
  ended.End();
  const std::string self = std::to_string(::getpid());
  // `found` is whether an instance is returned, `kept` whether the file is still there afterwards.
  // A record that cannot be understood, or has no usable port or secret, is ignored but left. A
  // complete record whose process is not a live one of this user is deleted.
  struct Case {
    std::string name;
    std::string text;
    bool found;
    bool kept;
  };
  // Starts with a comma so that it fits between the port and the process id:
  // {"port":9001,"secret":"dd…","pid":42}.
  const std::string secret = R"(,"secret":")" + std::string(64, 'd') + R"(")";
  // Process id 0 needs its own row because kill treats 0 as the caller's process group, so a
  // simple probe would find it alive.
  const Case cases[] = {
      {"not JSON", "{not json", false, true},
      {"no port", R"({"port":0)" + secret + R"(,"pid":)" + self + "}", false, true},
      {"no secret", R"({"port":9001,"secret":"","pid":)" + self + "}", false, true},
      {"ended process",
       R"({"port":9001)" + secret + R"(,"pid":)" + std::to_string(ended.pid()) + "}", false, false},
      {"another user's process",
       R"({"port":9001)" + secret + R"(,"pid":)" + std::to_string(other_user.pid()) + "}", false,
       false},
      {"no process id", R"({"port":9001)" + secret + R"(,"pid":0})", false, false},
      {"this user's live process", R"({"port":9001)" + secret + R"(,"pid":)" + self + "}", true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ks::testing::TempDir dir;
    std::ofstream(dir / "running.json") << c.text;
    std::optional<Instance> found = RunningInstance(dir.path());
    EXPECT_EQ(found.has_value(), c.found);
    if (found) {
      EXPECT_EQ(found->port, 9001);
    }
    EXPECT_EQ(fs::exists(dir / "running.json"), c.kept);
  }
  ks::testing::TempDir empty;
  EXPECT_FALSE(RunningInstance(empty.path()).has_value());
}

TEST(IsSignInLink, TakesExactlySixtyFourLowerCaseHexDigits) {
  // The whole text has to match. 63 and 65 digits sit on either side of the right length, g is the
  // first letter past the hex digits, and a host in front or a parameter behind is refused too.
  const std::pair<std::string, bool> cases[] = {
      {kLink, true},
      {"/api/auth/link?code=" + std::string(63, 'a'), false},
      {"/api/auth/link?code=" + std::string(65, 'a'), false},
      {"/api/auth/link?code=" + std::string(64, 'A'), false},
      {"/api/auth/link?code=" + std::string(63, 'a') + "g", false},
      {"http://evil/api/auth/link?code=" + kCode, false},
      {kLink + "&next=/x", false},
      {"", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(IsSignInLink(text), ok) << text;
}

// The answering side, called directly.
int CallLink(const api::Handler& handler,
             const std::vector<std::pair<std::string, std::string>>& headers,
             std::string* body = nullptr) {
  // The last argument is the HTTP version, 11 for 1.1.
  api::HttpRequest request{api::http::verb::post, "/api/desktop/link", 11};
  for (const auto& [name, value] : headers) request.set(name, value);
  api::Call call(request, {"127.0.0.1"});
  handler(call);
  if (body) *body = call.response.body();
  return call.status();
}

TEST(ServeLink, AdmitsAProofOverALongNonceOrTheSecretItself) {
  const Instance inst{.port = 1, .secret = std::string(64, 'e'), .pid = 1};
  // The link function gives a constant, so the test can work out the expected proof for itself.
  const api::Handler handler = ServeLink(inst, [] { return kLink; });
  // 32 characters is the shortest nonce accepted for a proof; 31 is one too few.
  const std::string long_nonce(32, '1');
  const std::string short_nonce(31, '1');
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> headers;
    int status;
    bool proof;
  };
  // The length of the nonce counts only when a proof is the credential. With the right secret even
  // the short nonce is accepted and gets a proof back; without a nonce there is nothing to prove
  // over, so the answer holds the link alone.
  const Case cases[] = {
      {"nothing", {}, 403, false},
      {"proof over a long nonce",
       {{"X-Desktop-Nonce", long_nonce}, {"X-Desktop-Proof", inst.Proof({kAskLabel, long_nonce})}},
       200,
       true},
      {"proof over a short nonce",
       {{"X-Desktop-Nonce", short_nonce},
        {"X-Desktop-Proof", inst.Proof({kAskLabel, short_nonce})}},
       403,
       false},
      {"a wrong proof",
       {{"X-Desktop-Nonce", long_nonce}, {"X-Desktop-Proof", std::string(64, '0')}},
       403,
       false},
      {"the secret with a short nonce",
       {{"X-Desktop-Nonce", short_nonce}, {"X-Desktop-Secret", inst.secret}},
       200,
       true},
      {"the secret alone", {{"X-Desktop-Secret", inst.secret}}, 200, false},
      {"a wrong secret", {{"X-Desktop-Secret", std::string(64, 'f')}}, 403, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string body;
    EXPECT_EQ(CallLink(handler, c.headers, &body), c.status);
    // Every refusal has the same plain text, whatever the reason. It is not JSON, so parsing it
    // below would throw.
    if (c.status != 200) {
      EXPECT_EQ(body, "forbidden\n");
      continue;
    }
    nlohmann::json answer = nlohmann::json::parse(body);
    EXPECT_EQ(answer["link"], kLink);
    EXPECT_EQ(answer.contains("proof"), c.proof);
    if (c.proof) {
      // Takes the nonce from the first header, so rows that expect a proof must list
      // X-Desktop-Nonce first. The proof covers the link as well, which ties it to this one
      // answer.
      EXPECT_EQ(answer["proof"], inst.Proof({kAnswerLabel, c.headers[0].second, kLink}));
    }
  }
}

// A running copy on a free loopback port, answering with `handler`.
struct Copy {
  // The port is known only once the server is bound, so the constructor fills in the record
  // afterwards from the server's own address.
  explicit Copy(api::Handler handler) : http("127.0.0.1:0", std::move(handler)) {
    http.Start();
    const std::string address = http.LocalAddress();
    inst.port = std::stoi(address.substr(address.rfind(':') + 1));
    inst.secret = std::string(64, '7');
    inst.pid = ::getpid();
  }
  Instance inst;
  api::HttpServer http;
};

TEST(NewLink, GetsTheRunningCopysLink) {
  // Declared before the server, whose handler refers to it, and filled in after it, since the port
  // and secret exist only then. The handler calls ServeLink anew for each request and so sees the
  // filled-in record.
  Instance answering;
  Copy copy([&answering](api::Call& call) { ServeLink(answering, [] { return kLink; })(call); });
  answering = copy.inst;
  EXPECT_EQ(NewLink(copy.inst), kLink);
}

TEST(NewLink, RefusesAnswersThatAreNotTheCopysSignInLink) {
  struct Case {
    std::string name;
    std::string link;    // what the copy's link function gives; "!" throws
    std::string secret;  // the copy's secret, when it differs from the asker's
    std::string error;
  };
  const Case cases[] = {
      {"63 digits", "/api/auth/link?code=" + std::string(63, 'a'), "",
       "the running copy's answer is not a sign-in link"},
      {"65 digits", "/api/auth/link?code=" + std::string(65, 'a'), "",
       "the running copy's answer is not a sign-in link"},
      {"upper-case digits", "/api/auth/link?code=" + std::string(64, 'A'), "",
       "the running copy's answer is not a sign-in link"},
      {"no link", "", "", "running copy gave no link"},
      {"no administrator", "!", "", "running copy answered 500"},
      {"another secret", kLink, std::string(64, '8'), "running copy answered 403"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Instance answering;
    Copy copy([&](api::Call& call) {
      // The real answering code runs here, so in the rows with a malformed link the link is the
      // one thing wrong. An exception from the link function reaches the asker as status 500.
      ServeLink(answering, [&c]() -> std::string {
        if (c.link == "!") throw NotFound("no administrator to sign in as");
        return c.link;
      })(call);
    });
    answering = copy.inst;
    // The asker still uses the secret of sevens while the copy now checks against eights, hence
    // the 403.
    if (!c.secret.empty()) answering.secret = c.secret;
    try {
      NewLink(copy.inst);
      // Reached only if NewLink returns. An exception of another type is not caught below and
      // fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const Unavailable& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

TEST(NewLink, RefusesAnAnswerWithoutTheCopysProof) {
  Copy copy([](api::Call& call) {
    call.response.result(api::http::status::ok);
    call.response.body() = R"({"Link":")" + kLink + R"(","proof":")" + std::string(64, '0') + "\"}";
  });
  try {
    NewLink(copy.inst);
    ADD_FAILURE() << "accepted";
  } catch (const Unavailable& e) {
    EXPECT_EQ(std::string(e.what()), "the answer did not come from the running copy");
  }
}

TEST(NewLink, NamesTheTransportFailureWhenNothingAnswers) {
  int port;
  {
    // Starting and destroying a server gives a port number that was just in use and now has no
    // listener.
    Copy gone([](api::Call&) {});
    port = gone.inst.port;
  }
  Instance inst{.port = port, .secret = std::string(64, '7'), .pid = ::getpid()};
  EXPECT_THROW(NewLink(inst), Unavailable);
}

}  // namespace
}  // namespace ks::desktop

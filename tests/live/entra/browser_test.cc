/*
 * Runs the browser sign-in from end to end against a fake directory, with a thread in place of the
 * person at the browser. SignIn with a marked context calls the opener, which starts a visit that
 * fetches the sign-in page and follows the address found there; Token afterwards works from the
 * sign-in that was kept. The number of opened pages and the requests the directory saw show which
 * way was taken.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <boost/url/parse.hpp>
#include <string>
#include <thread>

#include "base/errors.h"
#include "live/entra/entra_auth.h"
#include "live/entra/fake_entra.h"

namespace ks::live::entra {
namespace {

using ks::testing::FakeEntra;
using ::testing::HasSubstr;

constexpr const char* kSqlResource = "https://database.windows.net/";

// Plays the person at the browser: opens the sign-in page of the fake directory, which names
// where the browser is sent back, and follows that, with `state` replaced when asked.
class TestBrowser {
 public:
  // An empty forged_state leaves the answer of the directory as it is.
  explicit TestBrowser(std::string forged_state = "") : forged_state_(std::move(forged_state)) {}
  // Destroying a thread that is still joinable ends the process, so each visit is joined first.
  ~TestBrowser() {
    for (std::thread& visit : visits_) visit.join();
  }

  // The opener holds a pointer to this object. The browser must outlive the settings and the
  // EntraAuth that carry the opener, which is why the tests declare it before them.
  BrowserOpener Opener() {
    return [this](const std::string& url) {
      ++opened_;
      last_url_ = url;
      // The visit gets its own thread so that the opener returns at once and SignIn can go on to
      // receive the answer. The url is captured by copy, because the reference need not be valid
      // once the opener has returned.
      visits_.emplace_back([this, url] { Visit(url); });
    };
  }
  int opened() const { return opened_; }
  const std::string& last_url() const { return last_url_; }

 private:
  void Visit(const std::string& authorize_url) {
    const llm::HttpClient client(llm::HttpClient::Options{.direct = true});
    std::string back =
        client.Send(Context(), {.method = "GET", .url = authorize_url}, 1 << 16).body;
    // Cuts from "&state=" to the end and puts the forged value there: "?code=c&state=abc" becomes
    // "?code=c&state=forged-state". Parameters behind the state would be lost.
    if (!forged_state_.empty())
      back = back.substr(0, back.find("&state=")) + "&state=" + forged_state_;
    client.Send(Context(), {.method = "GET", .url = back}, 1 << 16);
  }

  const std::string forged_state_;
  std::atomic<int> opened_ = 0;
  // A plain string without a lock: it is read after SignIn has returned, when the opener is done.
  std::string last_url_;
  std::vector<std::thread> visits_;
};

// The interactive mode is accepted only with desktop set; without it NewEntraAuth refuses the
// settings.
EntraSettings BrowserSettings(const FakeEntra& fake, TestBrowser& browser) {
  EntraSettings settings;
  settings.mode = "entra-interactive";
  settings.desktop = true;
  settings.user = "ada@example.org";
  settings.endpoints = fake.endpoints();
  settings.http = FakeEntra::Client();
  settings.open_browser = browser.Opener();
  return settings;
}

std::string Param(const std::string& url, const std::string& name) {
  const auto parsed = boost::urls::parse_uri(url);
  const auto it = parsed->params().find(name);
  return it == parsed->params().end() ? "<absent>" : std::string((*it).value);
}

TEST(BrowserSignIn, CodeWithPkceIsRedeemedAndTheSignInKept) {
  FakeEntra fake;
  TestBrowser browser;
  std::unique_ptr<EntraAuth> auth = NewEntraAuth(BrowserSettings(fake, browser));
  auth->SignIn(WithSignIn(Context()));
  ASSERT_EQ(browser.opened(), 1);
  const std::string url = browser.last_url();
  EXPECT_THAT(url, ::testing::StartsWith(fake.endpoints().authority +
                                         "/organizations/oauth2/v2.0/authorize?"));
  EXPECT_EQ(Param(url, "client_id"), kPublicClientId);
  EXPECT_EQ(Param(url, "code_challenge_method"), "S256");
  EXPECT_EQ(Param(url, "login_hint"), "ada@example.org");
  EXPECT_THAT(Param(url, "redirect_uri"), ::testing::StartsWith("http://localhost:"));
  // The state ties the browser's answer to this sign-in, so it has to be long enough not to be
  // guessed.
  EXPECT_GE(Param(url, "state").size(), 16u);

  // The kept sign-in answers the login and a second test without a browser.
  EXPECT_FALSE(auth->Token(Context(), kSqlResource, "").empty());
  auth->SignIn(WithSignIn(Context()));
  EXPECT_EQ(browser.opened(), 1);
}

TEST(BrowserSignIn, AnExpiredTokenIsRenewedFromTheKeptSignInUntilItIsRevoked) {
  FakeEntra fake;
  fake.SetExpiresIn(60);  // inside the renewal margin: never served from the kept tokens
  TestBrowser browser;
  std::unique_ptr<EntraAuth> auth = NewEntraAuth(BrowserSettings(fake, browser));
  auth->SignIn(WithSignIn(Context()));
  EXPECT_FALSE(auth->Token(Context(), kSqlResource, "").empty());
  // The last request must be a refresh: a second authorization code would have needed the browser
  // again.
  EXPECT_EQ(fake.seen().back().fields.at("grant_type"), "refresh_token");
  EXPECT_EQ(browser.opened(), 1);

  fake.RefuseWith("invalid_grant", "AADSTS700082: The refresh token has expired");
  // Once the directory refuses the refresh, the caller is told to sign in again. No page is opened
  // here, because this context does not carry the sign-in mark.
  EXPECT_THROW(auth->Token(Context(), kSqlResource, ""), SignInNeeded);
}

// The forged answer comes from a real visit and differs in the state alone, so it is the state
// check that has to stop it, before the code is sent to the token endpoint.
TEST(BrowserSignIn, AnAnswerWithAnotherStateIsRefused) {
  FakeEntra fake;
  TestBrowser browser("forged-state");
  std::unique_ptr<EntraAuth> auth = NewEntraAuth(BrowserSettings(fake, browser));
  try {
    auth->SignIn(WithSignIn(Context()));
    FAIL() << "a forged state was accepted";
  } catch (const std::exception& e) {
    EXPECT_THAT(std::string(e.what()),
                HasSubstr("browser sign-in with Microsoft did not complete: the browser's answer "
                          "did not belong to this sign-in"));
  }
  // No code was redeemed, so nothing is kept.
  for (const auto& seen : fake.seen()) EXPECT_THAT(seen.path, Not(HasSubstr("/token")));
  EXPECT_THROW(auth->Token(Context(), kSqlResource, ""), SignInNeeded);
}

TEST(BrowserSignIn, OutsideTheConnectionTestNoBrowserOpens) {
  FakeEntra fake;
  TestBrowser browser;
  std::unique_ptr<EntraAuth> auth = NewEntraAuth(BrowserSettings(fake, browser));
  auth->SignIn(Context());  // not marked: a query, not the connection test
  EXPECT_EQ(browser.opened(), 0);
  try {
    auth->Token(Context(), kSqlResource, "");
    FAIL() << "a token without a sign-in";
  } catch (const SignInNeeded& e) {
    EXPECT_EQ(std::string(e.what()), kSignInNeededText);
  }
  // Both calls end locally: SignIn returns quietly without the mark, and Token fails before any
  // request goes to the directory.
  EXPECT_TRUE(fake.seen().empty());
}

TEST(BrowserSignIn, ABrowserThatCannotStartEndsTheSignIn) {
  FakeEntra fake;
  TestBrowser browser;
  EntraSettings settings = BrowserSettings(fake, browser);
  // Replaces the opener with one that throws. Its message must come through behind the general
  // sign-in text, so the user learns why no page appeared.
  settings.open_browser = [](const std::string&) { throw IoError("xdg-open: not found"); };
  EXPECT_THAT([&] { NewEntraAuth(settings)->SignIn(WithSignIn(Context())); },
              ::testing::ThrowsMessage<std::exception>(HasSubstr(
                  "browser sign-in with Microsoft did not complete: xdg-open: not found")));
}

}  // namespace
}  // namespace ks::live::entra

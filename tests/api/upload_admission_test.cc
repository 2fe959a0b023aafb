// Uploads over real sockets: the sender of a large body is admitted (signed in, allowed, holding
// their upload slot) before the server reads a byte of the body. Refusals arrive while the
// client still has most of its body to send, a person's second upload waits unread while their
// first holds the slot, and the slot comes back however an upload ends.
#include <absl/strings/match.h>
#include <absl/strings/numbers.h>
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "api/api_fixture.h"
#include "api/listener.h"
#include "api/sources_fixture.h"
#include "api/uploads.h"
#include "base/strings.h"
#include "imports/manager.h"
#include "store/users.h"

namespace ks::api {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using namespace std::chrono_literals;
using source_testing::Form;
using source_testing::kBoundary;
using source_testing::kCsv;
using source_testing::Part;

// A reply as read off the socket.
struct Wire {
  std::string interim;  // a "100 Continue" status line, when one came first
  int status = 0;       // 0: no complete reply in time
  std::string body;
  bool closed = false;  // the server closed the connection after the reply
};

constexpr size_t kStandardBody = 64 << 10;

class UploadAdmissionTest : public source_testing::SourcesApiTest {
 protected:
  UploadAdmissionTest() {
    // The same server, logging where the test can read it.
    server_ = std::make_unique<Server>(ServerOptions{
        .app = server_->app(), .log = slog::Logger(std::make_shared<testing::CaptureLog>(log_))});
    handler_ = server_->BuildHandler();
    ListenerLimits limits;
    // Short enough that a wait for the slot outlasts it: the wait is no slow head.
    limits.header = absl::Milliseconds(500);
    limits.body_bytes = kStandardBody;
    limits.body_bytes_for = [this](std::string_view method, std::string_view target) {
      return UploadBodyLimit(method, target, app_->MaxUpload(), kStandardBody);
    };
    limits.admit = server_->BuildAdmission();
    limits.admit_first = [this](std::string_view method, std::string_view target) {
      return server_->AdmitsFirst(method, target);
    };
    limits.threads = 2;
    http_ = std::make_unique<HttpServer>("127.0.0.1:0", handler_, limits);
    http_->Start();
    std::string address = http_->LocalAddress();
    port_ = static_cast<uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
  }
  ~UploadAdmissionTest() override { http_->Shutdown(absl::Seconds(5)); }

  tcp::socket Connect() {
    tcp::socket socket(io_);
    socket.connect({asio::ip::make_address("127.0.0.1"), port_});
    return socket;
  }

  static std::string Head(std::string_view target, const std::string& token, size_t length,
                          std::vector<std::string> extra = {"X-KS: 1"}) {
    std::string head = StrCat("POST ", target, " HTTP/1.1\r\nHost: 127.0.0.1:8930\r\n",
                              "Content-Type: multipart/form-data; boundary=", kBoundary, "\r\n",
                              "Content-Length: ", length, "\r\n");
    if (!token.empty()) StrAppend(&head, "Cookie: ks3_session=", token, "\r\n");
    for (const std::string& line : extra) StrAppend(&head, line, "\r\n");
    return head + "\r\n";
  }

  // Reads one reply (after a "100 Continue" when `interim`), or what came within `wait`.
  static Wire Read(tcp::socket& socket, std::chrono::milliseconds wait = 10s,
                   bool interim = false) {
    Wire wire;
    std::string in;
    auto until = std::chrono::steady_clock::now() + wait;
    socket.non_blocking(true);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < until) {
      size_t end = in.find("\r\n\r\n");
      if (interim && wire.interim.empty() && end != std::string::npos) {
        wire.interim = in.substr(0, in.find("\r\n"));
        return wire;
      }
      if (end != std::string::npos) {
        size_t at = in.find("Content-Length: ");
        size_t length = 0;
        if (at != std::string::npos && at < end &&
            absl::SimpleAtoi(in.substr(at + 16, in.find("\r\n", at) - at - 16), &length) &&
            in.size() >= end + 4 + length) {
          absl::SimpleAtoi(in.substr(9, 3), &wire.status);
          wire.body = in.substr(end + 4, length);
          wire.closed = absl::StrContains(in.substr(0, end), "Connection: close");
          return wire;
        }
      }
      boost::system::error_code ec;
      size_t n = socket.read_some(asio::buffer(buffer), ec);
      if (ec == asio::error::would_block) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      if (ec) break;
      in.append(buffer, n);
    }
    return wire;
  }

  static void SendAll(tcp::socket& socket, std::string_view data) {
    socket.non_blocking(false);
    asio::write(socket, asio::buffer(data.data(), data.size()));
  }

  // Sends what the server takes until nothing more goes for a moment; the bytes sent.
  static size_t SendUntilStalled(tcp::socket& socket, std::string_view data) {
    socket.non_blocking(true);
    size_t sent = 0;
    auto last_progress = std::chrono::steady_clock::now();
    while (sent < data.size() && std::chrono::steady_clock::now() - last_progress < 500ms) {
      boost::system::error_code ec;
      size_t n = socket.write_some(asio::buffer(data.substr(sent)), ec);
      if (ec == asio::error::would_block) {
        std::this_thread::sleep_for(5ms);
        continue;
      }
      if (ec) break;
      sent += n;
      last_progress = std::chrono::steady_clock::now();
    }
    return sent;
  }

  static std::string Code(const Wire& wire) {
    auto json = nlohmann::json::parse(wire.body, nullptr, false);
    return json.is_object() && json.contains("error") ? json["error"].value("code", "") : "";
  }

  // A whole upload of a small CSV file to `target`, with its reply.
  Wire Upload(const std::string& token, std::string_view target = "/api/files/preview") {
    std::string body = Form({{"file", kCsv, "sales.csv"}});
    tcp::socket socket = Connect();
    SendAll(socket, Head(target, token, body.size()) + body);
    return Read(socket);
  }

  // The person's upload slot, as a running upload of theirs holds it.
  imports::GateSlot HoldUploadSlot(const std::string& username) {
    int64_t id = store::UserByName(app_->store(), username).id;
    return imports::ManagerOf(*app_).Gate(Context().WithTimeout(absl::Seconds(5)), "upload", id);
  }

  bool Logged(std::string_view text) {
    std::lock_guard lock(log_->mu);
    for (const std::string& line : log_->lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::string Dump() {
    std::lock_guard lock(log_->mu);
    std::string out;
    for (const std::string& line : log_->lines) out += line + "\n";
    return out;
  }
  std::shared_ptr<testing::CaptureLog::Lines> log_ = std::make_shared<testing::CaptureLog::Lines>();
  asio::io_context io_;
  std::unique_ptr<HttpServer> http_;
  uint16_t port_ = 0;
};

const std::vector<std::string> kUploadRoutes = {
    "/api/files", "/api/files/preview", "/api/files/sessions", "/api/files/sessions/abc/files",
    "/api/files/sources/1/replace"};

TEST_F(UploadAdmissionTest, RefusalsArriveBeforeTheBodyIsRead) {
  struct Case {
    std::string target;
    std::string token;
    bool x_ks = true;
    int status;
    std::string code;
  };
  std::vector<Case> cases;
  for (const std::string& target : kUploadRoutes) {
    cases.push_back({target, "", true, 401, "KS3-1001"});
    cases.push_back({target, "not-a-session", true, 401, "KS3-1001"});
    cases.push_back({target, user_, true, 403, "KS3-1003"});
  }
  cases.push_back({"/api/files/sessions", power_, false, 400, "KS3-5002"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target + " " + c.code);
    tcp::socket socket = Connect();
    // A body of the upload limit of which only the first kilobyte is sent: the reply must not
    // wait for the rest.
    SendAll(socket,
            Head(c.target, c.token, static_cast<size_t>(app_->MaxUpload()),
                 c.x_ks ? std::vector<std::string>{"X-KS: 1"} : std::vector<std::string>{}) +
                std::string(1024, 'x'));
    Wire wire = Read(socket, 5s);
    EXPECT_EQ(wire.status, c.status) << wire.body;
    EXPECT_EQ(Code(wire), c.code);
    EXPECT_TRUE(wire.closed);
  }
  // Refused at admission, logged as the handler path logs a refusal.
  EXPECT_TRUE(Logged("path=/api/files/preview status=401"));
}

TEST_F(UploadAdmissionTest, SmallBodiesOnSignedInRoutesAreRefusedBeforeTheyAreRead) {
  struct Case {
    std::string method;
    std::string target;
    std::string token;
    int status;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"POST", "/api/ask", "", 401, "KS3-1001"},
      {"POST", "/api/ask", "not-a-session", 401, "KS3-1001"},
      {"PUT", "/api/conversations/7", "", 401, "KS3-1001"},
      {"POST", "/api/boards", user_, 403, "KS3-1003"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.target + " " + c.code);
    tcp::socket socket = Connect();
    // A body just within the standard limit, of which only the first kilobyte is sent.
    std::string head = Head(c.target, c.token, kStandardBody - 1);
    head.replace(0, 4, c.method);
    SendAll(socket, head + std::string(1024, 'x'));
    Wire wire = Read(socket, 5s);
    EXPECT_EQ(wire.status, c.status) << wire.body;
    EXPECT_EQ(Code(wire), c.code);
    EXPECT_TRUE(wire.closed);
  }
}

TEST_F(UploadAdmissionTest, SignedInBodiesAreReadOnceAdmitted) {
  const std::string body = R"({"title":"Sales"})";
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"X-KS: 1"},
        std::vector<std::string>{"X-KS: 1", "Expect: 100-continue"}}) {
    tcp::socket socket = Connect();
    std::string head = Head("/api/conversations/7", power_, body.size(), extra);
    head.replace(0, 4, "PUT");
    SendAll(socket, head);
    if (extra.size() > 1) {
      EXPECT_EQ(Read(socket, 5s, /*interim=*/true).interim, "HTTP/1.1 100 Continue");
    }
    SendAll(socket, body);
    Wire wire = Read(socket, 5s);
    // The handler answered (no such conversation), not the sign-in check.
    EXPECT_NE(wire.status, 0);
    EXPECT_NE(Code(wire), "KS3-1001") << wire.body;
    EXPECT_FALSE(wire.closed);
  }
}

TEST_F(UploadAdmissionTest, ContinueIsSentOnlyToAnAdmittedSender) {
  std::string body = Form({{"file", kCsv, "sales.csv"}});
  std::vector<std::string> expect = {"X-KS: 1", "Expect: 100-continue"};

  tcp::socket refused = Connect();
  SendAll(refused, Head("/api/files/preview", "", body.size(), expect));
  Wire wire = Read(refused, 5s, /*interim=*/true);
  EXPECT_TRUE(absl::StartsWith(wire.interim, "HTTP/1.1 401")) << wire.interim;

  tcp::socket admitted = Connect();
  SendAll(admitted, Head("/api/files/preview", power_, body.size(), expect));
  wire = Read(admitted, 5s, /*interim=*/true);
  EXPECT_EQ(wire.interim, "HTTP/1.1 100 Continue");
  SendAll(admitted, body);
  wire = Read(admitted);
  EXPECT_EQ(wire.status, 200) << wire.body;
}

TEST_F(UploadAdmissionTest, AdmittedUploadsWorkAsBefore) {
  struct Case {
    std::string target;
    std::string key;  // of the reply
  };
  for (const Case& c : std::vector<Case>{{"/api/files/preview", "preview"},
                                         {"/api/files", "source"},
                                         {"/api/files/sessions", "session"}}) {
    Wire wire = Upload(power_, c.target);
    EXPECT_EQ(wire.status, 200) << c.target << ": " << wire.body;
    EXPECT_TRUE(nlohmann::json::parse(wire.body, nullptr, false).contains(c.key)) << c.target;
    EXPECT_FALSE(wire.closed) << c.target;
  }
  // The request keeps one id from admission to reply: one log line for it.
  EXPECT_TRUE(Logged("path=/api/files/preview status=200"));
}

TEST_F(UploadAdmissionTest, ASecondUploadWaitsUnreadForTheSlot) {
  std::optional<imports::GateSlot> first = HoldUploadSlot("pat");
  // A body far larger than what the sockets buffer between the two ends.
  std::string file = "n\n";
  while (file.size() < (48 << 20)) file += "1234567\n";
  std::string body = Form({{"file", file, "big.csv"}});
  tcp::socket second = Connect();
  SendAll(second, Head("/api/files/preview", power_, body.size()));
  size_t sent = SendUntilStalled(second, body);
  EXPECT_LT(sent, body.size() / 2) << "the server read the body while the slot was taken";
  EXPECT_EQ(Read(second, 300ms).status, 0);
  // Another person's upload goes ahead meanwhile.
  EXPECT_EQ(Upload(admin_).status, 200);

  first.reset();
  SendAll(second, std::string_view(body).substr(sent));
  // Reading and profiling 48 MB takes a while in a sanitizer build: the bound only guards
  // against a reply that never comes.
  Wire wire = Read(second, 300s);
  EXPECT_EQ(wire.status, 200) << wire.body << Dump();
}

TEST_F(UploadAdmissionTest, TheSlotComesBackHoweverAnUploadEnds) {
  struct Case {
    std::string name;
    std::function<void()> upload;
  };
  std::vector<Case> cases = {
      {"the handler refuses the body",
       [&] {
         std::string body = Form({{"name", "no file"}});
         tcp::socket socket = Connect();
         SendAll(socket, Head("/api/files", power_, body.size()) + body);
         Wire wire = Read(socket);
         EXPECT_EQ(Code(wire), "KS3-5002") << wire.body;
       }},
      {"the client leaves in the middle of the body",
       [&] {
         tcp::socket socket = Connect();
         SendAll(socket,
                 Head("/api/files/sessions", power_, 8 << 20) + std::string(256 << 10, 'x'));
         std::this_thread::sleep_for(300ms);
       }},
      {"the client leaves while waiting for the slot",
       [&] {
         imports::GateSlot first = HoldUploadSlot("pat");
         {
           tcp::socket socket = Connect();
           SendAll(socket, Head("/api/files/preview", power_, 8 << 20));
           std::this_thread::sleep_for(200ms);
         }
         // The wait ends with the connection, while the slot is still taken.
         auto until = std::chrono::steady_clock::now() + 5s;
         while (!Logged("path=/api/files/preview status=400") &&
                std::chrono::steady_clock::now() < until) {
           std::this_thread::sleep_for(20ms);
         }
         EXPECT_TRUE(Logged("path=/api/files/preview status=400")) << Dump();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.upload();
    Wire next = Upload(power_);
    EXPECT_EQ(next.status, 200) << next.body;
  }
}

}  // namespace
}  // namespace ks::api

/*
 * Plays a scripted SQL Server on loopback. The acceptor thread gives each connection a session
 * thread, where Serve reads whole messages and acts on their type: pre-login, login, batch or
 * attention. Replies are built as token bytes in a string by the Put helpers, and Send cuts them
 * into packets. The script and the records are shared between the test and the sessions under one
 * mutex. Shutdown ends the acceptor first, then wakes and joins the sessions, and closes the
 * sockets last.
 */
#include "support/tds_responder/tds_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <regex>
#include <stdexcept>
#include <thread>
#include <utility>

#include "support/tds_responder/tds_channel.h"

namespace ks::testing {
namespace {

constexpr uint8_t kBatch = 0x01, kReply = 0x04, kAttention = 0x06, kLogin = 0x10, kPreLogin = 0x12;
// The pre-login's encryption choices.
constexpr uint8_t kEncryptOff = 0x00, kEncryptOn = 0x01, kEncryptNotSupported = 0x02;
constexpr uint16_t kDoneMore = 0x0001, kDoneError = 0x0002, kDoneCount = 0x0010,
                   kDoneAttention = 0x0020;
constexpr size_t kHeader = 8;
// A packet header's status bits.
constexpr uint8_t kEndOfMessage = 0x01, kIgnoreMessage = 0x02;

using Buffer = std::string;

// Token data is little-endian, so 0x1234 is written as 34 12. The length in a packet header is
// big-endian and is written by hand in Send.
void Put16(Buffer& b, uint16_t v) { b += char(v & 0xFF), b += char(v >> 8); }
void Put32(Buffer& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xFF);
}
void Put64(Buffer& b, uint64_t v) {
  for (int i = 0; i < 8; ++i) b += char((v >> (8 * i)) & 0xFF);
}
uint16_t Get16(const Buffer& b, size_t at) {
  // at() throws std::out_of_range on a short message; the session thread catches that and stops
  // serving the connection.
  return uint8_t(b.at(at)) | uint16_t(uint8_t(b.at(at + 1)) << 8);
}
uint32_t Get32(const Buffer& b, size_t at) {
  return Get16(b, at) | uint32_t(Get16(b, at + 2)) << 16;
}

// UTF-8 (plane 0) to UTF-16LE and back: enough for the texts tests send.
Buffer Ucs2(std::string_view text) {
  Buffer out;
  for (size_t i = 0; i < text.size();) {
    uint32_t c = uint8_t(text[i]);
    // The lead byte tells the length of the sequence. For C3 A9, n is 2 and c becomes (0x03 << 6)
    // | 0x29 = 0xE9, written as E9 00.
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : 3;
    if (n == 2) c = ((c & 0x1F) << 6) | (uint8_t(text[i + 1]) & 0x3F);
    if (n == 3) {
      c = ((c & 0x0F) << 12) | ((uint8_t(text[i + 1]) & 0x3F) << 6) | (uint8_t(text[i + 2]) & 0x3F);
    }
    Put16(out, uint16_t(c));
    i += n;
  }
  return out;
}
// Here at is a byte offset while chars counts 16-bit units, so 2 * chars bytes are read. The unit
// 0x20AC takes the last branch and gives E2 82 AC.
std::string Utf8(const Buffer& b, size_t at, size_t chars) {
  std::string out;
  for (size_t i = 0; i < chars; ++i) {
    const uint16_t c = Get16(b, at + 2 * i);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6)), out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12)), out += char(0x80 | ((c >> 6) & 0x3F)),
          out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}
void PutBVarchar(Buffer& b, std::string_view text) {
  const Buffer wide = Ucs2(text);
  // The length byte counts characters, not bytes: "4096" is written as 4 followed by eight bytes.
  b += char(wide.size() / 2);
  b += wide;
}

// Ends a result. The status bits can be combined: kDoneCount says that rows holds a count, and
// kDoneMore that another result follows in the same reply.
void PutDone(Buffer& b, uint16_t status, uint64_t rows = 0) {
  b += char(0xFD);
  Put16(b, status);
  Put16(b, 0xC1);
  Put64(b, rows);
}

void PutError(Buffer& b, int number, std::string_view text) {
  // Built apart because its byte length goes before it; that length leaves out the token byte and
  // the length field itself.
  Buffer body;
  Put32(body, uint32_t(number));
  body += char(1);   // state
  body += char(14);  // class: an error the user can correct
  const Buffer wide = Ucs2(text);
  // In characters, while the length of the whole token is in bytes.
  Put16(body, uint16_t(wide.size() / 2));
  body += wide;
  PutBVarchar(body, "responder");
  PutBVarchar(body, "");
  Put32(body, 1);
  b += char(0xAA);
  Put16(b, uint16_t(body.size()));
  b += body;
}

void PutColumns(Buffer& b, const std::vector<TdsColumn>& columns) {
  b += char(0x81);
  Put16(b, uint16_t(columns.size()));
  for (const TdsColumn& column : columns) {
    Put32(b, 0);       // user type
    Put16(b, 0x0009);  // nullable, updatable unknown
    // These are the nullable forms of the types, in which a row puts a length before each value.
    // PutRow depends on that to mark nulls.
    switch (column.type) {
      case TdsType::kBigInt:
        b += char(0x26), b += char(8);
        break;
      case TdsType::kFloat:
        b += char(0x6D), b += char(8);
        break;
      case TdsType::kText:
        b += char(0xE7);
        // The maximum in bytes, which is 4000 UTF-16 units.
        Put16(b, 8000);
        b += std::string("\x09\x04\xD0\x00\x34", 5);  // Latin1_General_CI_AS
        break;
    }
    PutBVarchar(b, column.name);
  }
}

// A row carries no types or names, so its values must follow the columns given to PutColumns, in
// the same order. A row shorter than the columns throws from at(), and a value of another kind
// than its column throws from std::get.
void PutRow(Buffer& b, const std::vector<TdsColumn>& columns, const std::vector<TdsValue>& row) {
  b += char(0xD1);
  for (size_t i = 0; i < columns.size(); ++i) {
    const TdsValue& value = row.at(i);
    const bool null = std::holds_alternative<std::monostate>(value);
    switch (columns[i].type) {
      case TdsType::kBigInt:
        // Length 0 means null here, as a real value takes eight bytes.
        b += char(null ? 0 : 8);
        if (!null) Put64(b, uint64_t(std::get<int64_t>(value)));
        break;
      case TdsType::kFloat: {
        b += char(null ? 0 : 8);
        if (!null) {
          uint64_t bits;
          const double d = std::get<double>(value);
          // Copies the bit pattern of the double; a cast would convert its value to an integer.
          std::memcpy(&bits, &d, sizeof bits);
          Put64(b, bits);
        }
        break;
      }
      case TdsType::kText:
        if (null) {
          // Length 0 is an empty string, so null needs a marker of its own.
          Put16(b, 0xFFFF);
        } else {
          const Buffer wide = Ucs2(std::get<std::string>(value));
          // In bytes, unlike the count in PutBVarchar: "abc" gives 6.
          Put16(b, uint16_t(wide.size()));
          b += wide;
        }
        break;
    }
  }
}

}  // namespace

struct TdsResponder::Impl {
  TdsResponder& owner;
  const std::string password;
  int listener = -1;
  mutable std::mutex mu;
  std::vector<std::pair<std::string, TdsAnswer>> answers;  // guarded by mu
  std::vector<std::string> plans;                          // guarded by mu
  std::vector<TdsLogin> logins;                            // guarded by mu
  std::vector<std::string> batches;                        // guarded by mu
  std::vector<int> sockets;                                // guarded by mu
  std::vector<std::jthread> sessions;                      // guarded by mu
  std::jthread acceptor;
  SSL_CTX* tls = nullptr;  // null: encryption not supported

  Impl(TdsResponder& o, std::string pw) : owner(o), password(std::move(pw)) {}
  // The responder's destructor has joined the sessions by now, so no handshake still needs the
  // context. Freeing null does nothing.
  ~Impl() { SSL_CTX_free(tls); }

  void LoadTls(const TdsTls& files) {
    tls = SSL_CTX_new(TLS_server_method());
    // As a SQL Server's TDS 7 pre-login: TLS 1.3 is only for TDS 8, whose handshake comes first.
    SSL_CTX_set_max_proto_version(tls, TLS1_2_VERSION);
    // Session tickets would follow the handshake outside the pre-login packets.
    SSL_CTX_set_num_tickets(tls, 0);
    // This option turns tickets off for TLS 1.2; the ticket count above applies to TLS 1.3.
    SSL_CTX_set_options(tls, SSL_OP_NO_TICKET);
    if (SSL_CTX_use_certificate_chain_file(tls, files.cert_file.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(tls, files.key_file.c_str(), SSL_FILETYPE_PEM) != 1) {
      throw std::runtime_error("the TDS responder could not load its certificate");
    }
  }

  struct Message {
    uint8_t type;
    bool ignored;  // the client broke it off (a request cancelled before it was all sent)
    Buffer payload;
  };

  // One whole message, its packets joined; nothing when the peer is gone.
  static std::optional<Message> ReadMessage(TdsChannel& channel) {
    Buffer payload;
    for (;;) {
      char header[kHeader];
      if (!channel.ReadFull(header, kHeader)) return std::nullopt;
      const size_t length = (uint8_t(header[2]) << 8) | uint8_t(header[3]);
      // The length includes the header, so a smaller one would wrap around in the subtraction
      // below. Exactly 8 is a packet without payload, for which ReadFull succeeds at once.
      if (length < kHeader) return std::nullopt;
      Buffer part(length - kHeader, '\0');
      if (!channel.ReadFull(part.data(), part.size())) return std::nullopt;
      payload += part;
      if (header[1] & kEndOfMessage) {
        // The type and the ignore bit are taken from the last packet's header, since a client that
        // breaks off a message says so there.
        return Message{uint8_t(header[0]), (header[1] & kIgnoreMessage) != 0, payload};
      }
    }
  }
  static void Send(TdsChannel& channel, const Buffer& payload) {
    constexpr size_t kPacket = 4096 - kHeader;
    uint8_t id = 1;
    // The test for at == 0 sends one packet even for an empty payload. With 5000 bytes the
    // payloads are 4088 and 912, numbered 1 and 2.
    for (size_t at = 0; at < payload.size() || at == 0; at += kPacket) {
      const size_t n = std::min(kPacket, payload.size() - at);
      const bool last = at + n >= payload.size();
      Buffer packet;
      packet += char(kReply), packet += char(last ? 1 : 0);
      packet += char((n + kHeader) >> 8), packet += char((n + kHeader) & 0xFF);
      packet += std::string("\0\0", 2), packet += char(id++), packet += char(0);
      packet += payload.substr(at, n);
      channel.Write(packet);
      if (last) break;
    }
  }

  // The client's encryption choice from its pre-login options.
  static uint8_t ClientEncryption(const Buffer& m) {
    // An option is five bytes: a token, then a big-endian offset from the start of the payload and
    // a big-endian length. 0xFF ends the list. Without a usable encryption option the client
    // counts as unable to encrypt.
    for (size_t at = 0; at + 5 <= m.size() && uint8_t(m[at]) != 0xFF; at += 5) {
      const size_t offset = (uint8_t(m[at + 1]) << 8) | uint8_t(m[at + 2]);
      if (uint8_t(m[at]) == 0x01 && offset < m.size()) return uint8_t(m[offset]);
    }
    return kEncryptNotSupported;
  }

  static Buffer PreLoginReply(uint8_t encryption) {
    const Buffer version("\x0F\x00\x07\xD0\x00\x00", 6);
    Buffer b;
    // Three five-byte options and the end mark take 16 bytes, so the version starts at 16, the
    // encryption byte is at 22 and the last value at 23. Adding an option moves them all.
    const uint16_t data = 5 * 3 + 1;
    b += char(0x00), b += char(0), b += char(data), b += char(0), b += char(6);
    b += char(0x01), b += char(0), b += char(data + 6), b += char(0), b += char(1);
    b += char(0x04), b += char(0), b += char(data + 7), b += char(0), b += char(1);
    b += char(0xFF);
    b += version;
    b += char(encryption);
    b += char(0x00);  // no MARS
    return b;
  }

  TdsLogin ReadLogin(const Buffer& m) {
    // A login field is a pair of 16-bit numbers at a fixed place: the byte offset of its text and
    // its length in characters.
    auto text = [&](size_t field) { return Utf8(m, Get16(m, field), Get16(m, field + 2)); };
    TdsLogin login{.user = text(40), .database = text(68), .app = text(48)};
    const size_t at = Get16(m, 44), chars = Get16(m, 46);
    Buffer pw = m.substr(at, 2 * chars);
    for (char& c : pw) {
      // Undoes the login's password encoding, which swaps the halves of a byte and then XORs it
      // with 0xA5. The letter a, 0x61, travels as 0xB3; the XOR gives 0x16 and the swap 0x61
      // again.
      uint8_t b = uint8_t(c) ^ 0xA5;
      c = char(((b & 0x0F) << 4) | (b >> 4));
    }
    login.password = Utf8(pw, 0, chars);
    login.read_only_intent = (uint8_t(m.at(26)) & 0x20) != 0;
    return login;
  }

  Buffer LoginReply(const TdsLogin& login) {
    Buffer b;
    // Only the password decides; the user and the database are recorded but not checked. After a
    // refusal Serve goes on reading, so the client may try again on the same connection.
    if (login.password != password) {
      PutError(b, 18456, "Login failed for user '" + login.user + "'.");
      PutDone(b, kDoneError);
      return b;
    }
    Buffer ack;
    ack += char(1);
    ack += std::string("\x74\x00\x00\x04", 4);
    PutBVarchar(ack, "Microsoft SQL Server");
    ack += std::string("\x10\x00\x00\x00", 4);
    b += char(0xAD);
    Put16(b, uint16_t(ack.size()));
    b += ack;
    Buffer env;
    env += char(4);
    // The new and the old packet size, which must agree with the 4096 bytes, header included, that
    // Send writes at most.
    PutBVarchar(env, "4096");
    PutBVarchar(env, "4096");
    b += char(0xE3);
    Put16(b, uint16_t(env.size()));
    b += env;
    PutDone(b, 0);
    return b;
  }

  // The reply to one batch, or nothing for a batch that runs until cancelled.
  std::optional<Buffer> BatchReply(const std::string& sql, bool& showplan) {
    std::lock_guard<std::mutex> lock(mu);
    // Recorded before matching, so batches that match no answer or never finish are listed too.
    batches.push_back(sql);
    Buffer b;
    if (sql.find("SET SHOWPLAN_XML ON") != std::string::npos) showplan = true;
    if (sql.find("SET SHOWPLAN_XML OFF") != std::string::npos) showplan = false;
    // While showplan is on, a batch returns the scripted plans instead of its answer. Batches that
    // start with SET SHOWPLAN_XML are let through, so the switch itself gets an ordinary reply.
    if (showplan && sql.rfind("SET SHOWPLAN_XML", 0) != 0) {
      const std::vector<TdsColumn> column = {
          {"Microsoft SQL Server 2005 XML Showplan", TdsType::kText}};
      for (const std::string& plan : plans) {
        PutColumns(b, column);
        PutRow(b, column, {plan});
        // One result per plan, each announcing more; the DONE after the loop ends the reply, and
        // stands alone when there are no plans.
        PutDone(b, kDoneCount | kDoneMore, 1);
      }
      PutDone(b, 0);
      return b;
    }
    for (const auto& [fragment, answer] : answers) {
      // The first fragment registered that occurs in the text wins, so a specific one must be
      // added before a general one: "SELECT" added first hides "SELECT name".
      if (sql.find(fragment) == std::string::npos) continue;
      if (answer.endless) return std::nullopt;
      if (answer.error_number != 0) {
        PutError(b, answer.error_number, answer.error_text);
        PutDone(b, kDoneError);
        return b;
      }
      size_t cap = answer.rows.size();
      static const std::regex kRowCount("SET ROWCOUNT ([0-9]+)");
      // A row count of 0 means no limit, as in SQL Server. With SET ROWCOUNT 2 and five scripted
      // rows, two are sent and the DONE reports 2.
      if (std::smatch m; std::regex_search(sql, m, kRowCount) && std::stoul(m[1]) > 0) {
        cap = std::min<size_t>(cap, std::stoul(m[1]));
      }
      PutColumns(b, answer.columns);
      for (size_t i = 0; i < cap; ++i) PutRow(b, answer.columns, answer.rows[i]);
      PutDone(b, kDoneCount, cap);
      return b;
    }
    // A batch that matches nothing succeeds without a result, so tests need not script SET
    // statements.
    PutDone(b, 0);
    return b;
  }

  // The choice both sides end up with: the client's when this server can encrypt at all.
  uint8_t AgreedEncryption(uint8_t client) const {
    // kEncryptOff does not mean a plain login: Serve still starts TLS for it and drops it once the
    // login is read.
    if (tls == nullptr || (client != kEncryptOff && client != kEncryptOn)) {
      return kEncryptNotSupported;
    }
    return client;
  }

  void Serve(int fd) {
    TdsChannel channel(fd);
    bool showplan = false;
    bool running = false;  // a batch is running unanswered, until the client's attention
    uint8_t encryption = kEncryptNotSupported;
    while (auto message = ReadMessage(channel)) {
      const auto& [type, ignored, payload] = *message;
      if (ignored) {
        // Nothing of it is run; the client still waits for the end of an answer.
        Buffer b;
        PutDone(b, 0);
        Send(channel, b);
      } else if (type == kPreLogin) {
        encryption = AgreedEncryption(ClientEncryption(payload));
        // Goes out before the handshake, because the client learns from it whether to begin TLS.
        Send(channel, PreLoginReply(encryption));
        if (encryption != kEncryptNotSupported && !channel.StartTls(tls)) return;
      } else if (type == kLogin) {
        TdsLogin login = ReadLogin(payload);
        // Read before StopTls below, so a login that alone was encrypted still counts as sent over
        // TLS.
        login.over_tls = channel.tls();
        login.wire = channel.wire();
        {
          std::lock_guard<std::mutex> lock(mu);
          logins.push_back(login);
        }
        // Encryption for the login alone ends with it.
        if (encryption == kEncryptOff) channel.StopTls();
        // With encryption for the login alone, this reply already travels as plain TCP.
        Send(channel, LoginReply(login));
      } else if (type == kBatch) {
        // The headers' total length, itself included, then the text.
        if (payload.size() < 4 || Get32(payload, 0) > payload.size()) return;
        const size_t headers = Get32(payload, 0);
        // What follows the headers is UTF-16: 22 bytes of headers in a payload of 38 leave 16
        // bytes, the 8 characters of "SELECT 1".
        const std::string sql = Utf8(payload, headers, (payload.size() - headers) / 2);
        std::optional<Buffer> reply = BatchReply(sql, showplan);
        running = !reply;
        if (reply) Send(channel, *reply);
      } else if (type == kAttention) {
        ++owner.attentions_;
        // Every request has one answer of its own: the stopped batch's ends first, and the
        // acknowledgement follows as a message by itself.
        if (std::exchange(running, false)) {
          Buffer stopped;
          PutDone(stopped, 0);
          Send(channel, stopped);
        }
        Buffer ack;
        PutDone(ack, kDoneAttention);
        Send(channel, ack);
      }
    }
  }

  void Accept(std::stop_token stop) {
    while (!stop.stop_requested()) {
      pollfd p{.fd = listener, .events = POLLIN, .revents = 0};
      // The short wait lets the loop notice a stop request within about 50 ms; a blocking accept
      // would not wake for it.
      if (::poll(&p, 1, 50) <= 0) continue;
      const int fd = ::accept(listener, nullptr, nullptr);
      if (fd < 0) continue;
      ++owner.connections_;
      std::lock_guard<std::mutex> lock(mu);
      sockets.push_back(fd);
      sessions.emplace_back([this, fd] {
        // An exception that leaves a thread function terminates the whole test program.
        try {
          Serve(fd);
        } catch (const std::out_of_range&) {
          // A message too short for the fields it names ends its connection, as at a server.
        }
      });
    }
  }
};

TdsResponder::TdsResponder(std::string password, std::optional<TdsTls> tls)
    : impl_(std::make_unique<Impl>(*this, std::move(password))) {
  if (tls) impl_->LoadTls(*tls);
  impl_->listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (impl_->listener < 0 ||
      ::bind(impl_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(impl_->listener, 16) != 0 ||
      ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("the TDS responder could not listen on 127.0.0.1");
  }
  // The address was bound with port 0, so getsockname above supplied the port the system chose.
  port_ = ntohs(address.sin_port);
  // Started last, when the listener and the TLS context it uses are ready.
  impl_->acceptor = std::jthread([this](std::stop_token stop) { impl_->Accept(stop); });
}

TdsResponder::~TdsResponder() {
  impl_->acceptor.request_stop();
  // No session can be added after this, so the lists below are complete.
  impl_->acceptor.join();
  std::vector<std::jthread> sessions;
  {
    std::lock_guard<std::mutex> lock(impl_->mu);
    // Wakes sessions blocked in recv, which then see the peer as gone. The descriptors stay open
    // until the threads have ended, so their numbers cannot be reused under a running session.
    for (int fd : impl_->sockets) ::shutdown(fd, SHUT_RDWR);
    // Moved out so that the join happens without the lock: a session may still need mu to record a
    // login or a batch before it ends.
    sessions = std::move(impl_->sessions);
  }
  sessions.clear();  // joins
  for (int fd : impl_->sockets) ::close(fd);
  ::close(impl_->listener);
}

void TdsResponder::Answer(std::string fragment, TdsAnswer answer) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  // Appended, never replaced: a second answer for the same fragment is not reached.
  impl_->answers.emplace_back(std::move(fragment), std::move(answer));
}

void TdsResponder::Plans(std::vector<std::string> plans) {
  std::lock_guard<std::mutex> lock(impl_->mu);
  // Replaces the earlier list, unlike Answer.
  impl_->plans = std::move(plans);
}

std::vector<TdsLogin> TdsResponder::logins() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->logins;
}

std::vector<std::string> TdsResponder::batches() const {
  std::lock_guard<std::mutex> lock(impl_->mu);
  return impl_->batches;
}

}  // namespace ks::testing

// Reading certificate uploads: the form's framing and limits, PEM and PFX modes, the coded
// refusals, and the key a waiting request supplies.
#include "manager/cert_upload.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/files.h"
#include "certs/generate.h"
#include "errcodes/error.h"
#include "manager/cert_fixture.h"
#include "manager/cert_request.h"
#include "manager/form_body.h"
#include "support/temp_dir.h"

namespace ks::manager {
namespace {

using testing::FormBody;
using testing::FormField;

// Feeds hand-built form bodies to the upload reader without a running server and records either
// what was read or the coded refusal. Both outcomes end up in one flat value, so a table of cases
// can compare them the same way. The fixture supplies a fresh certificate with its key and a
// folder of waiting requests, from which the reader may take a key that the upload lacks.
struct Uploaded {
  std::string code;    // empty: read
  std::string detail;  // the refusal's detail
  std::string mode;
  std::string request;
  bool has_key = false;
};

// Builds the call by hand, so too_large can set the mark for an oversized body without sending
// one. Only ks::Error is turned into a result: any other exception escapes and fails the test.
Uploaded Read(std::string body, const std::string& content_type, const PendingRequests& pending,
              bool too_large = false) {
  api::HttpRequest request;
  request.set(api::http::field::content_type, content_type);
  request.body() = std::move(body);
  api::Call call(request, {"127.0.0.1", false});
  call.body_too_large = too_large;
  Uploaded out;
  try {
    CertUpload upload = ReadCertUpload(call, pending);
    out.mode = upload.mode;
    out.request = upload.request;
    // Only the key's presence is noted, because the bundle ends with this block.
    out.has_key = upload.bundle.key != nullptr;
  } catch (const ks::Error& e) {
    out.code = std::string(e.id());
    out.detail = e.detail();
  }
  return out;
}

// Encodes the fields first, for the cases whose framing is correct.
Uploaded Read(const std::vector<FormField>& fields, const PendingRequests& pending) {
  return Read(FormBody(fields), testing::kFormType, pending);
}

class CertUpload_ : public ::testing::Test {
 protected:
  CertUpload_()
      : bundle_(certs::SelfSigned({"intranet.example"}, 30, absl::Now())),
        cert_(certs::CertPem(bundle_)),
        key_(certs::KeyPem(bundle_.key.get())),
        pending_((dir_ / "pending").string()) {}

  // The pair as a PFX file protected by `password`, made with the openssl command.
  std::string Pfx(const std::string& password) {
    const testing::PairFiles files = testing::WritePairFiles(dir_.path(), "pair", bundle_);
    const std::string out = (dir_ / "pair.pfx").string();
    // The password goes into a shell command unquoted, so callers must pass a plain word. The
    // command's own output is discarded.
    const std::string command = "openssl pkcs12 -export -in " + files.cert + " -inkey " +
                                files.key + " -passout pass:" + password + " -out " + out +
                                " >/dev/null 2>&1";
    // Throwing stops the test here, so a missing openssl command is not mistaken for a PFX file
    // that the reader refuses.
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl made no PFX");
    return ReadFile(out);
  }

  // The folder comes first because the requests' path is derived from it, and the bundle comes
  // before the two PEM texts made from it.
  ks::testing::TempDir dir_;
  certs::Bundle bundle_;
  std::string cert_;
  std::string key_;
  PendingRequests pending_;
};

TEST_F(CertUpload_, ModesAndRefusals) {
  const std::string pfx = Pfx("right");
  const std::string form_refused = "send the certificate as multipart/form-data (at most 4 MB): ";
  struct Case {
    std::string name;
    std::vector<FormField> fields;
    std::string code;
    std::string detail;  // the whole detail, or its beginning when it ends with "…"
  };
  // The size limit is the same 262144 bytes for file parts and plain values, but the wording
  // differs: only a file part is called a file.
  const std::vector<Case> cases = {
      {"no mode reads as PEM", {{"cert", cert_, true}, {"key", key_, true}}, "", ""},
      {"plain values serve as well", {{"mode", "pem"}, {"cert", cert_}, {"key", key_}}, "", ""},
      {"PFX with its password",
       {{"mode", "pfx"}, {"pfx", pfx, true}, {"password", "right"}},
       "",
       ""},
      {"PFX with a wrong password",
       {{"mode", "pfx"}, {"pfx", pfx, true}, {"password", "wrong"}},
       "KS3-5014",
       "…"},
      {"unknown mode", {{"mode", "der"}, {"cert", cert_}}, "KS3-5002", "mode is pem or pfx"},
      {"not a certificate", {{"cert", "hello", true}}, "KS3-5013", "cert: …"},
      {"file part one byte too large",
       {{"cert", std::string(262145, 'a'), true}},
       "KS3-5013",
       "cert: the file is larger than 256 KB"},
      {"plain value one byte too large",
       {{"key", std::string(262145, 'a')}},
       "KS3-5013",
       "key: larger than 256 KB"},
  };
  for (const Case& c : cases) {
    const Uploaded got = Read(c.fields, pending_);
    EXPECT_EQ(got.code, c.code) << c.name << ": " << got.detail;
    if (c.detail.ends_with("…")) {
      // The mark is one character but several bytes in UTF-8, so its length is taken from a string
      // and not assumed to be 1.
      const std::string start = c.detail.substr(0, c.detail.size() - std::string("…").size());
      EXPECT_TRUE(got.detail.starts_with(start)) << c.name << ": " << got.detail;
      // The detail has to go on after the fixed beginning. For the wrong password that beginning
      // is empty, so this only asks for some text.
      EXPECT_GT(got.detail.size(), start.size()) << c.name;
    } else {
      EXPECT_EQ(got.detail, c.detail) << c.name;
    }
    if (c.code.empty()) {
      EXPECT_TRUE(got.has_key) << c.name;
    }
  }
}

TEST_F(CertUpload_, FieldOfExactlyTheLimitIsRead) {
  std::string padded = cert_;
  // Newlines after the PEM block fill the field to exactly 262144 bytes, the largest size
  // accepted. One byte more is refused in the cases above.
  padded.append(262144 - padded.size(), '\n');
  ASSERT_EQ(padded.size(), 262144u);
  const Uploaded got = Read({{"cert", padded, true}, {"key", key_, true}}, pending_);
  EXPECT_EQ(got.code, "") << got.detail;
}

TEST_F(CertUpload_, BrokenFormsAreRefusedAsForms) {
  const std::string prefix = "send the certificate as multipart/form-data (at most 4 MB): ";
  std::string unclosed = FormBody({{"cert", cert_, true}});
  // Cuts the body at its last boundary, the closing one, so the part is never ended.
  unclosed.resize(unclosed.rfind("--" + std::string(testing::kFormBoundary)));
  // The bodies are read while the list is being built, and the loop only compares. In the last
  // case the field alone is kMaxUploadBytes long, so the boundaries and part headers around it
  // push the body over the limit. The case before it has an empty body and is refused for the mark
  // alone.
  const std::vector<std::pair<std::string, Uploaded>> cases = {
      {"no closing boundary", Read(unclosed, testing::kFormType, pending_)},
      {"not multipart", Read("{}", "application/json", pending_)},
      {"body past the limit", Read("", testing::kFormType, pending_, /*too_large=*/true)},
      {"body of more than 4 MiB",
       Read(FormBody({{"cert", std::string(kMaxUploadBytes, 'a'), true}}), testing::kFormType,
            pending_)},
  };
  // All these failures share one code and one opening sentence, followed by the particular reason.
  for (const auto& [name, got] : cases) {
    EXPECT_EQ(got.code, "KS3-5002") << name;
    EXPECT_TRUE(got.detail.starts_with(prefix)) << name << ": " << got.detail;
  }
}

TEST_F(CertUpload_, CertificateWithoutKeyTakesTheWaitingRequestsKey) {
  // Makes a real waiting request, whose key is then read from its folder to have a matching
  // certificate signed.
  const MadeRequest made = MakeRequest(pending_, {.names = "intranet.example", .by = "test"});
  const certs::KeyPtr key = certs::ParsePrivateKey(
      ReadFile((std::filesystem::path(pending_.dir()) / made.record.id / "key.pem").string()), "");
  const certs::CertPtr signed_cert =
      testing::SignedByTestCa(dir_.path(), key.get(), {"intranet.example"});
  certs::Bundle answer;
  // The bundle takes ownership of its leaf, so it is given a copy and signed_cert keeps the
  // original.
  answer.leaf = certs::CertPtr(X509_dup(signed_cert.get()));
  const Uploaded got = Read({{"cert", certs::CertPem(answer), true}}, pending_);
  EXPECT_EQ(got.code, "") << got.detail;
  EXPECT_TRUE(got.has_key);
  // The request's id comes back with the key, so the caller knows which waiting request the
  // certificate answers.
  EXPECT_EQ(got.request, made.record.id);

  // A certificate that answers no request stays without a key, for the check to refuse.
  const Uploaded stranger = Read({{"cert", cert_, true}}, pending_);
  // Reading succeeds even so: a missing key is reported through has_key and not as a refusal at
  // this stage.
  EXPECT_EQ(stranger.code, "");
  EXPECT_FALSE(stranger.has_key);
  EXPECT_EQ(stranger.request, "");
}

}  // namespace
}  // namespace ks::manager

#include "manager/cert_request.h"

#include <openssl/x509.h>

#include "certs/names.h"
#include "certs/ossl.h"

namespace ks::manager {
namespace {

std::string SubjectText(X509_REQ* req) {
  // RFC 2253 order and escaping, UTF-8 kept as it is, as certificates are described.
  constexpr unsigned long kFlags = XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB;
  const certs::BioPtr out(BIO_new(BIO_s_mem()));
  X509_NAME_print_ex(out.get(), X509_REQ_get_subject_name(req), 0, kFlags);
  return certs::BioText(out.get());
}

// The request's names as the generator put them in: host names first, then addresses.
std::vector<std::string> RequestNames(const std::string& names) {
  std::vector<std::string> hosts, addresses;
  for (std::string& name : certs::CleanNames({names}).cleaned) {
    (certs::IsIpAddress(name) ? addresses : hosts).push_back(std::move(name));
  }
  hosts.insert(hosts.end(), addresses.begin(), addresses.end());
  return hosts;
}

}  // namespace

MadeRequest MakeRequest(const PendingRequests& pending, const RequestAsk& ask,
                        PendingCsr* partial) {
  MadeRequest made;
  made.record.key_type = ask.key_type.empty() ? "ecdsa-p256" : ask.key_type;
  const certs::KeyPtr key = certs::NewKey(made.record.key_type);
  made.pem = certs::NewCsr(key.get(), {ask.names}, ask.subject);
  const certs::CsrPtr req = certs::ParseCsr(made.pem);
  made.record.names = RequestNames(ask.names);
  made.record.subject = SubjectText(req.get());
  made.record.created_at = ask.now;
  made.record.by = ask.by;
  try {
    pending.Save(key.get(), made.pem, made.record);
  } catch (const std::exception&) {  // the caller learns how far the record got
    if (partial != nullptr) *partial = made.record;
    throw;
  }
  return made;
}

}  // namespace ks::manager

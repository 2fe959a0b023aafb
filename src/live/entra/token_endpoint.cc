/*
 * Asks the directory's token endpoint or the instance metadata endpoint for an access token and
 * turns the HTTP reply into an AccessToken or a typed error. A directory request takes its address
 * from TokenUrl and its body from FormEncode by way of PostTokenForm; GetMetadataToken puts its
 * fields in the query instead. Both hand the reply to ReadReply, so the two services share one set
 * of checks and differ only in the name their errors carry. The functions share no mutable state.
 */
#include "live/entra/token_endpoint.h"

#include <absl/strings/ascii.h>
#include <absl/strings/numbers.h>
#include <absl/strings/str_cat.h>
#include <absl/strings/str_format.h>
#include <absl/time/clock.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "base/strings.h"

namespace ks::live::entra {
namespace {

// Given to Send as the limit for a reply; a longer one comes back marked too_large and is reported
// as Unavailable.
constexpr size_t kMaxReplyBytes = 64 * 1024;
constexpr size_t kMaxTenantChars = 256;
constexpr std::string_view kEntraName = "Microsoft Entra ID";
// explain.cc looks for "ManagedIdentityCredential" in error texts to recognise a managed identity
// failure, so that word must stay in this name.
constexpr std::string_view kMetadataName =
    "ManagedIdentityCredential: the instance metadata endpoint";

// The address without its query, which may carry a client ID or a resource.
std::string_view Shown(std::string_view url) { return url.substr(0, url.find('?')); }

// Keeps what comes before the first CR or LF, or the whole text when there is none, so that a
// description of several lines fits into a one-line error.
std::string FirstLine(std::string_view text) {
  return std::string(
      absl::StripAsciiWhitespace(ToAbsl(text.substr(0, text.find_first_of("\r\n")))));
}

// The seconds an "expires_in" field gives, as a number or a numeric text; 0 when absent.
int64_t ExpiresIn(const nlohmann::json& reply) {
  // Both 3599 and "3599" give 3599. A fraction or a text that is not a whole number counts as
  // absent.
  const auto it = reply.find("expires_in");
  if (it == reply.end()) return 0;
  if (it->is_number_integer()) return it->get<int64_t>();
  int64_t seconds = 0;
  if (it->is_string() && absl::SimpleAtoi(it->get<std::string>(), &seconds)) return seconds;
  return 0;
}

[[noreturn]] void ThrowRefusal(std::string_view service, const llm::HttpReply& reply) {
  // With exceptions turned off, a body that is not JSON parses to a discarded value. That is no
  // object, so an HTML error page, for instance, falls through to the plain status line at the
  // end.
  const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
  if (body.is_object() && body.value("error", nlohmann::json()).is_string()) {
    const std::string code = body["error"].get<std::string>();
    const nlohmann::json description = body.value("error_description", nlohmann::json());
    const std::string why =
        description.is_string() ? FirstLine(description.get<std::string>()) : std::string();
    // The code is passed on separately as well as in the text, so a caller can act on it without
    // parsing the message. A 400 with error "invalid_grant" and no description reads "... (HTTP
    // 400): invalid_grant".
    throw TokenRefused(absl::StrFormat("%s refused the token request (HTTP %d): %s%s", service,
                                       reply.status, code, why.empty() ? "" : ": " + why),
                       code);
  }
  Errorf<Unavailable>("%s answered HTTP %s", service, reply.status_line);
}

AccessToken ReadReply(const Context& ctx, std::string_view service, std::string_view url,
                      const llm::HttpReply& reply) {
  // Comes first so that a cancelled or expired request is reported as such, not as a service that
  // did not answer.
  if (reply.context_ended) ctx.Check();
  if (!reply.failure.empty()) {
    Errorf<Unavailable>("%s did not answer at %s: %s", service, Shown(url), reply.failure);
  }
  if (reply.too_large) {
    Errorf<Unavailable>("%s answered with more than %d KiB", service, kMaxReplyBytes / 1024);
  }
  if (reply.status != 200) ThrowRefusal(service, reply);
  const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
  const nlohmann::json token =
      body.is_object() ? body.value("access_token", nlohmann::json()) : nlohmann::json();
  // A 200 whose body is not JSON, is no object or has an empty or non-text token ends here. Past
  // this point body is known to be an object.
  if (!token.is_string() || token.get<std::string>().empty()) {
    Errorf<Unavailable>("%s answered without an access token", service);
  }
  // The lifetime counts from the moment the reply is read: 3599 seconds gives an expiry just under
  // an hour from now. Without a usable expires_in the expiry is the present moment.
  AccessToken result{token.get<std::string>(), absl::Now() + absl::Seconds(ExpiresIn(body)), ""};
  // A refresh token is optional; when it is missing or not a text, the field stays empty and the
  // access token is still returned.
  if (const auto refresh = body.find("refresh_token");
      refresh != body.end() && refresh->is_string()) {
    result.refresh_token = refresh->get<std::string>();
  }
  return result;
}

}  // namespace

// Works byte by byte, so "a b&c" becomes "a+b%26c" and a two-byte UTF-8 letter becomes two
// escapes. MaskSecret in entra_auth.cc uses the same function to find a secret in its encoded
// form, so both must keep agreeing.
std::string FormEscape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // char may be signed; without the cast, bytes from 0x80 up would be negative when classified
    // and printed.
    const auto byte = static_cast<unsigned char>(c);
    if (absl::ascii_isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      absl::StrAppendFormat(&out, "%%%02X", byte);
    }
  }
  return out;
}

// With no slash, percent sign, question mark or leading dot, the text stays a single path segment:
// "example.org" passes, while "a/b" and ".." do not.
bool ValidTenant(std::string_view tenant) {
  return !tenant.empty() && tenant.size() <= kMaxTenantChars && tenant.front() != '.' &&
         std::all_of(tenant.begin(), tenant.end(), [](char c) {
           return absl::ascii_isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
         });
}

std::string TokenUrl(const Endpoints& endpoints, std::string_view tenant) {
  // The tenant may come from the database server: it must not change the address's path.
  if (!ValidTenant(tenant)) {
    Errorf<InvalidArgument>("%s is not a directory (tenant) ID or domain name",
                            nlohmann::json(std::string(tenant)).dump());
  }
  std::string_view authority = endpoints.authority;
  // One trailing slash is dropped, so an authority written with or without it gives the same
  // address.
  if (authority.ends_with('/')) authority.remove_suffix(1);
  return ks::StrCat(authority, "/", tenant, "/oauth2/v2.0/token");
}

// Fields keep their order. Escaping both sides means that a raw "&" or "=" in the result is always
// a separator: a=1 and b="x y" give "a=1&b=x+y".
std::string FormEncode(const FormFields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) {
    if (!out.empty()) out += '&';
    absl::StrAppend(&out, FormEscape(name), "=", FormEscape(value));
  }
  return out;
}

AccessToken PostTokenForm(const Context& ctx, const llm::HttpClient& http, std::string_view url,
                          const FormFields& fields) {
  const llm::HttpRequestSpec request{
      .method = "POST",
      .url = std::string(url),
      .headers = {{"Content-Type", "application/x-www-form-urlencoded"},
                  {"Accept", "application/json"}},
      .body = FormEncode(fields)};
  // The form's fields travel in the body alone; errors from ReadReply show the address but never
  // the form.
  return ReadReply(ctx, kEntraName, url, http.Send(ctx, request, kMaxReplyBytes));
}

AccessToken GetMetadataToken(const Context& ctx, const llm::HttpClient& http,
                             const Endpoints& endpoints, std::string_view resource,
                             std::string_view client_id) {
  FormFields query = {{"api-version", "2018-02-01"}, {"resource", std::string(resource)}};
  // Left out rather than sent empty when blank, which asks for the machine's system-assigned
  // identity.
  if (!client_id.empty()) query.emplace_back("client_id", std::string(client_id));
  const llm::HttpRequestSpec request{
      .method = "GET",
      .url = absl::StrCat(endpoints.metadata, "?", FormEncode(query)),
      .headers = {{"Metadata", "true"}, {"Accept", "application/json"}},
      .body = ""};
  return ReadReply(ctx, kMetadataName, request.url, http.Send(ctx, request, kMaxReplyBytes));
}

}  // namespace ks::live::entra

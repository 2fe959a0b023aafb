/*
 * Checks how API keys are previewed, bound to a provider and address, stored, replaced and
 * revoked. SetApiKey seals a key with the context made by ApiKeyContext, and OpenAPIKey returns it
 * just for the same provider and address, or else an empty string. A replaced or revoked key keeps
 * its row but loses its sealed text. BindApiKeys takes keys that were sealed without a context and
 * binds them to the address a lookup gives for their provider.
 */
#include "store/api_keys.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "store/store_fixture.h"

namespace ks::store {
namespace {

using testing::ErrorOf;

constexpr char kAddress[] = "https://api.example.test/v1";

// A preview is a prefix, an ellipsis and the last four bytes. The prefix runs through the first
// "-" or "_" if that is at position 1 to 7, and is otherwise the first three bytes.
TEST(KeyPreview, Table) {
  struct Case {
    std::string_view key, want;
  };
  // Up to 8 bytes nothing of the key is shown; 9 bytes give 3 + 4. In the last row the "_" at
  // position 2 comes before the "-", so the prefix ends there.
  const Case cases[] = {
      {"", "\u2026"},
      {"12345678", "\u2026"},
      {"abcdefghi", "abc\u2026fghi"},
      {"abc-defghijk", "abc-\u2026hijk"},      // first "-" at position 3
      {"-bcdefghijk", "-bc\u2026hijk"},        // at position 0: first 3 bytes
      {"abcdefg_ijkl", "abcdefg_\u2026ijkl"},  // at position 7
      {"abcdefgh_jkl", "abc\u2026_jkl"},       // at position 8
      {"abcdefghi_klmn", "abc\u2026klmn"},     // at position 9
      {"sk_live-1234567890", "sk_\u20267890"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyPreview(c.key), c.want) << c.key;
}

TEST(ApiKeyContext, TrimsTheAddress) {
  // The length is needed because the text holds zero bytes, at which a plain string literal would
  // end: 7 + 1 + 6 + 1 + 12 = 27. Outer spaces and all closing slashes are gone.
  EXPECT_EQ(ApiKeyContext("openai", " https://x/v1// "),
            std::string("api_key\0openai\0https://x/v1", 27));
  EXPECT_EQ(ApiKeyContext("openai", "https://x/v1"), ApiKeyContext("openai", "https://x/v1/"));
  // The provider is compared by exact case.
  EXPECT_NE(ApiKeyContext("openai", "https://x/v1"), ApiKeyContext("OpenAI", "https://x/v1"));
}

class ApiKeysTest : public testing::StoreTest {};

TEST_F(ApiKeysTest, StoreRotateOpenRevoke) {
  // A key of blanks alone is empty once trimmed, and is refused before any row is written.
  EXPECT_EQ(ErrorOf([&] { SetApiKey(store(), "openai", kAddress, " \t "); }), "empty key");
  EXPECT_TRUE(ApiKeys(store()).empty());
  EXPECT_EQ(OpenAPIKey(store(), "openai", kAddress), "");

  SetApiKey(store(), "openai", kAddress, "  sk-first-key-0001 ");
  EXPECT_EQ(QueryText("SELECT key_sealed FROM api_keys").find("sk-first"), std::string::npos);
  // The closing slash makes no difference, since the context drops it. Opening also records the
  // time of use.
  EXPECT_EQ(OpenAPIKey(store(), "openai", std::string(kAddress) + "/"), "sk-first-key-0001");
  EXPECT_EQ(QueryText("SELECT last_used_at FROM api_keys"), FormatStoredTime(clock_.Now()));
  // Kept before the clock moves, to compare with the creation time of the replaced row.
  const absl::Time first_at = clock_.Now();

  clock_.Advance(absl::Hours(1));
  SetApiKey(store(), "openai", kAddress, "sk-second-key-0002");
  SetApiKey(store(), "mistral", kAddress, "m-key-123456789");
  const auto keys = ApiKeys(store());
  // Three rows are stored by now, but the replaced one is not listed.
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys.at("openai").preview, "sk-\u20260002");
  EXPECT_EQ(keys.at("openai").created_at, clock_.Now());
  EXPECT_EQ(ToJson(keys.at("openai")).dump(),
            R"({"provider":"openai","preview":"sk-…0002","created_at":"2026-01-01T01:00:00Z"})");

  // The replaced row stays as a record, wiped.
  EXPECT_EQ(QueryText("SELECT preview || '|' || created_at || '|' || key_sealed || '|' || "
                      "revoked_at || '|' || rotated_at FROM api_keys WHERE id = 1"),
            "sk-\u20260001|" + FormatStoredTime(first_at) + "||" + FormatStoredTime(clock_.Now()) +
                "|" + FormatStoredTime(clock_.Now()));
  // The live rows are the second openai key and the mistral key.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM api_keys WHERE revoked_at IS NULL"), 2);
  EXPECT_EQ(OpenAPIKey(store(), "openai", kAddress), "sk-second-key-0002");

  // Another address, or another provider, does not open it.
  EXPECT_EQ(OpenAPIKey(store(), "openai", "https://other.test/v1"), "");
  EXPECT_EQ(OpenAPIKey(store(), "anthropic", kAddress), "");

  RevokeApiKey(store(), "openai");
  // Revoking is repeatable: with no live key, or an unknown provider, nothing happens.
  RevokeApiKey(store(), "openai");  // none left: no error
  RevokeApiKey(store(), "nobody");
  EXPECT_EQ(OpenAPIKey(store(), "openai", kAddress), "");
  EXPECT_EQ(ApiKeys(store()).count("openai"), 0u);
  // Both openai rows are wiped, so just mistral's still holds a sealed key, while all three rows
  // remain.
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM api_keys WHERE key_sealed <> ''"), 1);
  EXPECT_EQ(QueryInt("SELECT COUNT(*) FROM api_keys"), 3);
}

TEST_F(ApiKeysTest, BindAtStart) {
  // Writes a row without SetApiKey, which would bind the key at once.
  auto insert = [&](std::string_view provider, const std::string& sealed) {
    store().Write([&](Conn& conn) {
      conn.Run(
          "INSERT INTO api_keys (provider, key_sealed, preview, created_at) VALUES (?, ?, 'p', "
          "'t')",
          provider, sealed);
    });
  };
  // A vault with another key, so what it seals cannot be opened by the fixture's vault.
  const vault::Vault other = vault::Vault::New(std::string(32, 'o'));
  const std::string unplaced = vault_.Seal("sk-unplaced");
  const std::string foreign = other.Seal("sk-foreign");
  insert("openai", vault_.Seal("sk-legacy"));
  insert("localai", unplaced);
  insert("mistral", foreign);
  // Bound to groq's own address, which neither of the lookups below returns.
  const std::string bound = vault_.SealFor("sk-bound", ApiKeyContext("groq", "https://groq.test"));
  insert("groq", bound);

  // No address for localai; every other provider gets the same one.
  const BaseAddressLookup lookup = [](std::string_view provider) -> std::optional<std::string> {
    if (provider == "localai") return std::nullopt;
    return std::string(kAddress);
  };
  BindApiKeys(store(), lookup);
  EXPECT_EQ(OpenAPIKey(store(), "openai", kAddress), "sk-legacy");
  // A provider without a known address keeps its key, still unbound, for when it is chosen again.
  EXPECT_EQ(QueryText("SELECT key_sealed FROM api_keys WHERE provider = 'localai'"), unplaced);
  EXPECT_EQ(
      QueryText("SELECT COALESCE(revoked_at, 'live') FROM api_keys WHERE provider = 'localai'"),
      "live");
  // An unbound key is not opened, whatever address is asked for.
  EXPECT_EQ(OpenAPIKey(store(), "localai", kAddress), "");
  // A later run with an address known binds the key that the first run left alone.
  BindApiKeys(store(), [](std::string_view) { return std::string("http://localhost:8080"); });
  EXPECT_EQ(OpenAPIKey(store(), "localai", "http://localhost:8080/"), "sk-unplaced");
  // Not opening with this vault key: left as it is.
  EXPECT_EQ(QueryText("SELECT key_sealed FROM api_keys WHERE provider = 'mistral'"), foreign);
  EXPECT_EQ(OpenAPIKey(store(), "mistral", kAddress), "");
  // Already bound: untouched, even when the lookup gives another address.
  EXPECT_EQ(QueryText("SELECT key_sealed FROM api_keys WHERE provider = 'groq'"), bound);

  // Without a vault nothing happens.
  store_->Close();
  // The null argument takes the place of the vault; the database is the same file as before.
  store_ = Store::Open(dir_ / "app.db", nullptr, OpenOptions{.clock = &clock_, .password_cost = 4});
  BindApiKeys(store(), lookup);
  // Even the right address gives an empty string when there is no vault to open the key.
  EXPECT_EQ(OpenAPIKey(store(), "groq", "https://groq.test"), "");
}

}  // namespace
}  // namespace ks::store

/*
 * Checks the order of roles, the reading of role names, the hashing of passwords and the making
 * and comparing of tokens. Much of it concerns refusals: an unknown role, a password of the wrong
 * length or a damaged hash must lead to a denial or a specific error. The hashing tests mostly
 * pass cost 4, the lowest bcrypt accepts, which keeps them quick.
 */
#include <gtest/gtest.h>

#include "base/errors.h"
#include "store/password.h"
#include "store/random.h"
#include "store/roles.h"

namespace ks::store {
namespace {

// The order is user, power_user, admin. Equal names are not enough: "owner" against "owner" is
// denied because neither is a known role, and so is empty against empty.
TEST(Roles, AtLeastDeniesUnknownRolesAndRequirements) {
  struct Case {
    std::string_view role, minimum;
    bool want;
  };
  const Case cases[] = {
      {"admin", "user", true},       {"admin", "power_user", true},
      {"admin", "admin", true},      {"user", "user", true},
      {"user", "power_user", false}, {"user", "admin", false},
      {"power_user", "user", true},  {"power_user", "admin", false},
      {"admin", "superuser", false},  // an unknown requirement admits nobody
      {"admin", "", false},          {"owner", "user", false},
      {"owner", "owner", false},     {"", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AtLeast(c.role, c.minimum), c.want) << c.role << " " << c.minimum;
}

// The flag lets a power_user meet "auditor" but does not raise one to admin, while an admin meets
// "auditor" without it. A label for an unknown role is the name itself.
TEST(Roles, AllowedAndLabels) {
  EXPECT_TRUE(Allowed("admin", false, "auditor"));
  EXPECT_TRUE(Allowed("power_user", true, "auditor"));
  EXPECT_FALSE(Allowed("power_user", true, "admin"));
  EXPECT_FALSE(Allowed("user", false, "auditor"));
  EXPECT_FALSE(Allowed("admin", true, "root"));
  EXPECT_EQ(RoleLabel("power_user"), "Power user");
  EXPECT_EQ(RoleLabel("owner"), "owner");
}

TEST(Roles, ParseRole) {
  struct Case {
    std::string_view text, want;
  };
  // Letter case does not matter and a trailing tab is dropped, but the leading space below is
  // refused, and the message quotes the text as given.
  const Case accepted[] = {{"Administrator", "admin"}, {"POWER USER", "power_user"},
                           {"Power", "power_user"},    {"poweruser", "power_user"},
                           {"user", "user"},           {"admin\t", "admin"}};
  for (const auto& c : accepted) EXPECT_EQ(ParseRole(c.text), c.want) << c.text;
  try {
    ParseRole(" admin");
    FAIL();
  } catch (const InvalidArgument& e) {
    EXPECT_STREQ(e.what(), "unknown role \" admin\" (user, power_user or admin)");
  }
  EXPECT_THROW(ParseRole("owner"), InvalidArgument);
}

TEST(Password, LengthRules) {
  EXPECT_THROW(HashPassword("123456789", 4), PasswordTooShort);
  try {
    HashPassword("short", 4);
  } catch (const PasswordTooShort& e) {
    EXPECT_STREQ(e.what(), "the password must be at least 10 characters");
  }
  // Ten characters of several bytes each are ten characters.
  const std::string accented =
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9";
  const std::string hash = HashPassword(accented, 4);
  EXPECT_TRUE(hash.starts_with("$2b$04$"));
  EXPECT_TRUE(CheckPassword(accented, hash));
  // The lower limit counts characters, the upper one bytes: 73 is one more than bcrypt reads.
  EXPECT_THROW(HashPassword(std::string(73, 'a'), 4), PasswordTooLong);
}

TEST(Password, NeverComparesATruncatedPassword) {
  const std::string base(72, 'a');
  const std::string hash = HashPassword(base, 4);
  EXPECT_TRUE(CheckPassword(base, hash));
  // bcrypt itself would only read the first 72 bytes and call this a match.
  EXPECT_FALSE(CheckPassword(base + "extra", hash));
  EXPECT_FALSE(CheckPassword("wrong password", hash));
  // A stored value that is no hash, or is empty, counts as a mismatch and does not throw.
  EXPECT_FALSE(CheckPassword(base, "not a hash"));
  EXPECT_FALSE(CheckPassword(base, ""));
}

TEST(Password, DefaultCostAndDecoy) {
  EXPECT_TRUE(DecoyHash().starts_with("$2b$12$"));
  // The decoy costs what the store's own hashes cost, whatever cost it is set to.
  EXPECT_TRUE(DecoyHash(4).starts_with("$2b$04$"));
  EXPECT_TRUE(DecoyHash(5).starts_with("$2b$05$"));
  // The same address twice shows that the string is kept between calls, so callers may hold a
  // reference to it.
  EXPECT_EQ(&DecoyHash(4), &DecoyHash(4));
  EXPECT_FALSE(CheckPassword("anything at all", DecoyHash()));
}

TEST(Tokens, FormAndHash) {
  const std::string token = NewToken();
  ASSERT_EQ(token.size(), 64u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(NewToken(), token);
  // Pins the exact digest text: with another algorithm or letter case, hashes already stored would
  // no longer match.
  EXPECT_EQ(HashToken("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_TRUE(ConstantTimeEqual("abc", "abc"));
  EXPECT_FALSE(ConstantTimeEqual("abc", "abd"));
  EXPECT_FALSE(ConstantTimeEqual("abc", "ab"));
}

}  // namespace
}  // namespace ks::store

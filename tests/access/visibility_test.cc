/*
 * Pins down who may see sources and boards, who may edit boards and which role meets which
 * requirement. Small builders make users and sources in memory, and the tests pass pointers to
 * them, null included, to the access functions. Besides the known roles, the cases bring in
 * switched-off accounts and a role outside the known set, both of which are mostly expected to be
 * refused.
 */
#include "access/visibility.h"

#include <gtest/gtest.h>

namespace ks::access {
namespace {

using store::Board;
using store::Source;
using store::User;

constexpr int64_t kSales = 10;
constexpr int64_t kHr = 20;

User Person(int64_t id, std::string role, std::vector<int64_t> groups = {}, bool disabled = false) {
  User user;
  user.id = id;
  user.role = std::move(role);
  user.groups = std::move(groups);
  user.disabled = disabled;
  return user;
}

Source Src(std::string min_role, std::vector<int64_t> groups = {}, bool enabled = true) {
  Source source;
  source.enabled = enabled;
  source.visibility = {.min_role = std::move(min_role), .groups = std::move(groups)};
  return source;
}

// Each row lists who gets in; anyone else in `everyone` must be kept out, so a row tests refusals
// as well.
TEST(Visibility, WhoSeesASource) {
  const User admin = Person(1, "admin");
  const User off_admin = Person(2, "admin", {}, true);
  const User power = Person(3, "power_user");
  const User user = Person(4, "user");
  const User sales_user = Person(5, "user", {kSales});
  const User odd = Person(6, "owner", {kSales});  // a stored role nobody knows
  struct Case {
    std::string name;
    Source source;
    std::vector<const User*> sees;
  };
  const std::vector<const User*> none;
  // Either the least role or one shared group is enough: sales_user sees an administrators' source
  // that is opened to groups 20 and 10. An empty or unknown least role admits nobody but an
  // administrator by role, and switching a source off shuts out even a matching group.
  const Case cases[] = {
      {"least role user", Src("user"), {&admin, &power, &user, &sales_user}},
      {"least role power user", Src("power_user"), {&admin, &power}},
      {"least role admin", Src("admin"), {&admin}},
      {"opened to sales, least role admin", Src("admin", {kHr, kSales}), {&admin, &sales_user}},
      {"opened to hr", Src("power_user", {kHr}), {&admin, &power}},
      {"empty least role", Src("", {kSales}), {&admin, &sales_user}},
      {"unknown least role", Src("everyone"), {&admin}},
      {"switched off", Src("user", {kSales}, false), {&admin}},
  };
  const std::vector<const User*> everyone = {&admin,      &off_admin, &power, &user,
                                             &sales_user, &odd,       nullptr};
  for (const Case& c : cases) {
    for (const User* person : everyone) {
      // Compares addresses, so `sees` must point to the very objects listed in `everyone`. The
      // null entry is in no row and is thus always expected to be refused.
      const bool want = std::find(c.sees.begin(), c.sees.end(), person) != c.sees.end();
      EXPECT_EQ(CanSee(person, &c.source), want)
          << c.name << ", user " << (person ? person->id : 0);
    }
  }
  EXPECT_FALSE(CanSee(&admin, nullptr));
  EXPECT_TRUE(Visible(&sales_user, "admin", {kSales}));
  // Sharing the group does not help a person whose own role is unknown.
  EXPECT_FALSE(Visible(&odd, "user", {kSales}));
}

TEST(Visibility, VisibleSourcesKeepsOrder) {
  const std::vector<Source> sources = {Src("user"), Src("power_user", {}, false), Src("admin"),
                                       Src("power_user")};
  const User power = Person(3, "power_user");
  const User admin = Person(1, "admin");
  // Of the four sources the power user gets the first and the last, in that order; the
  // administrator gets the switched-off one too.
  const std::vector<Source> seen = VisibleSources(&power, sources);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].visibility.min_role, "user");
  EXPECT_EQ(seen[1].visibility.min_role, "power_user");
  // Two sources ask for "power_user", so the role alone cannot tell which came back; `enabled`
  // shows it is the last one.
  EXPECT_TRUE(seen[1].enabled);
  EXPECT_EQ(VisibleSources(&admin, sources).size(), 4u);
  EXPECT_TRUE(VisibleSources(nullptr, sources).empty());
}

TEST(Visibility, Boards) {
  const User admin = Person(1, "admin");
  const User power = Person(3, "power_user");
  const User user = Person(4, "user", {kSales});
  const User odd = Person(6, "owner");
  // The owned boards ask for "admin", so when somebody else sees one, ownership must be the
  // reason. Owner ids match the ids given to Person above, and 0 stands for no owner.
  const Board power_own{.owner_id = 3, .visibility = {.min_role = "admin"}};
  const Board user_own{.owner_id = 4, .visibility = {.min_role = "admin"}};
  const Board odd_own{.owner_id = 6, .visibility = {.min_role = "admin"}};
  const Board sales{.owner_id = 0, .visibility = {.min_role = "admin", .groups = {kSales}}};
  const Board shared{.owner_id = 1, .visibility = {.min_role = "user"}};

  EXPECT_TRUE(CanSeeBoard(&power, &power_own));
  EXPECT_TRUE(CanSeeBoard(&user, &user_own));  // the owner always sees it
  EXPECT_TRUE(CanSeeBoard(&odd, &odd_own));
  EXPECT_FALSE(CanSeeBoard(&user, &power_own));
  EXPECT_TRUE(CanSeeBoard(&user, &sales));
  EXPECT_FALSE(CanSeeBoard(&power, &sales));
  EXPECT_TRUE(CanSeeBoard(&user, &shared));
  EXPECT_TRUE(CanSeeBoard(&admin, &user_own));
  EXPECT_FALSE(CanSeeBoard(nullptr, &shared));
  EXPECT_FALSE(CanSeeBoard(&admin, nullptr));
  // Has the id of the board's owner, so ownership matches and the refusal can come only from the
  // account being switched off.
  const User off_owner = Person(4, "user", {}, true);
  EXPECT_FALSE(CanSeeBoard(&off_owner, &user_own));

  EXPECT_TRUE(CanEditBoard(&admin, &user_own));
  EXPECT_TRUE(CanEditBoard(&admin, &sales));
  EXPECT_TRUE(CanEditBoard(&power, &power_own));
  EXPECT_FALSE(CanEditBoard(&power, &user_own));
  EXPECT_FALSE(CanEditBoard(&power, &sales));  // no owner: administrators only
  // Owning a board is enough to see it but not to edit it: that also takes the power user role, or
  // being an administrator.
  EXPECT_FALSE(CanEditBoard(&user, &user_own));
  EXPECT_FALSE(CanEditBoard(&odd, &odd_own));
  const User off_admin = Person(1, "admin", {}, true);
  EXPECT_FALSE(CanEditBoard(&off_admin, &user_own));
  EXPECT_FALSE(CanSeeBoard(&off_admin, &shared));
}

TEST(Visibility, RoleChecks) {
  struct Case {
    std::string role;
    bool disabled;
    bool sql, personal;
  };
  const Case cases[] = {
      {"user", false, false, false},      {"power_user", false, true, false},
      {"admin", false, true, true},       {"admin", true, false, false},
      {"power_user", true, false, false}, {"owner", false, false, false},
  };
  for (const Case& c : cases) {
    const User person = Person(1, c.role, {}, c.disabled);
    EXPECT_EQ(SeesSql(&person), c.sql) << c.role << c.disabled;
    EXPECT_EQ(SeesPersonal(&person), c.personal) << c.role << c.disabled;
  }
  EXPECT_FALSE(SeesSql(nullptr));
  const User odd = Person(6, "owner");
  // The list includes "owner", the person's own role, so a plain comparison of role texts would
  // wrongly admit them here.
  for (const std::string_view role : {"user", "power_user", "admin", "owner"}) {
    EXPECT_FALSE(Can(&odd, role)) << role;
  }
  const User admin = Person(1, "admin");
  EXPECT_TRUE(Can(&admin, "user"));
  EXPECT_FALSE(Can(&admin, "root"));  // an unknown requirement admits nobody
  EXPECT_FALSE(Can(&admin, ""));
}

}  // namespace
}  // namespace ks::access

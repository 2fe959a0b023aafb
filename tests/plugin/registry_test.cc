#include "plugin/registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ks::plugin {
namespace {

class FakePlugin : public Plugin {
 public:
  FakePlugin(std::string id, int order) : id_(std::move(id)), order_(order) {}
  Description Describe() const override {
    Description d;
    d.id = id_;
    d.order = order_;
    return d;
  }
  std::unique_ptr<Source> Open(const Config&) const override { return nullptr; }
  void Validate(const Config&) const override {}

 private:
  std::string id_;
  int order_;
};

std::vector<std::string> Ids(const std::vector<Description>& descriptions) {
  std::vector<std::string> ids;
  for (const auto& d : descriptions) ids.push_back(d.id);
  return ids;
}

TEST(Registry, OrdersByOrderThenIdBytes) {
  Registry registry;
  registry.Register(std::make_unique<FakePlugin>("postgres", 10));
  registry.Register(std::make_unique<FakePlugin>("mysql", 10));
  registry.Register(std::make_unique<FakePlugin>("files", 0));
  registry.Register(std::make_unique<FakePlugin>("Zeta", 10));  // capitals sort first in bytes
  EXPECT_EQ(Ids(registry.Catalogue()),
            (std::vector<std::string>{"files", "Zeta", "mysql", "postgres"}));
  std::vector<const Plugin*> all = registry.All();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0]->Describe().id, "files");
}

TEST(Registry, GetUnknownIsNull) {
  Registry registry;
  registry.Register(std::make_unique<FakePlugin>("files", 0));
  EXPECT_EQ(registry.Get("postgres"), nullptr);
  ASSERT_NE(registry.Get("files"), nullptr);
  EXPECT_EQ(registry.Get("files")->Describe().id, "files");
}

TEST(Registry, CatalogueGivesCopiesTheCallerMayChange) {
  Registry registry;
  registry.Register(std::make_unique<FakePlugin>("files", 0));
  std::vector<Description> first = registry.Catalogue();
  first[0].fields.emplace_back();
  EXPECT_TRUE(registry.Catalogue()[0].fields.empty());
}

TEST(RegistryDeathTest, SecondRegistrationStops) {
  Registry registry;
  registry.Register(std::make_unique<FakePlugin>("files", 0));
  EXPECT_DEATH(registry.Register(std::make_unique<FakePlugin>("files", 5)),
               "plugin \"files\" registered twice");
  EXPECT_EQ(registry.Get("files")->Describe().order, 0);
}

}  // namespace
}  // namespace ks::plugin

// The boards service over the answer engine's test application: one loaded CSV of orders
// visible to every user, a user of each role, and a helper to pin tiles.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "answer_engine/engine_fixture.h"
#include "boards/service.h"
#include "store/boards.h"

namespace ks::boards::testing {

class BoardsTest : public answer::testing::EngineTest {
 protected:
  BoardsTest() : service_({.store = &app_->store(), .engine = engine_.get()}) {
    admin_ = AddUser("ada", "admin");
  }

  // Total amount of the orders, as choices on the loaded table.
  std::string TotalChoices() const {
    answer::Choices choices{.v = 1, .source_id = source_.id, .table = table_};
    choices.measures.push_back({.column = "amount", .agg = "sum"});
    choices.output = "number";
    return choices.Json();
  }

  store::Board MakeBoard(const store::User& owner, std::string min_role = "user") {
    BoardIn in{.name = "Sales board"};
    in.visibility.min_role = std::move(min_role);
    return service_.CreateBoard(Context(), owner, in);
  }

  TileView PinTotal(const store::User& by, int64_t board_id) {
    return service_.AddTile(Context(), by, board_id,
                            {.source_id = source_.id, .choices = TotalChoices(), .kind = "number"});
  }

  void SwitchSource(int64_t source_id, bool on) {
    app_->store().Write([&](store::Conn& conn) {
      conn.Run("UPDATE sources SET enabled = ? WHERE id = ?", on, source_id);
    });
  }

  Service service_;
  store::User admin_;
};

}  // namespace ks::boards::testing

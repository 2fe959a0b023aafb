// The disk check and the one-at-a-time slots.
#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <thread>

#include "imports/fixture.h"

namespace ks::imports {
namespace {

using testing::ManagerTest;
using testing::Refusal;

// 1,048,576 bytes. Being int64_t, it keeps the products below in 64 bits.
constexpr int64_t kMB = 1 << 20;

class LimitsTest : public ManagerTest {};

TEST_F(LimitsTest, RoomForNeedsTwiceTheSizeAndNamesWholeMegabytes) {
  free_ = 10 * kMB + 5;
  EXPECT_NO_THROW(manager().RoomFor(0));
  EXPECT_NO_THROW(manager().RoomFor(-3));
  // Twice the size is 10 MB + 6 bytes, one more than is free; the message drops the odd bytes. The
  // size after it doubles to 10 MB + 4 and fits. Sizes of zero or less need no room.
  EXPECT_EQ(Refusal([&] { manager().RoomFor(5 * kMB + 3); }),
            "KS3-3010: there is not enough free disk space for it (10 MB free; an upload needs "
            "twice its size)");
  { DiskReservation exact = manager().RoomFor((10 * kMB + 4) / 2); }
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "imports" / ".incoming"));
}

// A negative free_ stands for a disk that gave no answer. That refuses a real upload, but a size
// of 0 passes.
TEST_F(LimitsTest, RoomForRefusesWhenFreeSpaceCannotBeRead) {
  free_ = -1;
  EXPECT_EQ(Refusal([&] { manager().RoomFor(1); }),
            "KS3-3010: the free disk space could not be read; try again shortly");
  EXPECT_NO_THROW(manager().RoomFor(0));
}

TEST_F(LimitsTest, TwoUploadsCannotBothCountTheSameFreeSpace) {
  free_ = 100 * kMB;
  std::optional<DiskReservation> first = manager().RoomFor(30 * kMB);
  // 40 MB left for others: a second upload of 30 MB would need 60.
  EXPECT_EQ(Refusal([&] { manager().RoomFor(30 * kMB); }),
            "KS3-3010: there is not enough free disk space for it (40 MB free; an upload needs "
            "twice its size)");
  // Claims exactly the 40 MB that are left.
  DiskReservation second = manager().RoomFor(20 * kMB);
  first.reset();
  // The claim moves with the object and stays counted once: 100 - 40 leaves 60 MB, so 30 MB fits
  // exactly and 31 MB, needing 62, does not.
  DiskReservation moved = std::move(second);
  EXPECT_NO_THROW(manager().RoomFor(30 * kMB));
  EXPECT_EQ(Refusal([&] { manager().RoomFor(31 * kMB); }),
            "KS3-3010: there is not enough free disk space for it (60 MB free; an upload needs "
            "twice its size)");
}

TEST_F(LimitsTest, ASecondSlotWaitsForTheFirstAndOthersAreNotHeld) {
  // Optional, so the slot can be given back in mid-test.
  std::optional<GateSlot> held = manager().Gate(ctx_, "upload", ann_.id);
  // Another person, or another kind of work, is not held up.
  EXPECT_NO_THROW(manager().Gate(ctx_, "upload", bob_.id));
  EXPECT_NO_THROW(manager().Gate(ctx_, "check", ann_.id));

  std::promise<void> taken;
  // Declared after the promise it sets, so it is joined before the promise is destroyed.
  std::jthread waiter([&] {
    GateSlot second = manager().Gate(ctx_, "upload", ann_.id);
    taken.set_value();
  });
  auto done = taken.get_future();
  EXPECT_EQ(done.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  held.reset();
  EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST_F(LimitsTest, AWaitEndsWithTheRequestAndLeavesTheSlotToItsHolder) {
  GateSlot held = manager().Gate(ctx_, "upload", ann_.id);
  std::stop_source request;
  std::promise<std::string> outcome;
  std::jthread waiter([&] {
    try {
      GateSlot never = manager().Gate(Context(request.get_token()), "upload", ann_.id);
      outcome.set_value("taken");
    } catch (const Canceled&) {
      outcome.set_value("canceled");
    }
  });
  // The stop may arrive before or during the wait; both must end in Canceled.
  request.request_stop();
  EXPECT_EQ(outcome.get_future().get(), "canceled");
  // The canceled waiter must not have freed the slot: `held` still has it, so this wait runs out
  // its 20 ms.
  EXPECT_THROW(manager().Gate(Context().WithTimeout(absl::Milliseconds(20)), "upload", ann_.id),
               Timeout);
}

}  // namespace
}  // namespace ks::imports

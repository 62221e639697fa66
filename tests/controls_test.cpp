/*
 * Tests the engine's input rules. launch_request decides from this frame's key-down events, the
 * train flag and a gamepad request. launch_accepted refuses a launch for two seconds after a miss.
 * paddle_direction merges the arrow keys with a gamepad value. read_gamepad turns a GamepadService
 * into a GamepadReading. FakeGamepad stands in for the service: it holds pads as plain data and,
 * on every connected() call, records how many events were still pending, which lets a test prove
 * the event queue is drained before any pad is read.
 */
#include "engine/controls.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quorvane::engine {
namespace {

using platform::Key;

// Builds a Context whose input bitsets mark the given keys as pressed this frame and/or as held.
// Each key indexes the bitsets through its enum value.
platform::Context with_keys(std::initializer_list<Key> pressed, std::initializer_list<Key> held = {}) {
  platform::Context ctx;
  for (Key key : pressed) ctx.input.pressed.set(static_cast<std::size_t>(key));
  for (Key key : held) ctx.input.held.set(static_cast<std::size_t>(key));
  return ctx;
}

struct RequestCase {
  std::vector<Key> pressed;
  bool train;
  bool gamepad_request;
  bool expected;
};

TEST(LaunchRequest, EnterAlwaysAndInPlayAlsoTheArrowsAndTheGamepad) {
  // Enter requests a launch in either mode. The arrows and the gamepad request one only when train
  // is false. Other keys, or no input at all, request nothing.
  const std::vector<RequestCase> cases = {
      {{Key::Enter}, false, false, true},
      {{Key::Enter}, true, false, true},
      {{Key::ArrowLeft}, false, false, true},
      {{Key::ArrowRight}, false, false, true},
      {{Key::ArrowLeft}, true, false, false},
      {{Key::ArrowRight}, true, false, false},
      {{}, false, true, true},
      {{}, true, true, false},
      {{Key::Space, Key::M}, false, false, false},
      {{}, false, false, false},
  };
  for (const RequestCase& c : cases) {
    platform::Context ctx;
    for (Key key : c.pressed) ctx.input.pressed.set(static_cast<std::size_t>(key));
    EXPECT_EQ(launch_request(ctx, c.train, c.gamepad_request), c.expected)
        << "keys " << c.pressed.size() << " train " << c.train << " pad " << c.gamepad_request;
  }
  // Held without a key-down event in this frame asks for nothing.
  EXPECT_FALSE(launch_request(with_keys({}, {Key::Enter, Key::ArrowLeft}), false, false));
}

TEST(LaunchRequest, IsRefusedForTwoSecondsAfterAMiss) {
  // With no recorded miss a launch is always accepted. After a miss at 10, 10.0 and 11.9 are
  // refused, and acceptance starts at exactly 12.0.
  EXPECT_TRUE(launch_accepted(std::nullopt, 0.0));
  EXPECT_FALSE(launch_accepted(10.0, 10.0));
  EXPECT_FALSE(launch_accepted(10.0, 11.9));
  EXPECT_TRUE(launch_accepted(10.0, 12.0));
  EXPECT_TRUE(launch_accepted(10.0, 30.0));
}

TEST(PaddleDirection, TheKeyboardWinsOverTheGamepad) {
  struct Case {
    std::initializer_list<Key> held;
    float gamepad;
    float expected;
  };
  // Either arrow alone gives -1 or 1 whatever the gamepad says. Both arrows cancel each other and
  // hand control to the gamepad. The gamepad value is clamped to [-1, 1], as 3.0 giving 1.0 shows.
  const Case cases[] = {
      {{Key::ArrowLeft}, 0.0f, -1.0f},
      {{Key::ArrowRight}, 0.0f, 1.0f},
      {{Key::ArrowLeft}, 0.7f, -1.0f},
      {{Key::ArrowRight}, -0.3f, 1.0f},
      {{Key::ArrowLeft, Key::ArrowRight}, 0.4f, 0.4f},  // both arrows: the gamepad
      {{Key::ArrowLeft, Key::ArrowRight}, 0.0f, 0.0f},
      {{}, -0.5f, -0.5f},
      {{}, 3.0f, 1.0f},
      {{}, -3.0f, -1.0f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(paddle_direction(with_keys({}, c.held), c.gamepad), c.expected)
        << "gamepad " << c.gamepad;
  }
}

// Pads as plain data; records what was asked so that the order of reading shows.
class FakeGamepad final : public platform::GamepadService {
 public:
  struct Pad {
    bool connected = true;
    float left = 0.0f, right = 0.0f;
    bool south = false, dpad_left = false, dpad_right = false;
  };
  // Reports one event per call until pending reaches zero, so read_gamepad faces a queue of a
  // length the test chooses.
  bool poll_event() override {
    if (pending == 0) return false;
    --pending;
    return true;
  }
  std::size_t pad_count() const override { return pads.size(); }
  bool connected(std::size_t pad) const override {
    // Records the pending count at the moment of the call. The vector is mutable because
    // connected() is const.
    read_with_pending.push_back(pending);
    return pads.at(pad).connected;
  }
  float axis(std::size_t pad, platform::GamepadAxis axis) const override {
    // Any axis other than LeftX reads the right stick.
    return axis == platform::GamepadAxis::LeftX ? pads.at(pad).left : pads.at(pad).right;
  }
  bool button(std::size_t pad, platform::GamepadButton button) const override {
    switch (button) {
      case platform::GamepadButton::South:
        return pads.at(pad).south;
      case platform::GamepadButton::DpadLeft:
        return pads.at(pad).dpad_left;
      case platform::GamepadButton::DpadRight:
        return pads.at(pad).dpad_right;
    }
    // Covers button values that the switch does not list.
    return false;
  }

  std::vector<Pad> pads;
  int pending = 0;
  mutable std::vector<int> read_with_pending;
};

TEST(ReadGamepad, DrainsEveryEventBeforeReadingTheFirstConnectedPad) {
  FakeGamepad gamepad;
  gamepad.pending = 5;
  // The first pad is unplugged, so the second, with its left stick at 0.5, is the one read. The
  // third is connected but never reached.
  gamepad.pads = {{false, -0.9f}, {true, 0.5f}, {true, -0.7f}};
  const GamepadReading reading = read_gamepad(gamepad);
  EXPECT_EQ(gamepad.pending, 0);
  ASSERT_FALSE(gamepad.read_with_pending.empty());
  // Every connected() call came after all five events had been polled.
  for (int pending : gamepad.read_with_pending) EXPECT_EQ(pending, 0);
  EXPECT_FLOAT_EQ(reading.dir, 0.5f);
  EXPECT_TRUE(reading.request);
}

TEST(ReadGamepad, NoConnectedPadGivesNothing) {
  FakeGamepad none;
  EXPECT_FLOAT_EQ(read_gamepad(none).dir, 0.0f);
  FakeGamepad unplugged;
  // The only pad is unplugged, even though its stick and south button are set, so neither a
  // direction nor a request comes through.
  unplugged.pads = {{false, 0.9f, 0.0f, true}};
  const GamepadReading reading = read_gamepad(unplugged);
  EXPECT_FLOAT_EQ(reading.dir, 0.0f);
  EXPECT_FALSE(reading.request);
}

TEST(ReadGamepad, LooksAtFourPadSlotsOnly) {
  FakeGamepad gamepad;
  // The one connected pad sits in the fifth slot, past the four that read_gamepad examines, so the
  // direction stays 0.
  gamepad.pads = {{false}, {false}, {false}, {false}, {true, 0.8f}};
  EXPECT_FLOAT_EQ(read_gamepad(gamepad).dir, 0.0f);
}

TEST(ReadGamepad, EqualStickMagnitudesGoToTheLeftStick) {
  FakeGamepad gamepad;
  // When both sticks have the same magnitude, the left stick's value is taken: 0.3 against -0.3
  // gives 0.3, and -0.4 against 0.4 gives -0.4.
  gamepad.pads = {{true, 0.3f, -0.3f}};
  EXPECT_FLOAT_EQ(read_gamepad(gamepad).dir, 0.3f);
  gamepad.pads = {{true, -0.4f, 0.4f}};
  EXPECT_FLOAT_EQ(read_gamepad(gamepad).dir, -0.4f);
}

}  // namespace
}  // namespace quorvane::engine

// The SDL game-controller service and the gamepad reading, driven through SDL's virtual joysticks.
#include "platform/gamepad.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <variant>
#include <vector>

#include "engine/controls.hpp"

namespace quorvane::platform {
namespace {

class VirtualPads : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the virtual pads of the test: no scanning of the machine's own devices.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    auto opened = open_gamepad_service();
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<GamepadService>>(opened))
        << std::get<std::string>(opened);
    service = std::move(std::get<std::unique_ptr<GamepadService>>(opened));
    if (SDL_NumJoysticks() != 0) GTEST_SKIP() << "a real joystick is attached";
  }
  void TearDown() override {
    while (!pads.empty()) detach_first();
    service.reset();
  }

  // Attaches a pad with every controller axis and button, in SDL's controller order.
  SDL_Joystick* attach() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "manette de test";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    EXPECT_NE(joystick, nullptr) << SDL_GetError();
    pads.push_back(joystick);
    return joystick;
  }
  void detach_first() {
    const SDL_JoystickID id = SDL_JoystickInstanceID(pads.front());
    SDL_JoystickClose(pads.front());
    pads.erase(pads.begin());
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
      if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
    }
  }

  std::unique_ptr<GamepadService> service;
  std::vector<SDL_Joystick*> pads;
};

struct PadCase {
  const char* name;
  Sint16 left, right;
  bool dpad_left, dpad_right, south;
  float dir;
  bool request;
};

class GamepadReadings : public VirtualPads, public ::testing::WithParamInterface<PadCase> {};

TEST_P(GamepadReadings, GiveTheDirectionAndTheLaunchRequest) {
  const PadCase c = GetParam();
  SDL_Joystick* pad = attach();
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, c.left);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, c.right);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT, c.dpad_left);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, c.dpad_right);
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, c.south);
  const engine::GamepadReading reading = engine::read_gamepad(*service);
  EXPECT_NEAR(reading.dir, c.dir, 1e-4f);
  EXPECT_EQ(reading.request, c.request);
}

INSTANTIATE_TEST_SUITE_P(
    Sdl, GamepadReadings,
    ::testing::Values(PadCase{"larger_right_stick", -3277, 9830, false, false, false, 0.3f, true},
                      PadCase{"tie_to_left_stick", 9830, -9830, false, false, false, 0.3f, true},
                      PadCase{"inside_dead_zone", 4915, 0, false, false, false, 0.0f, false},
                      PadCase{"just_past_dead_zone", 4916, 0, false, false, false, 4916.0f / 32767.0f, true},
                      PadCase{"half_push_unscaled", -16384, 0, false, false, false, -0.5f, true},
                      PadCase{"full_left", -32768, 0, false, false, false, -1.0f, true},
                      PadCase{"dpad_before_stick", 0, 30000, true, false, false, -1.0f, true},
                      PadCase{"both_dpad_right_wins", 0, 0, true, true, false, 1.0f, true},
                      PadCase{"south_only", 0, 0, false, false, true, 0.0f, true},
                      PadCase{"at_rest", 0, 0, false, false, false, 0.0f, false}),
    [](const ::testing::TestParamInfo<PadCase>& info) { return std::string(info.param.name); });

TEST_F(VirtualPads, TheFirstPadInSdlsOrderIsRead) {
  SDL_Joystick* first = attach();
  SDL_Joystick* second = attach();
  SDL_JoystickSetVirtualAxis(first, SDL_CONTROLLER_AXIS_LEFTX, 16384);
  SDL_JoystickSetVirtualAxis(second, SDL_CONTROLLER_AXIS_LEFTX, -24576);
  EXPECT_GT(engine::read_gamepad(*service).dir, 0.4f);
  EXPECT_EQ(service->pad_count(), 2u);
  detach_first();
  EXPECT_LT(engine::read_gamepad(*service).dir, -0.7f);
  EXPECT_EQ(service->pad_count(), 1u);
  detach_first();
  const engine::GamepadReading none = engine::read_gamepad(*service);
  EXPECT_EQ(none.dir, 0.0f);
  EXPECT_FALSE(none.request);
  EXPECT_EQ(service->pad_count(), 0u);
}

TEST_F(VirtualPads, DrainingLeavesEveryOtherEventToTheWindow) {
  SDL_Joystick* pad = attach();
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 20000);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_Event user{};
  user.type = SDL_USEREVENT;
  ASSERT_EQ(SDL_PushEvent(&user), 1);
  engine::read_gamepad(*service);
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_JOYAXISMOTION, SDL_CONTROLLERSENSORUPDATE), 0)
      << "controller events are taken";
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 1)
      << "other events stay in the queue";
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(VirtualPads, APadWithoutStickAxesGivesZero) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 0;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  pads.push_back(SDL_JoystickOpen(index));
  SDL_JoystickSetVirtualButton(pads.back(), SDL_CONTROLLER_BUTTON_A, 1);
  const engine::GamepadReading reading = engine::read_gamepad(*service);
  EXPECT_EQ(reading.dir, 0.0f);
  EXPECT_TRUE(reading.request);
  EXPECT_EQ(service->axis(0, GamepadAxis::LeftX), 0.0f);
}

}  // namespace
}  // namespace quorvane::platform

// The SDL game-controller service and the gamepad reading, driven through SDL's virtual joysticks.
#include "platform/gamepad.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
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
  SDL_Joystick* attach(Uint16 vendor_id = 0, Uint16 product_id = 0) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = vendor_id;
    desc.product_id = product_id;
    desc.name = "manette de test";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    EXPECT_NE(joystick, nullptr) << SDL_GetError();
    pads.push_back(joystick);
    return joystick;
  }
  // A pad that SDL takes for a Nintendo Switch Pro Controller, with the mapping that SDL itself
  // chose for that pad, plugged in by wire, when the subsystem started: it names the face
  // buttons by their labels or by their places as the hint said then. The hint condition is
  // dropped so that the mapping is taken as chosen. In it raw button 0 is the lower face button
  // (printed "B" on this pad) and raw button 1 the right-hand one (printed "A").
  SDL_Joystick* attach_nintendo_pad() {
    SDL_Joystick* joystick = attach(0x057e, 0x2009);
    EXPECT_EQ(SDL_GameControllerTypeForIndex(SDL_NumJoysticks() - 1),
              SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO);
    char* chosen = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(kWiredSwitchPro));
    EXPECT_NE(chosen, nullptr) << "SDL has no mapping of its own for the wired Switch Pro Controller";
    if (joystick == nullptr || chosen == nullptr) return nullptr;
    std::string mapping = chosen;
    SDL_free(chosen);
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick), guid, sizeof guid);
    mapping.replace(0, mapping.find(','), guid);
    const std::size_t hint = mapping.find("hint:");
    if (hint != std::string::npos) mapping.erase(hint, mapping.find(',', hint) + 1 - hint);
    EXPECT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
    return joystick;
  }
  static constexpr const char* kWiredSwitchPro = "030000007e0500000920000011810000";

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

// Says the case in ctest's list and in failures, instead of a dump of its bytes.
void PrintTo(const PadCase& c, std::ostream* os) {
  *os << c.name << ": sticks " << c.left << " / " << c.right << ", d-pad" << (c.dpad_left ? " left" : "")
      << (c.dpad_right ? " right" : "") << (c.dpad_left || c.dpad_right ? "" : " none") << ", South "
      << (c.south ? "held" : "up") << " -> direction " << c.dir << (c.request ? ", launch" : ", no launch");
}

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

// The lower face button launches on every pad, Nintendo's included, where SDL would otherwise
// call the right-hand button A.
TEST_F(VirtualPads, TheLowerFaceButtonIsSouthOnANintendoPad) {
  SDL_Joystick* pad = attach_nintendo_pad();
  ASSERT_NE(pad, nullptr);
  const std::pair<int, bool> presses[] = {{0, true}, {1, false}};  // raw button, read as South
  for (const auto& [raw, south] : presses) {
    SCOPED_TRACE(testing::Message() << "raw button " << raw);
    for (int button = 0; button < 4; ++button) SDL_JoystickSetVirtualButton(pad, button, button == raw);
    while (service->poll_event()) {
    }
    ASSERT_EQ(service->pad_count(), 1u);
    EXPECT_EQ(service->button(0, GamepadButton::South), south);
  }
}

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

// What the application object holds is let go in the order its fields are listed: the game first,
// the sound bank's output before its sounds, the trophy texture last.
#include "engine/app.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_output.hpp"
#include "platform/mixer.hpp"
#include "support/fake_texture_store.hpp"

namespace quorvane::engine {
namespace {

class LoggedGamepad final : public platform::GamepadService {
 public:
  explicit LoggedGamepad(std::function<void(const std::string&)> note) : note_(std::move(note)) {}
  ~LoggedGamepad() override { note_("gamepad"); }
  bool poll_event() override { return false; }
  std::size_t pad_count() const override { return 0; }
  bool connected(std::size_t) const override { return false; }
  float axis(std::size_t, platform::GamepadAxis) const override { return 0.0f; }
  bool button(std::size_t, platform::GamepadButton) const override { return false; }

 private:
  std::function<void(const std::string&)> note_;
};

TEST(AppTest, DestructionReleasesEveryFieldInTheOrderOfTheFields) {
  std::vector<std::string> log;
  auto [sender, receiver] = online::make_update_channel();
  // The receiving end leaves no trace of its own: each later release first asks the sending end
  // whether it is still heard.
  bool receiver_dropped = false;
  auto note_receiver = [&] {
    if (!receiver_dropped && sender.send(online::UpdateInfo{}).has_value()) {
      receiver_dropped = true;
      log.push_back("update_receiver");
    }
  };
  auto note = [&](const std::string& what) {
    note_receiver();
    log.push_back(what);
  };

  testing::FakeTextureStore textures;
  textures.on_free = [&](const std::string& name) { note("texture " + name); };
  const platform::RgbaImage pixel{{255, 255, 255, 255}, 1, 1};

  auto app = std::make_unique<App>();
  app->playing.emplace();
  app->playing->stereogram_texture =
      textures.create("stereogram", platform::view_of(pixel), platform::TextureFilter::Nearest);
  // An output made by hand, without a device: its mixer goes when it is closed.
  auto output = std::make_unique<platform::AudioOutput>();
  output->mixer =
      std::shared_ptr<platform::Mixer>(new platform::Mixer(2, 48000), [&](platform::Mixer* mixer) {
        note("output");
        delete mixer;
      });
  app->sound_bank.output = std::move(output);
  for (std::size_t kind = 0; kind < kSoundKindCount; ++kind) {
    app->sound_bank.sounds[kind].samples = std::shared_ptr<const std::vector<float>>(
        new std::vector<float>(8, 0.5f), [&, kind](const std::vector<float>* samples) {
          note("sound " + std::to_string(kind));
          delete samples;
        });
  }
  app->gamepad = std::make_unique<LoggedGamepad>(note);
  app->update_receiver.emplace(std::move(receiver));
  app->update_info = online::UpdateInfo{"9.0.0", "https://example.invalid/"};
  app->trophy_image = pixel;
  app->trophy_texture = textures.create("trophy", platform::view_of(pixel), platform::TextureFilter::Linear);
  app->screen = Screen::Playing;

  app.reset();
  note_receiver();
  EXPECT_THAT(log, ::testing::ElementsAre("texture stereogram", "output", "sound 0", "sound 1", "sound 2",
                                          "sound 3", "gamepad", "update_receiver", "texture trophy"));
  EXPECT_EQ(textures.live_count(), 0u);
}

}  // namespace
}  // namespace quorvane::engine

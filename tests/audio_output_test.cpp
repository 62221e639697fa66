// The game's audio output on SDL's real audio layer: the disk driver stands in for a sound card
// and an unknown driver for a machine without one.
#include "platform/audio_output.hpp"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets.hpp"
#include "engine/sounds.hpp"

namespace quorvane::engine {
namespace {

const std::string kUnavailable = "son indisponible : impossible d'ouvrir le périphérique de sortie (";

class AudioOutputTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "something left SDL's audio subsystem running";
    const char* old = std::getenv("SDL_AUDIODRIVER");
    had_driver_ = old != nullptr;
    if (had_driver_) old_driver_ = old;
    file_ = std::filesystem::temp_directory_path() /
            ("quorvane_disk_audio_" + std::to_string(::getpid()) + "_" +
             testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw");
    std::filesystem::remove(file_);
  }
  void TearDown() override {
    bank_.output.reset();
    if (had_driver_) {
      ::setenv("SDL_AUDIODRIVER", old_driver_.c_str(), 1);
    } else {
      ::unsetenv("SDL_AUDIODRIVER");
    }
    ::unsetenv("SDL_DISKAUDIOFILE");
    std::filesystem::remove(file_);
  }

  void use_disk_driver(const std::filesystem::path& file) {
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  }

  // Waits for the audio thread to take every voice to its end; the disk driver runs in real time.
  void wait_until_played() {
    ASSERT_TRUE(bank_.output);
    for (int i = 0; i < 1000 && platform::mixer_voice_count(*bank_.output->mixer) > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(platform::mixer_voice_count(*bank_.output->mixer), 0u) << "the sound never finished";
  }

  std::vector<float> written_samples() const {
    std::ifstream in(file_, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }

  SoundBank bank_;
  std::filesystem::path file_;
  bool had_driver_ = false;
  std::string old_driver_;
};

// The one line of a failed opening, whose reason (SDL's own text here) names `cause`.
void expect_unavailable_line(const std::string& written, const std::string& cause) {
  EXPECT_THAT(written, testing::StartsWith(kUnavailable));
  EXPECT_THAT(written, testing::EndsWith(")\n"));
  EXPECT_THAT(written, testing::HasSubstr(cause));
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
}

double energy(const std::vector<float>& samples) {
  double sum = 0.0;
  for (const float s : samples) sum += static_cast<double>(s) * s;
  return sum;
}

// Energy per second of one channel of interleaved samples; it is kept across rate changes.
double channel_energy_rate(const std::vector<float>& samples, std::uint16_t channels, std::uint16_t channel,
                           std::uint32_t rate) {
  double sum = 0.0;
  for (std::size_t i = channel; i < samples.size(); i += channels)
    sum += static_cast<double>(samples[i]) * samples[i];
  return sum / rate;
}

constexpr Asset kGameAssets[kSoundKindCount] = {Asset::WallBounce, Asset::PaddleHit, Asset::Miss,
                                                Asset::LevelUp};

TEST_F(AudioOutputTest, AGameOpensTheDevicePlaysIntoItAndClosesItQuietly) {
  use_disk_driver(file_);
  bank_.sounds[static_cast<std::size_t>(SoundKind::PaddleHit)] = decode_sound(asset_bytes(Asset::PaddleHit));
  const DecodedSound& hit = bank_.sounds[static_cast<std::size_t>(SoundKind::PaddleHit)];

  open_sound_output(bank_);  // SDL's disk driver announces itself here; real drivers do not
  ASSERT_TRUE(bank_.output);
  const platform::Mixer& mixer = *bank_.output->mixer;
  EXPECT_GE(mixer.channels, 1);
  EXPECT_GT(mixer.sample_rate, 0u);
  const std::uint16_t channels = mixer.channels;
  const std::uint32_t rate = mixer.sample_rate;

  testing::internal::CaptureStderr();
  play_sound(bank_, SoundKind::PaddleHit);
  wait_until_played();
  close_sound_output(bank_);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "playing and closing print nothing";
  EXPECT_FALSE(bank_.output);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "outside a game no audio device is held";

  // The device wrote 32-bit floats in the mixer's format; the sound's energy is all there (the
  // energy per second is kept across rate and channel changes, so compare through them).
  const std::vector<float> written = written_samples();
  ASSERT_FALSE(written.empty());
  const double sound_energy = energy(*hit.samples) / hit.sample_rate / hit.channels;
  const double written_energy = energy(written) / rate / channels;
  EXPECT_NEAR(written_energy, sound_energy, sound_energy * 0.05);

  // Closed means closed: nothing more reaches the file.
  const auto size = std::filesystem::file_size(file_);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(std::filesystem::file_size(file_), size);
}

TEST_F(AudioOutputTest, AnotherOpenReplacesTheOutputAndReleasesTheOldOne) {
  use_disk_driver(file_);
  open_sound_output(bank_);
  ASSERT_TRUE(bank_.output);
  const std::weak_ptr<platform::Mixer> first = bank_.output->mixer;

  open_sound_output(bank_);
  ASSERT_TRUE(bank_.output);
  EXPECT_TRUE(first.expired()) << "the previous stream and mixer are gone";
  close_sound_output(bank_);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "each open is matched by its close";
}

TEST_F(AudioOutputTest, NoUsableDeviceWritesOneLineEachGameAndLeavesTheGameSilent) {
  ::setenv("SDL_AUDIODRIVER", "quorvane-no-such-driver", 1);
  bank_.sounds[0] = decode_sound(asset_bytes(Asset::WallBounce));

  for (int game = 0; game < 2; ++game) {  // the next game tries the device again
    SCOPED_TRACE(game);
    testing::internal::CaptureStderr();
    open_sound_output(bank_);
    play_sound(bank_, SoundKind::WallBounce);
    close_sound_output(bank_);
    expect_unavailable_line(testing::internal::GetCapturedStderr(), "'quorvane-no-such-driver'");
    EXPECT_FALSE(bank_.output);
    EXPECT_EQ(bank_.sounds[0].samples.use_count(), 1) << "nothing took the sound";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }

  // Once a device is there again, the next game has sound.
  use_disk_driver(file_);
  open_sound_output(bank_);
  EXPECT_TRUE(bank_.output);
}

TEST_F(AudioOutputTest, AFailedOpenReleasesTheOutputOfThePreviousGame) {
  use_disk_driver(file_);
  open_sound_output(bank_);
  ASSERT_TRUE(bank_.output);
  const std::weak_ptr<platform::Mixer> previous = bank_.output->mixer;

  // The disk driver cannot open a file in a folder that does not exist.
  use_disk_driver(file_.parent_path() / "quorvane-missing-folder" / "out.raw");
  testing::internal::CaptureStderr();
  open_sound_output(bank_);
  expect_unavailable_line(testing::internal::GetCapturedStderr(), "quorvane-missing-folder");
  EXPECT_FALSE(bank_.output);
  EXPECT_TRUE(previous.expired());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// Outputs of 3, 5 and 7 channels (2.1, 4.1, 6.1) are the ones SDL's whole-buffer converter
// cannot resample to; the disk driver opens them as asked. Devices of more than 8 channels
// (PulseAudio and PipeWire sinks have up to 32) are opened with 8, SDL's most, for the sound
// server to mix down. Every sound of the game must reach each output, on the front left and right
// as SDL's layout puts it, with its whole energy.
TEST_F(AudioOutputTest, EverySoundReachesOutputsOfEveryChannelCountADeviceReports) {
  struct Format {
    std::uint16_t channels;  // as the device reports it
    std::uint32_t rate;
    std::uint16_t opened_channels;
  };
  for (const Format format :
       {Format{3, 48000, 3}, Format{5, 44100, 5}, Format{7, 22050, 7}, Format{9, 48000, 8},
        Format{12, 48000, 8}, Format{16, 44100, 8}, Format{32, 48000, 8}}) {
    SCOPED_TRACE(testing::Message() << format.channels << " channels at " << format.rate << " Hz");
    use_disk_driver(file_);
    for (std::size_t kind = 0; kind < kSoundKindCount; ++kind)
      bank_.sounds[kind] = decode_sound(asset_bytes(kGameAssets[kind]));
    testing::internal::CaptureStderr();
    open_sound_output(bank_, platform::AudioFormat{format.channels, format.rate});
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::Not(testing::HasSubstr("son indisponible")));
    ASSERT_TRUE(bank_.output);
    ASSERT_EQ(bank_.output->mixer->channels, format.opened_channels);
    ASSERT_EQ(bank_.output->mixer->sample_rate, format.rate);

    for (std::size_t kind = 0; kind < kSoundKindCount; ++kind)
      play_sound(bank_, static_cast<SoundKind>(kind));
    EXPECT_EQ(platform::mixer_voice_count(*bank_.output->mixer), kSoundKindCount) << "a sound was dropped";
    wait_until_played();
    close_sound_output(bank_);

    const std::vector<float> written = written_samples();
    for (std::uint16_t side = 0; side < 2; ++side) {
      SCOPED_TRACE(side == 0 ? "front left" : "front right");
      double expected = 0.0;
      for (const DecodedSound& sound : bank_.sounds) {
        const std::uint16_t source = sound.channels == 1 ? 0 : side;
        expected += channel_energy_rate(*sound.samples, sound.channels, source, sound.sample_rate);
      }
      EXPECT_NEAR(channel_energy_rate(written, format.opened_channels, side, format.rate), expected,
                  expected * 0.05);
    }
    std::filesystem::remove(file_);
  }
}

// A sound SDL cannot convert (here one of 9 channels, beyond SDL's 8) is reported once, when the
// output opens; its plays are then silent, quiet and not tried again, and the others play.
TEST_F(AudioOutputTest, ASoundThatCannotBeConvertedIsReportedOnceWhenTheOutputOpens) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  bank_.sounds[0] = decode_sound(asset_bytes(Asset::WallBounce));
  DecodedSound& wide = bank_.sounds[static_cast<std::size_t>(SoundKind::PaddleHit)];
  wide.channels = 9;
  wide.sample_rate = 44100;
  wide.samples = std::make_shared<const std::vector<float>>(9 * 100, 0.25f);

  testing::internal::CaptureStderr();
  open_sound_output(bank_, platform::AudioFormat{2, 48000});
  EXPECT_THAT(
      testing::internal::GetCapturedStderr(),
      testing::MatchesRegex("son indisponible : impossible de convertir le son PaddleHit vers la sortie "
                            "\\(2 canaux, 48000 Hz\\) \\([^\n]+\\)\n"));
  ASSERT_TRUE(bank_.output);

  testing::internal::CaptureStderr();
  SDL_ClearError();
  for (int play = 0; play < 3; ++play) play_sound(bank_, SoundKind::PaddleHit);
  EXPECT_EQ(platform::mixer_voice_count(*bank_.output->mixer), 0u);
  EXPECT_STREQ(SDL_GetError(), "") << "a play tried the conversion again";
  play_sound(bank_, SoundKind::WallBounce);
  EXPECT_EQ(platform::mixer_voice_count(*bank_.output->mixer), 1u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "plays say nothing";
  close_sound_output(bank_);
}

}  // namespace
}  // namespace quorvane::engine

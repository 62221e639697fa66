// The four embedded sounds, decoded once, and playing them through the game's audio output.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio_output.hpp"

namespace quorvane::engine {

enum class SoundKind : std::uint8_t { WallBounce, PaddleHit, Miss, LevelUp };
inline constexpr std::size_t kSoundKindCount = 4;

struct SoundDuration {
  std::uint64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
};

struct DecodedSound {
  std::shared_ptr<const std::vector<float>> samples;  // interleaved by channel
  std::uint64_t position = 0;  // stays 0, unread: each play is a voice of its own, from the first sample
  std::uint16_t channels = 1;
  std::uint32_t sample_rate = 1;
  SoundDuration duration;
};

struct SoundBank {
  SoundBank();
  ~SoundBank();  // as release_sound_bank
  SoundBank(SoundBank&&) noexcept;
  SoundBank& operator=(SoundBank&&) noexcept;
  std::unique_ptr<platform::AudioOutput> output;  // absent outside a game
  std::array<DecodedSound, kSoundKindCount> sounds;
};

// Decodes a whole WAV file; a file that cannot be decoded stops the program.
DecodedSound decode_sound(std::span<const std::uint8_t> file);

// Opens the default output for a game, replacing any output still open, and converts the sounds
// to its format; a failure writes one line, leaves the output absent and the game silent. A sound
// that cannot be converted writes one line of its own and stays silent for the game. A format
// given stands in for the one the device reports (see open_default_audio_output). Closing stops
// every sound and prints nothing.
void open_sound_output(SoundBank& bank, std::optional<platform::AudioFormat> reported = std::nullopt);
void close_sound_output(SoundBank& bank);

// Closes the output, which silences every sound still playing, then lets go of the sounds, in
// the order of their kinds.
void release_sound_bank(SoundBank& bank);

// Starts a copy of the sound on the open output; nothing without one.
void play_sound(const SoundBank& bank, SoundKind kind);

}  // namespace quorvane::engine

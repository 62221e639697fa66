#include "engine/sounds.hpp"

#include <SDL.h>

#include <cstring>
#include <string>
#include <utility>
#include <variant>

#include "platform/audio_output.hpp"
#include "platform/log.hpp"

namespace quorvane::engine {
namespace {

constexpr const char* kSoundNames[kSoundKindCount] = {"WallBounce", "PaddleHit", "Miss", "LevelUp"};

constexpr const char* kUndecodable = "les sons embarqués doivent être des fichiers audio valides: ";

[[noreturn]] void stop_undecodable(const std::string& reason) {
  platform::fatal(kUndecodable + reason);
}

SoundDuration duration_of(std::uint64_t samples, std::uint16_t channels, std::uint32_t sample_rate) {
  const std::uint64_t nanoseconds = samples * 1'000'000'000ull / sample_rate / channels;
  return {nanoseconds / 1'000'000'000ull, static_cast<std::uint32_t>(nanoseconds % 1'000'000'000ull)};
}

}  // namespace

SoundBank::SoundBank() = default;
SoundBank::~SoundBank() {
  release_sound_bank(*this);
}
SoundBank::SoundBank(SoundBank&&) noexcept = default;
SoundBank& SoundBank::operator=(SoundBank&&) noexcept = default;

DecodedSound decode_sound(std::span<const std::uint8_t> file) {
  SDL_RWops* cursor = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
  if (cursor == nullptr) stop_undecodable(SDL_GetError());
  SDL_AudioSpec wav_format{};
  Uint8* pcm = nullptr;
  Uint32 pcm_bytes = 0;
  if (SDL_LoadWAV_RW(cursor, 1, &wav_format, &pcm, &pcm_bytes) == nullptr) stop_undecodable(SDL_GetError());
  const std::uint16_t channels = wav_format.channels;
  const std::uint32_t sample_rate = wav_format.freq > 0 ? static_cast<std::uint32_t>(wav_format.freq) : 0;
  if (channels == 0 || sample_rate == 0) {
    SDL_FreeWAV(pcm);
    stop_undecodable("no channel or a sample rate of 0");
  }

  // Integer PCM becomes floats in [-1, 1) by SDL's own mapping; channels and rate stay as they are.
  SDL_AudioCVT cvt;
  const int needed = SDL_BuildAudioCVT(&cvt, wav_format.format, wav_format.channels, wav_format.freq,
                                       AUDIO_F32SYS, wav_format.channels, wav_format.freq);
  if (needed < 0) {
    SDL_FreeWAV(pcm);
    stop_undecodable(SDL_GetError());
  }
  std::vector<Uint8> work(static_cast<std::size_t>(pcm_bytes) * static_cast<std::size_t>(cvt.len_mult));
  if (pcm_bytes > 0) std::memcpy(work.data(), pcm, pcm_bytes);
  SDL_FreeWAV(pcm);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(pcm_bytes);
  cvt.len_cvt = cvt.len;
  if (needed == 1 && SDL_ConvertAudio(&cvt) != 0) stop_undecodable(SDL_GetError());

  std::vector<float> samples(static_cast<std::size_t>(cvt.len_cvt) / sizeof(float));
  if (!samples.empty()) std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));

  DecodedSound sound;
  sound.channels = channels;
  sound.sample_rate = sample_rate;
  sound.duration = duration_of(samples.size(), channels, sample_rate);
  sound.samples = std::make_shared<const std::vector<float>>(std::move(samples));
  sound.position = 0;
  return sound;
}

void open_sound_output(SoundBank& bank, std::optional<platform::AudioFormat> reported) {
  // The previous game's output goes first: the audio thread takes one request at a time.
  bank.output.reset();
  auto opened = platform::open_default_audio_output(reported);
  if (auto* error = std::get_if<std::string>(&opened)) {
    platform::write_error_line("son indisponible : impossible d'ouvrir le périphérique de sortie (" + *error +
                               ")");
    return;
  }
  bank.output = std::move(std::get<std::unique_ptr<platform::AudioOutput>>(opened));
  // Each sound is converted to the device's format here, once per game, so that a play during
  // the game only hands over a reference. A sound that cannot be converted stays silent, and
  // the mixer keeps that outcome: its plays are not tried again.
  platform::Mixer& mixer = *bank.output->mixer;
  for (std::size_t kind = 0; kind < kSoundKindCount; ++kind) {
    const DecodedSound& sound = bank.sounds[kind];
    if (!sound.samples) continue;  // an entry a test left empty
    if (platform::mixer_prepare(mixer, sound.samples, sound.channels, sound.sample_rate)) continue;
    platform::write_error_line("son indisponible : impossible de convertir le son " +
                               std::string(kSoundNames[kind]) + " vers la sortie (" +
                               std::to_string(mixer.channels) +
                               (mixer.channels == 1 ? " canal, " : " canaux, ") +
                               std::to_string(mixer.sample_rate) + " Hz) (" + SDL_GetError() + ")");
  }
}

void close_sound_output(SoundBank& bank) {
  bank.output.reset();
}

void release_sound_bank(SoundBank& bank) {
  close_sound_output(bank);
  for (DecodedSound& sound : bank.sounds) sound.samples.reset();
}

void play_sound(const SoundBank& bank, SoundKind kind) {
  if (!bank.output) return;
  // A new voice from the first sample, sharing the entry's samples.
  const DecodedSound& entry = bank.sounds[static_cast<std::size_t>(kind)];
  platform::mixer_add(*bank.output->mixer, entry.samples, entry.channels, entry.sample_rate);
}

}  // namespace quorvane::engine

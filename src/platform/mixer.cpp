#include "platform/mixer.hpp"

#include <SDL_audio.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <optional>

namespace quorvane::platform {
namespace {

bool same_format(const Mixer& mixer, std::uint16_t channels, std::uint32_t sample_rate) {
  return channels == mixer.channels && sample_rate == mixer.sample_rate;
}

// The whole sound through one SDL conversion. The resampler then sees every frame in one run, so
// the copy has no join where it could jump or lose a fraction of a frame (which feeding a
// streaming converter piece by piece does), and its length is the sound's own at the new rate.
std::optional<std::vector<float>> convert(const std::vector<float>& samples, std::uint16_t channels,
                                          std::uint32_t sample_rate, const Mixer& mixer) {
  if (sample_rate > INT_MAX || mixer.sample_rate > INT_MAX) return std::nullopt;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_F32SYS, static_cast<Uint8>(channels), static_cast<int>(sample_rate),
                        AUDIO_F32SYS, static_cast<Uint8>(mixer.channels),
                        static_cast<int>(mixer.sample_rate)) < 0)
    return std::nullopt;
  const std::size_t whole = samples.size() - samples.size() % channels;
  if (whole == 0) return std::vector<float>{};
  const std::size_t bytes = whole * sizeof(float);
  if (bytes > static_cast<std::size_t>(INT_MAX / cvt.len_mult)) return std::nullopt;

  // SDL converts in place in a buffer `len_mult` times the input.
  std::vector<float> work(whole * static_cast<std::size_t>(cvt.len_mult));
  std::memcpy(work.data(), samples.data(), bytes);
  cvt.buf = reinterpret_cast<Uint8*>(work.data());
  cvt.len = static_cast<int>(bytes);
  if (SDL_ConvertAudio(&cvt) != 0) return std::nullopt;
  const std::size_t out = static_cast<std::size_t>(cvt.len_cvt) / sizeof(float);
  work.resize(out - out % mixer.channels);
  work.shrink_to_fit();
  return work;
}

const PreparedSound* find_prepared(const Mixer& mixer, const SharedSamples& samples, std::uint16_t channels,
                                   std::uint32_t sample_rate) {
  for (const PreparedSound& sound : mixer.prepared) {
    if (sound.source == samples && sound.channels == channels && sound.sample_rate == sample_rate)
      return &sound;
  }
  return nullptr;
}

bool playable(const SharedSamples& samples, std::uint16_t channels, std::uint32_t sample_rate) {
  return samples && channels > 0 && sample_rate > 0;
}

}  // namespace

Mixer::Mixer(std::uint16_t channels, std::uint32_t sample_rate)
    : channels(std::max<std::uint16_t>(channels, 1)), sample_rate(std::max<std::uint32_t>(sample_rate, 1)) {}

bool mixer_prepare(Mixer& mixer, SharedSamples samples, std::uint16_t channels, std::uint32_t sample_rate) {
  if (!playable(samples, channels, sample_rate)) return false;
  if (same_format(mixer, channels, sample_rate)) return true;
  if (find_prepared(mixer, samples, channels, sample_rate) != nullptr) return true;
  std::optional<std::vector<float>> converted = convert(*samples, channels, sample_rate, mixer);
  if (!converted) return false;
  mixer.prepared.push_back(PreparedSound{std::move(samples), channels, sample_rate,
                                         std::make_shared<const std::vector<float>>(std::move(*converted))});
  return true;
}

bool mixer_add(Mixer& mixer, const SharedSamples& samples, std::uint16_t channels,
               std::uint32_t sample_rate) {
  if (!playable(samples, channels, sample_rate)) return false;
  SharedSamples ready;
  if (same_format(mixer, channels, sample_rate)) {
    ready = samples;
  } else if (const PreparedSound* prepared = find_prepared(mixer, samples, channels, sample_rate)) {
    ready = prepared->converted;
  } else {
    std::optional<std::vector<float>> converted = convert(*samples, channels, sample_rate, mixer);
    if (!converted) return false;
    ready = std::make_shared<const std::vector<float>>(std::move(*converted));
  }

  // The node is made here, on the caller's thread; the audio thread only splices it.
  std::list<Voice> voice(1);
  voice.front().end = ready->size() - ready->size() % mixer.channels;
  voice.front().samples = std::move(ready);

  std::list<Voice> finished;
  {
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer.queued.splice(mixer.queued.end(), voice);
    finished.splice(finished.end(), mixer.retired);
    ++mixer.live;
  }
  return true;  // `finished` is freed here, outside the lock
}

void mixer_mix(Mixer& mixer, float* out, std::size_t frames) {
  const std::size_t count = frames * mixer.channels;
  std::fill(out, out + count, 0.0f);
  {
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer.playing.splice(mixer.playing.end(), mixer.queued);
    mixer.retired.splice(mixer.retired.end(), mixer.ended);
  }

  for (auto it = mixer.playing.begin(); it != mixer.playing.end();) {
    const auto next = std::next(it);
    Voice& voice = *it;
    const std::size_t take = std::min(count, voice.end - voice.position);
    const float* from = voice.samples->data() + voice.position;
    for (std::size_t i = 0; i < take; ++i) out[i] += from[i];
    voice.position += take;
    if (voice.position == voice.end) {
      mixer.ended.splice(mixer.ended.end(), mixer.playing, it);
      --mixer.live;
    }
    it = next;
  }

  for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::size_t mixer_voice_count(Mixer& mixer) {
  return mixer.live.load();
}

}  // namespace quorvane::platform

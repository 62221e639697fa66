#include "platform/mixer.hpp"

#include <SDL_audio.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>

namespace quorvane::platform {
namespace {

bool same_format(const Mixer& mixer, std::uint16_t channels, std::uint32_t sample_rate) {
  return channels == mixer.channels && sample_rate == mixer.sample_rate;
}

// SDL's audio stream converts between any two formats SDL can open, whatever the channel counts
// (its whole-buffer converter cannot resample at 3, 5 or 7 channels). The stream holds back the
// last stretch of its input as look-ahead for the resampler until more input comes, and a second
// put would start the resampler afresh, leaving a join. So the sound goes in with silence after
// it, in one put and one resampler run; the copy is then cut to the sound's own length at the
// new rate. Silence for 4,096 frames of the lower rate is well past the resampler's reach.
constexpr std::size_t kTrailingSilence = 4096;

std::optional<std::vector<float>> convert(const std::vector<float>& samples, std::uint16_t channels,
                                          std::uint32_t sample_rate, const Mixer& mixer) {
  if (sample_rate > INT_MAX || mixer.sample_rate > INT_MAX || channels > UINT8_MAX ||
      mixer.channels > UINT8_MAX) {
    SDL_SetError("no conversion from %u channels at %u Hz to %u channels at %u Hz", channels, sample_rate,
                 mixer.channels, mixer.sample_rate);
    return std::nullopt;
  }
  const std::size_t frames = samples.size() / channels;
  if (frames == 0) return std::vector<float>{};
  const std::uint64_t lower_rate = std::min(sample_rate, mixer.sample_rate);
  const std::uint64_t silence = (kTrailingSilence * sample_rate + lower_rate - 1) / lower_rate;
  const std::uint64_t wanted =
      (static_cast<std::uint64_t>(frames) * mixer.sample_rate + sample_rate / 2) / sample_rate;
  // SDL counts the bytes of its input and output together in an int.
  const std::uint64_t in_bytes = (frames + silence) * channels * sizeof(float);
  const std::uint64_t out_bytes =
      (wanted + silence * mixer.sample_rate / sample_rate + 1) * mixer.channels * sizeof(float);
  if (in_bytes + out_bytes > INT_MAX / 2) {
    SDL_SetError("sound too long to convert: %zu frames", frames);
    return std::nullopt;
  }

  SDL_AudioStream* stream = SDL_NewAudioStream(
      AUDIO_F32SYS, static_cast<Uint8>(channels), static_cast<int>(sample_rate), AUDIO_F32SYS,
      static_cast<Uint8>(mixer.channels), static_cast<int>(mixer.sample_rate));
  if (stream == nullptr) return std::nullopt;
  std::vector<float> padded;
  padded.reserve((frames + silence) * channels);
  padded.assign(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(frames * channels));
  padded.resize((frames + silence) * channels, 0.0f);
  std::optional<std::vector<float>> converted;
  if (SDL_AudioStreamPut(stream, padded.data(), static_cast<int>(padded.size() * sizeof(float))) == 0 &&
      SDL_AudioStreamFlush(stream) == 0) {
    padded = {};
    const std::size_t bytes = wanted * mixer.channels * sizeof(float);
    if (static_cast<std::uint64_t>(SDL_AudioStreamAvailable(stream)) < bytes) {
      SDL_SetError("the converter gave less than the %zu frames of the sound",
                   static_cast<std::size_t>(wanted));
    } else {
      std::vector<float> out(wanted * mixer.channels);
      if (SDL_AudioStreamGet(stream, out.data(), static_cast<int>(bytes)) == static_cast<int>(bytes))
        converted = std::move(out);
    }
  }
  SDL_FreeAudioStream(stream);
  return converted;
}

// The sound's copy in the mixer's format, made on its first use and kept, failure included, so
// that a sound SDL cannot convert costs one attempt per output and not one per play.
const PreparedSound& prepare(Mixer& mixer, SharedSamples samples, std::uint16_t channels,
                             std::uint32_t sample_rate) {
  for (const PreparedSound& sound : mixer.prepared) {
    if (sound.source == samples && sound.channels == channels && sound.sample_rate == sample_rate)
      return sound;
  }
  std::optional<std::vector<float>> converted = convert(*samples, channels, sample_rate, mixer);
  PreparedSound sound{std::move(samples), channels, sample_rate, nullptr};
  if (converted) sound.converted = std::make_shared<const std::vector<float>>(std::move(*converted));
  mixer.prepared.push_back(std::move(sound));
  return mixer.prepared.back();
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
  return prepare(mixer, std::move(samples), channels, sample_rate).converted != nullptr;
}

bool mixer_add(Mixer& mixer, const SharedSamples& samples, std::uint16_t channels,
               std::uint32_t sample_rate) {
  if (!playable(samples, channels, sample_rate)) return false;
  SharedSamples ready = same_format(mixer, channels, sample_rate)
                            ? samples
                            : prepare(mixer, samples, channels, sample_rate).converted;
  if (!ready) return false;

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

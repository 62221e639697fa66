#include "platform/mixer.hpp"

#include <algorithm>
#include <iterator>

namespace quorvane::platform {
namespace {

// Input handed to a converter at a time: long enough for few pieces per sound, short enough to
// keep one pass of the audio thread well under its buffer's length.
constexpr std::size_t kFeedFrames = 4096;

// SDL's resampler turns each piece on its own into floor(frames * ratio) frames, ratio being the
// rates' quotient in single precision, and starts each piece at a whole frame: the fraction
// dropped per piece shortens the sound and jumps its phase. A piece length whose output comes
// out (nearly) whole avoids both.
std::size_t piece_frames_for(std::uint32_t from_rate, std::uint32_t to_rate) {
  if (from_rate == to_rate) return kFeedFrames;
  const double ratio = static_cast<double>(static_cast<float>(to_rate) / static_cast<float>(from_rate));
  std::size_t best = kFeedFrames;
  double best_loss = 1.0;
  for (std::size_t frames = kFeedFrames; frames < kFeedFrames * 2 && best_loss > 1e-6; ++frames) {
    const double out = static_cast<double>(frames) * ratio;
    const double loss = out - static_cast<double>(static_cast<std::uint64_t>(out));
    if (loss < best_loss) {
      best = frames;
      best_loss = loss;
    }
  }
  return best;
}

// SDL's converter holds back its last few frames and a flush loses some of them, so the sound
// is followed by silence instead, and the voice stops after exactly its own length.
constexpr std::size_t kMaxChannels = 8;  // the most SDL's converter takes
constexpr std::size_t kSilenceFrames = 256;
const float kSilence[kSilenceFrames * kMaxChannels] = {};
constexpr int kMaxStalls = 8;

std::size_t whole_frames_end(const Voice& voice) {
  const std::size_t size = voice.samples->size();
  return size - size % voice.channels;
}

// Hands the converter the next piece of the sound, then silence once all of it is in.
bool feed(Voice& voice) {
  const std::size_t end = whole_frames_end(voice);
  const float* from = kSilence;
  std::size_t count = kSilenceFrames * voice.channels;
  if (voice.position < end) {
    from = voice.samples->data() + voice.position;
    count = std::min(voice.piece_frames * voice.channels, end - voice.position);
    voice.position += count;
  }
  return SDL_AudioStreamPut(voice.converter, from, static_cast<int>(count * sizeof(float))) == 0;
}

// Adds the voice's next frames to `out` (`frames` frames of `channels` samples); true once the
// voice has delivered its whole length.
bool mix_voice(Voice& voice, float* out, std::size_t frames, std::size_t channels,
               std::vector<float>& scratch) {
  std::size_t delivered = 0;  // samples
  while (voice.frames_left > 0 && delivered < frames * channels) {
    const std::size_t want_frames = std::min<std::uint64_t>(voice.frames_left, frames - delivered / channels);
    const int wanted = static_cast<int>(want_frames * channels * sizeof(float));
    // A converter that refuses input, or keeps giving nothing for it, ends the sound early
    // rather than hold the audio thread.
    int stalls = 0;
    for (int available = SDL_AudioStreamAvailable(voice.converter); available < wanted;) {
      if (!feed(voice)) return true;
      const int now = SDL_AudioStreamAvailable(voice.converter);
      if (now <= available && ++stalls > kMaxStalls) return true;
      available = now;
    }
    const int got = SDL_AudioStreamGet(voice.converter, scratch.data(), wanted);
    if (got <= 0) return true;
    const std::size_t samples = static_cast<std::size_t>(got) / sizeof(float);
    for (std::size_t i = 0; i < samples; ++i) out[delivered + i] += scratch[i];
    delivered += samples;
    voice.frames_left -= samples / channels;
  }
  return voice.frames_left == 0;
}

}  // namespace

Voice::~Voice() {
  if (converter != nullptr) SDL_FreeAudioStream(converter);
}

Mixer::Mixer(std::uint16_t channels, std::uint32_t sample_rate, std::size_t frames_per_pass)
    : channels(std::max<std::uint16_t>(channels, 1)),
      sample_rate(std::max<std::uint32_t>(sample_rate, 1)),
      scratch(std::max<std::size_t>(frames_per_pass, 1) * this->channels) {}

bool mixer_add(Mixer& mixer, SharedSamples samples, std::uint16_t channels, std::uint32_t sample_rate) {
  if (!samples || channels == 0 || channels > kMaxChannels || sample_rate == 0) return false;
  SDL_AudioStream* converter = SDL_NewAudioStream(
      AUDIO_F32SYS, static_cast<Uint8>(channels), static_cast<int>(sample_rate), AUDIO_F32SYS,
      static_cast<Uint8>(mixer.channels), static_cast<int>(mixer.sample_rate));
  if (converter == nullptr) return false;

  // The node is made here, on the caller's thread; the audio thread only splices it.
  std::list<Voice> voice(1);
  voice.front().samples = std::move(samples);
  voice.front().channels = channels;
  voice.front().converter = converter;
  voice.front().piece_frames = piece_frames_for(sample_rate, mixer.sample_rate);
  // The sound's length at the mixer's rate, to the nearest frame.
  const std::uint64_t frames = voice.front().samples->size() / channels;
  voice.front().frames_left = (frames * mixer.sample_rate + sample_rate / 2) / sample_rate;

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
  std::fill(out, out + frames * mixer.channels, 0.0f);
  {
    std::lock_guard<std::mutex> hold(mixer.lock);
    mixer.playing.splice(mixer.playing.end(), mixer.queued);
    mixer.retired.splice(mixer.retired.end(), mixer.ended);
  }

  const std::size_t chunk_frames = mixer.scratch.size() / mixer.channels;
  for (std::size_t done = 0; done < frames && !mixer.playing.empty();) {
    const std::size_t chunk = std::min(chunk_frames, frames - done);
    for (auto it = mixer.playing.begin(); it != mixer.playing.end();) {
      const auto next = std::next(it);
      if (mix_voice(*it, out + done * mixer.channels, chunk, mixer.channels, mixer.scratch)) {
        mixer.ended.splice(mixer.ended.end(), mixer.playing, it);
        --mixer.live;
      }
      it = next;
    }
    done += chunk;
  }

  for (std::size_t i = 0; i < frames * mixer.channels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::size_t mixer_voice_count(Mixer& mixer) {
  return mixer.live.load();
}

}  // namespace quorvane::platform

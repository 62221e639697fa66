/*
 * Tests the WAVE decoder and the play path of the sound bank. Small helpers write little-endian
 * fields and RIFF chunks to build synthetic files, and riff_layout walks a file's chunk list back
 * out, so the embedded assets can be checked both as raw files and as decoded samples. The
 * decoding cases compare channels, rate, interleaved samples and the seconds-plus-nanoseconds
 * duration, and a death test checks that a bad file ends the process with one line. The play tests
 * hand sounds to a mixer with no device, pull frames out with mixer_mix, and read reference counts
 * to tell shared samples from copies.
 */
#include "engine/sounds.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.hpp"
#include "platform/audio_output.hpp"
#include "platform/mixer.hpp"

namespace quorvane::engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The prefix of every fatal decode message. The death test wants the decoder's reason after it on
// the same line, so the prefix followed directly by a newline counts as a failure.
const std::string kUndecodable = "les sons embarqués doivent être des fichiers audio valides: ";

// Writes the low byte first, as RIFF stores its fields: 0x1234 becomes 0x34 then 0x12.
void put_u16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Shifts of 0, 8, 16 and 24 take each byte in turn, low byte first.
void put_u32(Bytes& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
// Reads back what put_u32 wrote. The top byte is widened to 32 bits before its shift of 24, so the
// value is never formed in a signed int.
std::uint32_t get_u32(std::span<const std::uint8_t> in, std::size_t at) {
  return in[at] | in[at + 1] << 8 | in[at + 2] << 16 | static_cast<std::uint32_t>(in[at + 3]) << 24;
}
std::uint16_t get_u16(std::span<const std::uint8_t> in, std::size_t at) {
  return static_cast<std::uint16_t>(in[at] | in[at + 1] << 8);
}

// Appends one chunk: the four characters of the id without the literal's null, the unpadded body
// size, the body, then a zero byte when the size is odd, because chunks start on even offsets. A
// 37-byte body writes 37 in its size field and takes 46 bytes in all.
void put_chunk(Bytes& out, const char (&id)[5], const Bytes& body) {
  out.insert(out.end(), id, id + 4);
  put_u32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2 == 1) out.push_back(0);
}

// The 16-byte format body. The byte rate and the block align follow from the other fields: 2
// channels at 48000 Hz and 16 bits give 192000 bytes per second and 4-byte frames.
Bytes fmt_body(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
  Bytes body;
  put_u16(body, tag);
  put_u16(body, channels);
  put_u32(body, rate);
  put_u32(body, rate * channels * bits / 8);
  put_u16(body, static_cast<std::uint16_t>(channels * bits / 8));
  put_u16(body, bits);
  return body;
}

// The size field counts everything after itself, which is the 4-byte WAVE id plus the chunks, so
// 100 bytes of chunks give 104.
Bytes riff(const Bytes& chunks) {
  Bytes out = {'R', 'I', 'F', 'F'};
  put_u32(out, static_cast<std::uint32_t>(chunks.size() + 4));
  out.insert(out.end(), {'W', 'A', 'V', 'E'});
  out.insert(out.end(), chunks.begin(), chunks.end());
  return out;
}

// The cast to unsigned keeps the two's-complement bit pattern, so -1 is written as FF FF.
Bytes pcm16(std::initializer_list<std::int16_t> values) {
  Bytes out;
  for (const std::int16_t v : values) put_u16(out, static_cast<std::uint16_t>(v));
  return out;
}

// memcpy carries each float's bits into an integer unchanged, and those bits are written low byte
// first, which is how the float case below expects to read its values back.
Bytes float32(std::initializer_list<float> values) {
  Bytes out;
  for (const float v : values) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    put_u32(out, bits);
  }
  return out;
}

// The chunk ids of a RIFF WAVE file in order, with the format chunk's size and fields.
struct RiffLayout {
  // Every chunk id met, in file order, including the ones the decoder passes over.
  std::vector<std::string> ids;
  // Stays 0 when the file has no format chunk, since only a "fmt " chunk sets it.
  std::uint32_t fmt_size = 0;
  std::uint16_t tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  // Bytes per frame. The asset test divides the data size by it to count frames.
  std::uint16_t block_align = 0;
  std::uint32_t data_size = 0;
  // Stays 0 when there is no "id3 " chunk.
  std::uint32_t id3_size = 0;
};

// Walks the chunks after the 12-byte RIFF header. Each step skips the 8-byte chunk header, the
// body and a pad byte when the size is odd, so a 37-byte chunk moves the cursor 46 bytes. The loop
// stops once fewer than 8 bytes remain. Format fields are read at fixed offsets from the chunk
// start: tag at +8, channels at +10, rate at +12 and block align at +20.
RiffLayout riff_layout(std::span<const std::uint8_t> file) {
  RiffLayout layout;
  for (std::size_t at = 12; at + 8 <= file.size();) {
    const std::string id(reinterpret_cast<const char*>(file.data() + at), 4);
    const std::uint32_t size = get_u32(file, at + 4);
    layout.ids.push_back(id);
    if (id == "fmt ") {
      layout.fmt_size = size;
      layout.tag = get_u16(file, at + 8);
      layout.channels = get_u16(file, at + 10);
      layout.rate = get_u32(file, at + 12);
      layout.block_align = get_u16(file, at + 20);
    }
    if (id == "data") layout.data_size = size;
    if (id == "id3 ") layout.id3_size = size;
    at += 8 + size + size % 2;
  }
  return layout;
}

// The ids after the first occurrence of id; empty when id never occurs.
std::vector<std::string> ids_after(const RiffLayout& layout, const std::string& id) {
  const auto it = std::find(layout.ids.begin(), layout.ids.end(), id);
  return it == layout.ids.end() ? std::vector<std::string>{}
                                : std::vector<std::string>(it + 1, layout.ids.end());
}

// The embedded files carry the extra chunks that the decoder has to step over, around the
// plain 16-byte format chunk, in the encodings the game was made with. The paddle sound's ID3
// tag, a picture, is bigger than the sound itself.
TEST(SoundAssets, HoldTheirFormatsAndTheChunksAroundThem) {
  struct Case {
    Asset asset;
    std::size_t file_size;
    std::uint32_t id3_size;  // 0 where the size is left open
    std::uint16_t tag;
    std::uint16_t channels;
    std::uint32_t rate;
    std::uint32_t frames;
    // The ids the file must start with, in exactly this order.
    std::vector<std::string> first;
    // Ids that must all appear somewhere after data, in any order; other ids may be present too.
    std::vector<std::string> after_data;
  };
  const Case cases[] = {
      {Asset::WallBounce, 28168, 0, 1, 2, 48000, 7005, {"fmt ", "data"}, {"LIST", "id3 "}},
      {Asset::PaddleHit, 849928, 587786, 3, 2, 44100, 32734, {"JUNK", "fmt ", "data"}, {"LIST", "id3 "}},
      {Asset::Miss, 93720, 0, 1, 1, 76194, 46673, {"fmt ", "data"}, {"LIST", "cue ", "xtra", "CSET"}},
      {Asset::LevelUp, 303366, 0, 1, 2, 44100, 75797, {"fmt ", "data"}, {"LIST", "smpl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.asset));
    EXPECT_EQ(asset_bytes(c.asset).size(), c.file_size);
    const RiffLayout layout = riff_layout(asset_bytes(c.asset));
    // A zero id3_size skips the tag checks. Otherwise the tag must have exactly that size and be
    // larger than the sound's data.
    if (c.id3_size != 0) {
      EXPECT_EQ(layout.id3_size, c.id3_size);
      EXPECT_GT(layout.id3_size, layout.data_size);
    }
    // Guards the slice below, which would run past the end if the file held fewer chunks than
    // expected.
    ASSERT_GE(layout.ids.size(), c.first.size());
    EXPECT_EQ(std::vector<std::string>(layout.ids.begin(), layout.ids.begin() + c.first.size()), c.first);
    EXPECT_THAT(ids_after(layout, "data"), testing::IsSupersetOf(c.after_data));
    // Each of the four files uses the plain 16-byte format chunk, with no extension.
    EXPECT_EQ(layout.fmt_size, 16u);
    EXPECT_EQ(layout.tag, c.tag);
    EXPECT_EQ(layout.channels, c.channels);
    EXPECT_EQ(layout.rate, c.rate);
    ASSERT_GT(layout.block_align, 0);
    // Data bytes divided by block align give frames: 7005 stereo 16-bit frames take 28020 bytes at
    // 4 bytes each.
    EXPECT_EQ(layout.data_size / layout.block_align, c.frames);
  }
}

// The first and the last sample that is not silence, and where each lies, pin the samples down
// at both ends: metadata around the sound never changes them.
struct SoundingEnds {
  // An index into the interleaved samples, counting every channel.
  std::size_t first_at;
  float first;
  std::size_t last_at;
  float last;
};

// Decodes each embedded asset. samples counts interleaved values, so a stereo sound holds twice
// its frames: the wall bounce's 7005 frames give 14010. The sounding ends are exact floats,
// written for the 16-bit files as a sample value over 32768.
TEST(DecodeSound, EmbeddedSoundsDecodeWithTheirCountsAndDurations) {
  struct Case {
    Asset asset;
    std::uint16_t channels;
    std::uint32_t rate;
    std::size_t samples;
    std::uint64_t seconds;
    std::uint32_t nanoseconds;
    SoundingEnds ends;
  };
  const Case cases[] = {
      {Asset::WallBounce, 2, 48000, 14010, 0, 145'937'500, {2, 76.0f / 32768, 14003, -1.0f / 32768}},
      {Asset::PaddleHit, 2, 44100, 65468, 0, 742'267'573, {2, 0.00188776583f, 65465, -1.19234373e-05f}},
      {Asset::Miss, 1, 76194, 46673, 0, 612'554'794, {1, 2.0f / 32768, 46615, 1.0f / 32768}},
      {Asset::LevelUp, 2, 44100, 151594, 1, 718'752'834, {2, 5.0f / 32768, 151589, -1.0f / 32768}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.asset));
    const DecodedSound sound = decode_sound(asset_bytes(c.asset));
    EXPECT_EQ(sound.channels, c.channels);
    EXPECT_EQ(sound.sample_rate, c.rate);
    EXPECT_EQ(sound.position, 0u);
    // For the wall bounce, 14010 samples times 1e9 over 48000 is 291875000, and halved for two
    // channels gives 145937500 ns.
    EXPECT_EQ(sound.duration.seconds, c.seconds);
    EXPECT_EQ(sound.duration.nanoseconds, c.nanoseconds);
    // Stops the case here, before samples is dereferenced, when the decoder left none.
    ASSERT_TRUE(sound.samples);
    ASSERT_EQ(sound.samples->size(), c.samples);
    const std::vector<float>& samples = *sound.samples;
    const auto first = std::find_if(samples.begin(), samples.end(), [](float s) { return s != 0.0f; });
    const auto last = std::find_if(samples.rbegin(), samples.rend(), [](float s) { return s != 0.0f; });
    ASSERT_NE(first, samples.end());
    EXPECT_EQ(static_cast<std::size_t>(first - samples.begin()), c.ends.first_at);
    EXPECT_EQ(*first, c.ends.first);
    // rend minus the reverse iterator minus one turns the reverse position back into a forward
    // index.
    EXPECT_EQ(static_cast<std::size_t>(samples.rend() - last - 1), c.ends.last_at);
    EXPECT_EQ(*last, c.ends.last);
    // Decoded as the wrong encoding, the samples would be noise far outside the unit range.
    float peak = 0.0f;
    for (const float s : *sound.samples) peak = std::max(peak, std::abs(s));
    // The lower bound also rejects a sound that decoded to near silence.
    EXPECT_GT(peak, 0.1f);
    EXPECT_LE(peak, 1.0f);
  }
}

// Synthetic files check that values come out interleaved as stored and scaled to the unit range,
// and that chunks other than fmt and data are passed over wherever they sit. In the first case
// 16384 of 32768 gives 0.5 and -32768 gives -1.0.
TEST(DecodeSound, KeepsSampleValuesInterleavedAndStepsOverForeignChunks) {
  struct Case {
    const char* name;
    Bytes file;
    std::uint16_t channels;
    std::uint32_t rate;
    std::vector<float> samples;
  };
  Bytes junk_first;
  // A 28-byte JUNK chunk ahead of the format, so the format cannot be taken as the first chunk.
  put_chunk(junk_first, "JUNK", Bytes(28, 0));
  put_chunk(junk_first, "fmt ", fmt_body(1, 2, 48000, 16));
  put_chunk(junk_first, "data", pcm16({0, 16384, -32768, -16384, 8192, -8192}));
  put_chunk(junk_first, "LIST", Bytes{'I', 'N', 'F', 'O'});

  Bytes odd_between;  // an odd-sized chunk between format and data, padded to an even size
  put_chunk(odd_between, "fmt ", fmt_body(3, 1, 76194, 32));
  // 37 bytes, which put_chunk pads to 38. The data chunk is found only if that pad byte is stepped
  // over as well.
  put_chunk(odd_between, "xtra", Bytes(37, 0xAB));
  put_chunk(odd_between, "data", float32({0.25f, -0.75f, 1.0f}));
  put_chunk(odd_between, "id3 ", Bytes(11, 0x49));

  Bytes tail_chunks;
  // Three channels at 7 Hz, far from any usual layout. The six values below make two frames.
  put_chunk(tail_chunks, "fmt ", fmt_body(1, 3, 7, 16));
  put_chunk(tail_chunks, "data", pcm16({16384, 0, -16384, -32768, 0, 0}));
  put_chunk(tail_chunks, "cue ", Bytes(28, 1));
  put_chunk(tail_chunks, "smpl", Bytes(60, 2));

  const Case cases[] = {
      {"16-bit stereo, junk before the format",
       riff(junk_first),
       2,
       48000,
       {0.0f, 0.5f, -1.0f, -0.5f, 0.25f, -0.25f}},
      {"float mono at an uncommon rate", riff(odd_between), 1, 76194, {0.25f, -0.75f, 1.0f}},
      {"16-bit, three channels", riff(tail_chunks), 3, 7, {0.5f, 0.0f, -0.5f, -1.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedSound sound = decode_sound(c.file);
    EXPECT_EQ(sound.channels, c.channels);
    EXPECT_EQ(sound.sample_rate, c.rate);
    ASSERT_TRUE(sound.samples);
    EXPECT_EQ(*sound.samples, c.samples);
  }
}

TEST(DecodeSound, DurationDividesByTheRateThenTheChannels) {
  struct Case {
    std::uint16_t channels;
    std::uint32_t rate;
    std::size_t frames;
    std::uint64_t seconds;
    std::uint32_t nanoseconds;
  };
  const Case cases[] = {
      {1, 1, 3, 3, 0},            // whole seconds carry no nanoseconds
      {2, 3, 1, 0, 333'333'333},  // 2 samples: floor(2e9 / 3) / 2
      {3, 7, 5, 0, 714'285'714},  // 15 samples: floor(15e9 / 7) / 3
      {1, 8000, 12001, 1, 500'125'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " ch, " << c.rate << " Hz, " << c.frames << " frames");
    Bytes chunks;
    put_chunk(chunks, "fmt ", fmt_body(1, c.channels, c.rate, 16));
    // Two bytes per 16-bit sample, and one sample per channel in each frame.
    put_chunk(chunks, "data", Bytes(c.frames * c.channels * 2, 0));
    const DecodedSound sound = decode_sound(riff(chunks));
    EXPECT_EQ(sound.duration.seconds, c.seconds);
    EXPECT_EQ(sound.duration.nanoseconds, c.nanoseconds);
  }
}

// Each bad file must end the process with code 1 and a message that holds the prefix, gives a
// reason after it rather than a bare newline, and ends with a newline. The threadsafe style
// re-runs the test binary for each death instead of forking the current process.
TEST(DecodeSoundDeathTest, UndecodableFileStopsWithTheMessageAndTheDecodersReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Bytes unknown_tag;
  // A tag the case name calls an unknown encoding; the rest of the file is well formed.
  put_chunk(unknown_tag, "fmt ", fmt_body(0x1234, 2, 44100, 16));
  put_chunk(unknown_tag, "data", Bytes(16, 0));
  Bytes no_data;
  put_chunk(no_data, "fmt ", fmt_body(1, 2, 44100, 16));
  // Zero channels here and zero rate below: each is refused, and each is a divisor of the
  // duration.
  Bytes no_channel;
  put_chunk(no_channel, "fmt ", fmt_body(1, 0, 44100, 16));
  put_chunk(no_channel, "data", Bytes(16, 0));
  Bytes zero_rate;
  put_chunk(zero_rate, "fmt ", fmt_body(1, 2, 0, 16));
  put_chunk(zero_rate, "data", Bytes(16, 0));

  const std::pair<const char*, Bytes> cases[] = {
      {"empty", Bytes{}},
      {"not RIFF", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}},
      {"unknown encoding", riff(unknown_tag)},
      {"no data chunk", riff(no_data)},
      {"no channel", riff(no_channel)},
      {"rate 0", riff(zero_rate)},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EXIT(
        decode_sound(file), testing::ExitedWithCode(1),
        testing::AllOf(testing::HasSubstr(kUndecodable),
                       testing::Not(testing::HasSubstr(kUndecodable + "\n")), testing::EndsWith("\n")));
  }
}

// Fills the bank's slots in order with copies of the given sample lists, all at one channel count
// and rate, so each slot starts with a use count of 1. k indexes sounds without a bound, so the
// lists must not outnumber the slots.
SoundBank bank_with(std::initializer_list<std::vector<float>> per_kind, std::uint16_t channels,
                    std::uint32_t rate) {
  SoundBank bank;
  std::size_t k = 0;
  for (const std::vector<float>& samples : per_kind) {
    DecodedSound& sound = bank.sounds[k++];
    sound.samples = std::make_shared<const std::vector<float>>(samples);
    sound.channels = channels;
    sound.sample_rate = rate;
  }
  return bank;
}

// An output with a mixer and no device: what play_sound hands over can be mixed by hand.
std::unique_ptr<platform::AudioOutput> deviceless_output(std::uint16_t channels, std::uint32_t rate) {
  auto output = std::make_unique<platform::AudioOutput>();
  output->mixer = std::make_shared<platform::Mixer>(channels, rate);
  return output;
}

// With no output open, play_sound must write nothing and take no reference: each sample vector
// keeps a use count of 1, which is the bank's own.
TEST(PlaySound, WithoutOutputDoesNothingAndSaysNothing) {
  SoundBank bank = bank_with({{0.1f}, {0.2f}, {0.3f}, {0.4f}}, 1, 48000);
  testing::internal::CaptureStderr();
  for (const SoundKind kind :
       {SoundKind::WallBounce, SoundKind::PaddleHit, SoundKind::Miss, SoundKind::LevelUp})
    play_sound(bank, kind);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  for (const DecodedSound& sound : bank.sounds) EXPECT_EQ(sound.samples.use_count(), 1);
}

TEST(PlaySound, StartsASharedCopyOfTheKindsSoundFromItsFirstSample) {
  const SoundKind kinds[] = {SoundKind::WallBounce, SoundKind::PaddleHit, SoundKind::Miss,
                             SoundKind::LevelUp};
  for (const SoundKind kind : kinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    SoundBank bank = bank_with(
        {{0.1f, 0.11f, 0.12f}, {0.2f, 0.21f, 0.22f}, {0.3f, 0.31f, 0.32f}, {0.4f, 0.41f, 0.42f}}, 1, 48000);
    for (DecodedSound& sound : bank.sounds) sound.position = 2;  // never read: every play starts at 0
    bank.output = deviceless_output(1, 48000);
    const DecodedSound& entry = bank.sounds[static_cast<std::size_t>(kind)];

    play_sound(bank, kind);
    EXPECT_EQ(entry.samples.use_count(), 2) << "the play holds one more reference, not a copy";
    EXPECT_EQ(platform::mixer_voice_count(*bank.output->mixer), 1u);

    // Four frames are asked of a three-sample sound, into a buffer preset to 1.0. The fourth frame
    // coming out 0 shows that the mixer writes silence once the voice ends instead of leaving the
    // buffer as it was.
    std::vector<float> out(4, 1.0f);
    platform::mixer_mix(*bank.output->mixer, out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{(*entry.samples)[0], (*entry.samples)[1], (*entry.samples)[2], 0.0f}));
  }
}

// Mixes one frame at a time until the voice is gone, counting the frames. The miss sound is mono
// at 76194 Hz, so this goes through conversion to stereo at 48000 Hz. Its 0.612554794 s should
// take about 29402.6 frames, within 2.
TEST(PlaySound, TheMissSoundLastsItsOwnDurationOnAStereo48kOutput) {
  SoundBank bank;
  bank.sounds[static_cast<std::size_t>(SoundKind::Miss)] = decode_sound(asset_bytes(Asset::Miss));
  const SoundDuration duration = bank.sounds[static_cast<std::size_t>(SoundKind::Miss)].duration;
  bank.output = deviceless_output(2, 48000);

  play_sound(bank, SoundKind::Miss);
  platform::Mixer& mixer = *bank.output->mixer;
  std::size_t frames = 0;
  std::vector<float> out(2 * 100);
  while (platform::mixer_voice_count(mixer) > 0) {
    platform::mixer_mix(mixer, out.data(), 1);
    ++frames;
  }
  const double seconds = static_cast<double>(duration.seconds) + duration.nanoseconds / 1e9;
  EXPECT_NEAR(static_cast<double>(frames), seconds * 48000.0, 2.0);
}

// A game's output converts every sound to its format when it opens, so that a play during the
// game converts nothing: it shares the copy made then.
TEST(PlaySound, AGamesOutputHoldsEverySoundConvertedFromItsOpening) {
  // SDL's dummy driver stands in for a sound card, for this test only.
  struct DummyDriver {
    // Saves the variable's value, or the fact that it was unset, before forcing the dummy driver.
    // The destructor puts back exactly that when the test ends.
    DummyDriver()
        : had(std::getenv("SDL_AUDIODRIVER") != nullptr), old(had ? std::getenv("SDL_AUDIODRIVER") : "") {
      ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~DummyDriver() { had ? ::setenv("SDL_AUDIODRIVER", old.c_str(), 1) : ::unsetenv("SDL_AUDIODRIVER"); }
    bool had;
    std::string old;
  } driver;
  SoundBank bank;
  const Asset assets[] = {Asset::WallBounce, Asset::PaddleHit, Asset::Miss, Asset::LevelUp};
  for (std::size_t i = 0; i < kSoundKindCount; ++i) bank.sounds[i] = decode_sound(asset_bytes(assets[i]));
  open_sound_output(bank);
  ASSERT_TRUE(bank.output);
  platform::Mixer& mixer = *bank.output->mixer;

  // Counts only the sounds whose format differs from the mixer's. A sound with the same channels
  // and rate has nothing to convert and is skipped.
  std::size_t converted = 0;
  for (std::size_t i = 0; i < kSoundKindCount; ++i) {
    SCOPED_TRACE(i);
    const DecodedSound& sound = bank.sounds[i];
    if (sound.channels == mixer.channels && sound.sample_rate == mixer.sample_rate) continue;
    ++converted;
    // The mixer's prepared list ties each source sample vector to its converted copy. The match is
    // by identity of the shared source pointer.
    const auto prepared =
        std::find_if(mixer.prepared.begin(), mixer.prepared.end(),
                     [&](const platform::PreparedSound& p) { return p.source == sound.samples; });
    ASSERT_NE(prepared, mixer.prepared.end()) << "not converted when the output opened";
    // Counted before the play, so that the play's own reference shows up as exactly one more.
    const long holders = prepared->converted.use_count();
    play_sound(bank, static_cast<SoundKind>(i));
    EXPECT_EQ(prepared->converted.use_count(), holders + 1) << "the play shares the converted copy";
  }
  EXPECT_GE(converted, 2u) << "the sounds come at three rates, so most need converting";
  close_sound_output(bank);
}

// The bank drops its reference while the sound is still playing. From then on only the mixer's
// reference keeps the samples alive, until the output goes.
TEST(PlaySound, APlayingSoundOutlivesTheBanksReference) {
  SoundBank bank = bank_with({{0.5f, 0.25f, 0.125f}, {0.0f}, {0.0f}, {0.0f}}, 1, 48000);
  bank.output = deviceless_output(1, 48000);
  // A weak pointer watches the samples without owning them, so expiry shows the moment the last
  // owner lets go.
  const std::weak_ptr<const std::vector<float>> watched = bank.sounds[0].samples;

  play_sound(bank, SoundKind::WallBounce);
  bank.sounds[0].samples.reset();  // the end of the run drops the table first
  ASSERT_FALSE(watched.expired());

  std::vector<float> out(3);
  platform::mixer_mix(*bank.output->mixer, out.data(), 3);
  EXPECT_EQ(out, (std::vector<float>{0.5f, 0.25f, 0.125f}));
  bank.output.reset();
  EXPECT_TRUE(watched.expired()) << "the last holder frees the samples";
}

}  // namespace
}  // namespace quorvane::engine

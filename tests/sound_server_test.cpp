// The game's output on sound servers that a desktop may hand the program: a real PulseAudio
// server of this test's own with a 16-channel sink or with no sink at all, and a stand-in for a
// server that takes the connection and never answers.
#include <SDL.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets.hpp"
#include "engine/sounds.hpp"
#include "platform/audio_output.hpp"
#include "platform/audio_thread.hpp"
#include "platform/pulse_server.hpp"

extern char** environ;

namespace quorvane::engine {
namespace {

using std::chrono::steady_clock;

const std::string kUnavailable = "son indisponible : impossible d'ouvrir le périphérique de sortie (";
const std::string kNoAnswer = kUnavailable + "le système audio n'a pas répondu en 2 s)\n";
const std::string kStillHanging =
    kUnavailable + "le système audio ne répond toujours pas à une demande précédente)\n";
// Far beyond what starting a server or ending an opening takes on a loaded machine.
constexpr auto kGenerous = std::chrono::seconds(60);

// Polls until the condition holds or the generous deadline passes.
template <typename Condition>
bool eventually(Condition condition) {
  const auto deadline = steady_clock::now() + kGenerous;
  while (!condition()) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

class SoundServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(platform::audio_thread_busy()) << "an earlier test left the audio thread stuck";
    for (const char* name : {"SDL_AUDIODRIVER", "PULSE_SERVER"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value != nullptr, value != nullptr ? value : ""});
    }
    runtime_ = std::filesystem::temp_directory_path() / ("quorvane_sound_server_" + std::to_string(getpid()));
    std::filesystem::remove_all(runtime_);
    std::filesystem::create_directories(runtime_);
    socket_ = (runtime_ / "native").string();
    ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    ::unsetenv("SDL_AUDIODRIVER");  // as on a desktop: SDL tries PulseAudio first
    for (std::size_t kind = 0; kind < kSoundKindCount; ++kind)
      bank_.sounds[kind] = decode_sound(asset_bytes(kGameAssets[kind]));
  }

  void TearDown() override {
    bank_.output.reset();
    stop_listener();
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      waitpid(daemon_, nullptr, 0);
    }
    for (const Saved& saved : saved_) {
      if (saved.set) {
        ::setenv(saved.name.c_str(), saved.value.c_str(), 1);
      } else {
        ::unsetenv(saved.name.c_str());
      }
    }
    std::filesystem::remove_all(runtime_);
  }

  // A PulseAudio server of the test's own, on its own socket, with the given extra modules; true
  // once it answers.
  bool start_pulseaudio(const std::vector<std::string>& modules) {
    std::vector<std::string> args = {"pulseaudio",
                                     "-n",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "--use-pid-file=no",
                                     "--disable-shm=yes",
                                     "--log-target=stderr",
                                     "-L",
                                     "module-native-protocol-unix auth-anonymous=1 socket=" + socket_};
    for (const std::string& module : modules) {
      args.push_back("-L");
      args.push_back(module);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Its cookie, state and runtime files go in the test's folder, away from any user's server.
    std::vector<std::string> env_text;
    for (char** entry = environ; *entry != nullptr; ++entry) env_text.emplace_back(*entry);
    for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH"})
      env_text.push_back(std::string(name) + "=" + runtime_.string());
    std::vector<char*> envp;
    for (std::string& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, (runtime_ / "pulseaudio.log").c_str(), O_WRONLY | O_CREAT,
                                     0600);
    const int spawned = posix_spawnp(&daemon_, "pulseaudio", &files, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return false;
    return eventually([] {
      return platform::ask_pulse_server(steady_clock::now() + std::chrono::seconds(1)) !=
             platform::PulseServerState::Unreached;
    });
  }

  // A stand-in for a hung server: the kernel takes each connection, nothing ever answers.
  void start_listener() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_.size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, socket_.c_str());
    listener_ = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener_, 0);
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener_, 64), 0);
  }
  // Closing it resets the connections it held, which ends whatever still waits on them.
  void stop_listener() {
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
  }

  // Opens as a game start does, and says what it wrote.
  std::string open_output() {
    testing::internal::CaptureStderr();
    open_sound_output(bank_);
    return testing::internal::GetCapturedStderr();
  }

  struct Saved {
    std::string name;
    bool set;
    std::string value;
  };
  static constexpr Asset kGameAssets[kSoundKindCount] = {Asset::WallBounce, Asset::PaddleHit, Asset::Miss,
                                                         Asset::LevelUp};
  std::vector<Saved> saved_;
  std::filesystem::path runtime_;
  std::string socket_;
  pid_t daemon_ = -1;
  int listener_ = -1;
  SoundBank bank_;
};

TEST_F(SoundServerTest, ASixteenChannelSinkPlaysEverySound) {
  if (!on_path("pulseaudio")) GTEST_SKIP() << "no PulseAudio server on this machine";
  ASSERT_TRUE(start_pulseaudio({"module-null-sink sink_name=wide channels=16"}))
      << "the server never answered";

  EXPECT_EQ(open_output(), "");
  ASSERT_TRUE(bank_.output);
  EXPECT_EQ(bank_.output->mixer->channels, platform::kMaxOpenedChannels) << "the server mixes 8 down to 16";
  for (std::size_t kind = 0; kind < kSoundKindCount; ++kind) play_sound(bank_, static_cast<SoundKind>(kind));
  ASSERT_EQ(platform::mixer_voice_count(*bank_.output->mixer), kSoundKindCount);
  // The sink takes samples in real time: every sound played to its end.
  EXPECT_TRUE(eventually([&] { return platform::mixer_voice_count(*bank_.output->mixer) == 0; }));
  close_sound_output(bank_);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// SDL's own PulseAudio driver would kill the program here; the game goes on silent instead, and
// the next game tries again.
TEST_F(SoundServerTest, AServerWithoutAnySinkGivesTheLineAndASilentGame) {
  if (!on_path("pulseaudio")) GTEST_SKIP() << "no PulseAudio server on this machine";
  ASSERT_TRUE(start_pulseaudio({})) << "the server never answered";
  for (int game = 0; game < 2; ++game) {
    SCOPED_TRACE(game);
    EXPECT_EQ(open_output(), kUnavailable + "le serveur de son n'a aucune sortie)\n");
    EXPECT_FALSE(bank_.output);
    play_sound(bank_, SoundKind::WallBounce);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  }
}

TEST_F(SoundServerTest, AServerThatNeverAnswersGivesTheLineWithinTheBound) {
  start_listener();
  for (int game = 0; game < 2; ++game) {
    SCOPED_TRACE(game);
    EXPECT_EQ(open_output(), kNoAnswer);
    EXPECT_FALSE(bank_.output);
    // Nothing of the attempt is left behind to wait on: the next game asks again.
    EXPECT_TRUE(eventually([] { return !platform::audio_thread_busy(); }));
  }
}

// Through ALSA's PulseAudio plug-in the opening hangs inside SDL itself. The game goes on
// without it; while it hangs, no other opening is asked of SDL; once it ends, all is let go and
// sound comes back.
TEST_F(SoundServerTest, AnOpeningThatHangsInsideSdlIsLeftToItselfUntilItEnds) {
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  start_listener();
  const std::string first = open_output();
  if (first != kNoAnswer && first.find("ALSA") != std::string::npos)
    GTEST_SKIP() << "ALSA does not lead to PulseAudio on this machine: " << first;
  EXPECT_EQ(first, kNoAnswer);
  ASSERT_TRUE(platform::audio_thread_busy());

  EXPECT_EQ(open_output(), kStillHanging) << "the second game asked SDL again";

  stop_listener();
  ASSERT_TRUE(eventually([] { return !platform::audio_thread_busy(); }));
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the late end let go of the audio subsystem";
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(open_output(), "");
  EXPECT_TRUE(bank_.output);
}

}  // namespace
}  // namespace quorvane::engine

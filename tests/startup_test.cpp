/*
 * Tests the program's start-up through create_app, with a live ImGui context. The fixture makes
 * the gamepad fail on purpose and the update check drop its sender, so each test changes only the
 * input it studies and then reads what start-up wrote to stderr and left in the App and the font
 * atlas. Most of the file is a parameterised suite that hands the bold-font path damaged or
 * unusual files. Each file must either give bold titles, with missing letters taken from the
 * regular font, or fall back to plain titles with one line giving the reason. A death test and an
 * asset test cover the window icon.
 */
#include "frames/startup.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "engine/assets.hpp"
#include "platform/font_proof.hpp"
#include "screens/fonts.hpp"
#include "support/font_tables.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace quorvane::frames {
namespace {

using namespace engine;

// A start-up whose gamepad, trophy and font can each be broken, and whose update check is inert.
class StartupTest : public ::testing::Test {
 protected:
  // Each test gets a fresh context, because create_app builds its fonts into the atlas of the
  // current context's IO.
  void SetUp() override {
    gui_ = ImGui::CreateContext();
    inputs = default_startup_inputs();
    // Releasing the sender without sending anything ends the check at once, leaving the receiver
    // with nothing to deliver.
    inputs.update_check = [](online::UpdateSender sender) { sender.release(); };
    // The gamepad always fails with the same reason, so its line is known in advance for every
    // expected output.
    inputs.open_gamepad = []() -> std::variant<std::unique_ptr<platform::GamepadService>, std::string> {
      return std::string("pas de manette");
    };
  }
  void TearDown() override { ImGui::DestroyContext(gui_); }

  // Runs create_app with stderr captured and returns what it wrote. The App stays in the fixture
  // for the checks that follow.
  std::string start_and_capture_stderr() {
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer's report must reach the run's output even from inside the capture.
    static const int real_stderr = dup(STDERR_FILENO);
    // The static dup runs on the first call, before any capture, so it keeps pointing at the run's
    // real stderr rather than at the capture file.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(real_stderr)));
#endif
    ::testing::internal::CaptureStderr();
    app = create_app(ImGui::GetIO(), inputs);
    return ::testing::internal::GetCapturedStderr();
  }

  ImGuiContext* gui_ = nullptr;
  StartupInputs inputs;
  std::unique_ptr<App> app;
};

TEST_F(StartupTest, TheTitleNamesVersionBuildDateAndAuthor) {
  EXPECT_EQ(application_name(), "Quorvane v0.18.0 — build 2026-09-24 — les auteurs de Quorvane");
}

// Breaks the trophy and the bold font as well as the gamepad. Each failure must add exactly one
// line, three in all, and leave only its own facility off, while the regular family still loads.
TEST_F(StartupTest, EveryOptionalFacilityDegradesWithItsOwnLine) {
  const std::uint8_t not_a_png[] = {'n', 'o', 'p', 'e'};
  inputs.trophy = not_a_png;
  inputs.bold_font_path = "/nonexistent/segoeuib.ttf";
  const std::string err = start_and_capture_stderr();
  EXPECT_NE(err.find("manette désactivée : impossible d'initialiser le backend (pas de manette)\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("trophées désactivés : image illisible ("), std::string::npos) << err;
  EXPECT_NE(
      err.find(
          "titres en gras désactivés : /nonexistent/segoeuib.ttf illisible (No such file or directory)\n"),
      std::string::npos)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3);
  EXPECT_FALSE(app->gamepad);
  EXPECT_FALSE(app->trophy_image.has_value());
  EXPECT_FALSE(app->bold_titles);
  EXPECT_EQ(screens::find_font(screens::FontFamily::TitreGras, 16.0f), nullptr);
  EXPECT_NE(screens::find_font(screens::FontFamily::Proportional, 16.0f), nullptr);
}

// With a readable bold font, only the forced gamepad line appears, and the App holds its start
// values: the embedded 64 by 64 trophy, a waiting update receiver, the menu screen and no game in
// progress.
TEST_F(StartupTest, ANormalStartFillsTheAppWithItsStartValues) {
  inputs.bold_font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  const std::string err = start_and_capture_stderr();
  EXPECT_EQ(err, "manette désactivée : impossible d'initialiser le backend (pas de manette)\n");
  EXPECT_TRUE(app->bold_titles);
  EXPECT_NE(screens::find_font(screens::FontFamily::TitreGras, 16.0f), nullptr);
  ASSERT_TRUE(app->trophy_image.has_value());
  EXPECT_EQ(app->trophy_image->width, 64u);
  EXPECT_EQ(app->trophy_image->height, 64u);
  EXPECT_TRUE(app->update_receiver.has_value());
  EXPECT_FALSE(app->update_info.has_value());
  EXPECT_EQ(app->screen, Screen::Menu);
  EXPECT_FALSE(app->playing.has_value());
  for (const DecodedSound& sound : app->sound_bank.sounds) EXPECT_NE(sound.samples, nullptr);
}

TEST_F(StartupTest, TheUpdateCheckRunsOnItsOwnThreadWithTheSendingEnd) {
  // The thread is detached: what it writes must outlive this test, whenever the thread gets to it.
  const auto ran = std::make_shared<std::atomic<bool>>(false);
  inputs.update_check = [ran](online::UpdateSender sender) {
    sender.send(online::UpdateInfo{"9.9.9", "https://example.invalid/"});
    *ran = true;
  };
  start_and_capture_stderr();
  // Waits up to 60 s for the thread, so the receiver is read only after the send.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!*ran && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(*ran);
  // The receiver's first message must be the info the thread sent.
  auto first = app->update_receiver->try_receive();
  ASSERT_TRUE(std::holds_alternative<online::UpdateInfo>(first));
  EXPECT_EQ(std::get<online::UpdateInfo>(first).new_version, "9.9.9");
}

// The bold font file as the system may hand it over: absent, not a file, unreadable, cut short or
// damaged anywhere. Each case runs a whole start-up on it.
using testing::kSystemBoldFont;
using testing::system_bold_font;

// Bold requires bold titles. Plain requires the fallback with one of the case's reasons. Either
// accepts both outcomes, but a fallback must then give the invalid-font reason.
enum class Outcome { Bold, Plain, Either };

struct BoldFontCase {
  std::string name;
  Outcome outcome;
  std::vector<std::string> reasons;  // the expected reason of a Plain case, or any of these
  // Puts the file (or whatever the path names) at `path`.
  std::function<void(const std::filesystem::path& path, const std::vector<std::uint8_t>& font)> make;
};

// Makes gtest print the case name in failure output instead of dumping the struct.
void PrintTo(const BoldFontCase& c, std::ostream* os) {
  *os << c.name;
}

using testing::Bytes;

// Reads the whole file as bytes. A path that cannot be opened gives an empty vector.
Bytes read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Start-up polls quit_requested while it proves the bold font. The second poll answers yes, and
// start-up must then stop waiting, keep plain titles and write no line about the font, only the
// gamepad's.
TEST_F(StartupTest, AQuitWhileTheBoldFontIsProvenEndsTheWaitWithPlainTitlesAndNoLine) {
  // A face whose proof would run to its limits; the quit comes at the second look.
  std::string pattern = ::testing::TempDir() + "/quorvane-quit-XXXXXX";
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path path = std::filesystem::path(pattern) / "bold.ttf";
  {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
    const testing::Bytes font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const testing::Bytes bomb = testing::composite_bomb(font, 100'000);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bomb.data()), static_cast<std::streamsize>(bomb.size()));
  }
  inputs.bold_font_path = path.string();
  int asked = 0;
  // Counts the polls and answers true from the second on, so the first poll lets the proof go on
  // and the second stops it.
  inputs.quit_requested = [&] { return ++asked >= 2; };
  const std::string err = start_and_capture_stderr();
  std::filesystem::remove_all(pattern);
  EXPECT_GE(asked, 2);
  EXPECT_EQ(err, "manette désactivée : impossible d'initialiser le backend (pas de manette)\n");
  EXPECT_FALSE(app->bold_titles);
  EXPECT_EQ(screens::find_font(screens::FontFamily::TitreGras, screens::kDefaultFontSize), nullptr);
  EXPECT_NE(screens::find_font(screens::FontFamily::Proportional, screens::kDefaultFontSize), nullptr);
}

// Reads four bytes high byte first, as TrueType stores its fields; read_u16 below does the same
// with two.
std::uint32_t read_u32(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 |
         b[at + 3];
}
std::uint16_t read_u16(const Bytes& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

// A byte range of the file: its offset from the start and its length.
struct Region {
  std::size_t offset, length;
};

// The table directory and every table of a well-formed TrueType file: the places a parser follows.
std::vector<Region> font_regions(const Bytes& font) {
  // The table count sits at byte 4. The directory is the 12-byte header plus 16 bytes per table,
  // and each record holds its table's offset at +8 and length at +12. With 20 tables the first
  // region covers bytes 0 to 332.
  const std::size_t tables = read_u16(font, 4);
  std::vector<Region> regions{{0, 12 + 16 * tables}};
  for (std::size_t i = 0; i < tables; ++i) {
    regions.push_back({read_u32(font, 12 + 16 * i + 8), read_u32(font, 12 + 16 * i + 12)});
  }
  return regions;
}

// A copy with a few runs of bytes overwritten, each in a region picked at random, so that the
// small tables every glyph depends on are hit as often as the large outline table.
Bytes corrupted(const Bytes& font, unsigned seed) {
  // A fixed seed gives the same damage on every run, so a failing seed case can be run again
  // exactly.
  std::mt19937 random(seed);
  const std::vector<Region> regions = font_regions(font);
  Bytes copy = font;
  // One to six runs, each one to four bytes long, each byte set to a random value.
  const int runs = std::uniform_int_distribution<int>(1, 6)(random);
  for (int r = 0; r < runs; ++r) {
    const Region region = regions[std::uniform_int_distribution<std::size_t>(0, regions.size() - 1)(random)];
    const std::size_t start =
        region.offset + std::uniform_int_distribution<std::size_t>(0, region.length - 1)(random);
    const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 4)(random);
    // A run that starts near the end of the file is cut off at the file's end.
    for (std::size_t i = start; i < std::min(start + length, copy.size()); ++i) {
      copy[i] = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 255)(random));
    }
  }
  return copy;
}

// A copy whose Unicode map keeps only the characters `keep` accepts: a sound face that lacks them.
Bytes subset(const Bytes& font, const std::function<bool(char32_t)>& keep) {
  // Reads the face's character-to-glyph map, drops the characters that keep refuses, and writes a
  // copy of the font carrying the smaller map.
  testing::UnicodeMap map = testing::unicode_map(font);
  std::erase_if(map, [&](const auto& entry) { return !keep(entry.first); });
  return testing::with_unicode_map(font, map);
}

std::vector<BoldFontCase> bold_font_cases() {
  // copy_of writes a changed copy of the system font; contents writes fixed bytes and ignores the
  // font.
  const auto copy_of = [](std::function<Bytes(const Bytes&)> change) {
    return [change](const std::filesystem::path& path, const Bytes& font) { write_file(path, change(font)); };
  };
  const auto contents = [](Bytes bytes) {
    return [bytes](const std::filesystem::path& path, const Bytes&) { write_file(path, bytes); };
  };
  // The missing case makes nothing, so the path does not exist when start-up opens it.
  std::vector<BoldFontCase> cases = {
      {"missing", Outcome::Plain, {"No such file or directory"}, [](const auto&, const auto&) {}},
      {"folder",
       Outcome::Plain,
       {"Is a directory"},
       [](const std::filesystem::path& path, const Bytes&) { std::filesystem::create_directory(path); }},
      {"no_read_permission",
       Outcome::Plain,
       {"Permission denied"},
       [](const std::filesystem::path& path, const Bytes& font) {
         write_file(path, font);
         // No permission bits at all. The test body skips this case for root, which can read the
         // file anyway.
         std::filesystem::permissions(path, std::filesystem::perms::none);
       }},
      {"endless_device",
       Outcome::Plain,
       {"périphérique caractère, pas un fichier ordinaire"},
       [](const std::filesystem::path& path, const Bytes&) {
         // A link to an endless character device: reading it to the end would never stop.
         std::filesystem::create_symlink("/dev/zero", path);
       }},
      // Opening a FIFO for reading waits for a writer, and none comes.
      {"fifo",
       Outcome::Plain,
       {"tube nommé, pas un fichier ordinaire"},
       [](const std::filesystem::path& path, const Bytes&) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"larger_than_any_font",
       Outcome::Plain,
       {"File too large"},
       [](const std::filesystem::path& path, const Bytes&) {
         // An empty file grown to 64 MiB and one byte without writing any data.
         write_file(path, {});
         std::filesystem::resize_file(path, (64u << 20) + 1);  // sparse: no disk taken
       }},
      {"empty", Outcome::Plain, {"police TrueType invalide"}, contents({})},
      {"eleven_bytes", Outcome::Plain, {"police TrueType invalide"}, copy_of([](const Bytes& font) {
         // Eleven bytes, one short of the 12-byte header that the table directory follows.
         return Bytes(font.begin(), font.begin() + 11);
       })},
      {"not_a_font", Outcome::Plain, {"police TrueType invalide"}, contents(Bytes(4096, 'Z'))},
      {"text_file",
       Outcome::Plain,
       {"police TrueType invalide"},
       contents(Bytes{'t', 'i', 't', 'r', 'e', 's', ' ', 'e', 'n', ' ', 'g', 'r', 'a', 's', '\n'})},
      {"system_bold_font", Outcome::Bold, {}, copy_of([](const Bytes& font) { return font; })},
      // Sound faces lacking characters: those come from the regular font behind.
      {"without_y_diaeresis", Outcome::Bold, {}, copy_of([](const Bytes& font) {
         return subset(font, [](char32_t c) { return c != U'Ÿ'; });
       })},
      {"without_oe", Outcome::Bold, {}, copy_of([](const Bytes& font) {
         return subset(font, [](char32_t c) { return c != U'Œ' && c != U'œ'; });
       })},
      {"ascii_only", Outcome::Bold, {}, copy_of([](const Bytes& font) {
         // Only printable ASCII is kept, so every accented capital, Œ, Δ and the arrows must come
         // from the regular font.
         return subset(font, [](char32_t c) { return c >= 0x20 && c < 0x7F; });
       })},
  };
  // Every character's glyph made of that many components: the proof is stopped at its limits.
  for (std::size_t components : {100'000, 1'000'000}) {
    cases.push_back(
        {"composite_of_" + std::to_string(components),
         Outcome::Plain,
         {platform::kFontTooSlow, platform::kFontTooLarge},
         copy_of([components](const Bytes& font) { return testing::composite_bomb(font, components); })});
  }
  // Prefix cases: fixed lengths plus each 64th of the font. The set removes repeats, and lengths
  // at or past the whole file are dropped. For a 640000-byte font, k = 1 gives 10000.
  const std::size_t size = system_bold_font().size();
  std::set<std::size_t> lengths = {300, 2000, 45000, 50000, 300000, 575000, 600000, 640000, 700000};
  for (std::size_t k = 1; k < 64; ++k) lengths.insert(size * k / 64);
  for (std::size_t length : lengths) {
    if (length >= size) continue;
    cases.push_back(
        {"prefix_" + std::to_string(length), Outcome::Either, {}, copy_of([length](const Bytes& font) {
           return Bytes(font.begin(), font.begin() + static_cast<std::ptrdiff_t>(length));
         })});
  }
  // Two hundred seeded corruptions. A given seed may still load or may not, so these run as
  // Either.
  for (unsigned seed = 1; seed <= 200; ++seed) {
    cases.push_back(
        {"corrupt_seed_" + std::to_string(seed), Outcome::Either, {}, copy_of([seed](const Bytes& font) {
           return corrupted(font, seed);
         })});
  }
  return cases;
}

// Every character of the bold titles, as the screens write them.
const char* const kBoldTitles[] = {"Vergence horizontale (Δ) — divergence ↔ convergence",
                                   "Vergence verticale (Δ)",
                                   "Rotation, cyclophorie (°)",
                                   "Affichage",
                                   "Balle",
                                   "Raquette",
                                   "Soutenir le projet",
                                   "Objectif",
                                   "Modes de jeu",
                                   "Commandes",
                                   "RGPD"};

// Titles in the bold family with the letters a face may lack: the section titles, and texts
// with French capitals and ligatures.
const char* const kTitleTexts[] = {"Vergence horizontale (Δ) — divergence ↔ convergence",
                                   "Rotation, cyclophorie (°)", "ŒUVRES ET CŒUR — L'HAŸE-LES-ROSES",
                                   "Œil, nœud, Ÿ, ÿ, À, Â, Æ, Ç, È, É, Ê, Ë, Î, Ï, Ô, Ù, Û, Ü"};

// Adds short sounds to the start-up fixture and a folder, shared by the whole suite, where each
// case writes its file.
class BoldFontStartupTest : public StartupTest, public ::testing::WithParamInterface<BoldFontCase> {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    // The shortest sound in every slot: the sounds are not what these cases are about.
    const std::span<const std::uint8_t> shortest = asset_bytes(Asset::WallBounce);
    inputs.sounds = {shortest, shortest, shortest, shortest};
  }
  // The folder is made once before the first case and removed after the last. Each case writes its
  // own file there, named after the case.
  static void SetUpTestSuite() {
    std::string pattern = ::testing::TempDir() + "/quorvane-bold-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

  static std::filesystem::path folder_;
};
std::filesystem::path BoldFontStartupTest::folder_;

TEST_P(BoldFontStartupTest, StartsWithBoldTitlesOrPlainOnesAndItsLine) {
  const BoldFontCase& c = GetParam();
  if (c.name == "no_read_permission" && geteuid() == 0) GTEST_SKIP() << "permissions do not bind this user";
  // Every case is built from the system font, so each case stops here, naming the expected path,
  // when that font is absent or too small.
  ASSERT_GT(system_bold_font().size(), 1024u) << kSystemBoldFont;
  const std::filesystem::path path = folder_ / (c.name + ".ttf");
  c.make(path, system_bold_font());
  // Errors are ignored. A missing path, a folder or a FIFO gives no useful size, and remove_all
  // may find nothing to remove.
  std::error_code ignored;
  const std::uintmax_t file_size = std::filesystem::file_size(path, ignored);
  // The characters the file's face itself holds, to tell its glyphs from those of the font behind.
  const testing::UnicodeMap face_map =
      c.outcome == Outcome::Bold ? testing::unicode_map(read_file(path)) : testing::UnicodeMap{};
  inputs.bold_font_path = path.string();
  const std::string err = start_and_capture_stderr();
  // The file is removed before the checks, which read only what start-up kept.
  std::filesystem::remove_all(path, ignored);

  const std::string gamepad_line =
      "manette désactivée : impossible d'initialiser le backend (pas de manette)\n";
  const auto line = [&](const std::string& reason) {
    return gamepad_line + "titres en gras désactivés : " + path.string() + " illisible (" + reason + ")\n";
  };
  // The atlas must be built whichever way the bold font went.
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  ASSERT_TRUE(atlas.IsBuilt());
  if (app->bold_titles) {
    EXPECT_NE(c.outcome, Outcome::Plain);
    // A bold start writes no line of its own about the font.
    EXPECT_EQ(err, gamepad_line);
    // Both sizes the screens use must carry the bold family.
    for (float size : {screens::kDefaultFontSize, screens::kTitleFontSize}) {
      const ImFont* font = screens::find_font(screens::FontFamily::TitreGras, size);
      ASSERT_NE(font, nullptr) << size;
      // The family's first face is the file's.
      EXPECT_EQ(static_cast<std::uintmax_t>(font->ConfigData->FontDataSize), file_size);
      for (const char* title : kBoldTitles) {
        // Walks each title as UTF-8. ImTextCharFromUtf8 returns the number of bytes it consumed,
        // so p lands on the next character.
        for (const char* p = title; *p != '\0';) {
          unsigned int ch = 0;
          p += ImTextCharFromUtf8(&ch, p, nullptr);
          EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(ch)), nullptr) << "U+" << std::hex << ch;
        }
      }
      // Prefix and corruption cases that happened to load skip the fallback checks, since their
      // face map was never read.
      if (c.outcome != Outcome::Bold) continue;
      // A character the face lacks is drawn with the regular font's glyph; one it holds, with its own.
      const ImFont* regular = screens::find_font(screens::FontFamily::Proportional, size);
      ASSERT_NE(regular, nullptr);
      for (const char* text : kTitleTexts) {
        for (const char* p = text; *p != '\0';) {
          unsigned int ch = 0;
          p += ImTextCharFromUtf8(&ch, p, nullptr);
          const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(ch));
          ASSERT_NE(glyph, nullptr) << "U+" << std::hex << ch << " in " << text;
          // A character outside the face's own map must come from the regular font, so its advance
          // matches the regular glyph exactly.
          if (!face_map.contains(ch)) {
            const ImFontGlyph* behind = regular->FindGlyphNoFallback(static_cast<ImWchar>(ch));
            ASSERT_NE(behind, nullptr) << "U+" << std::hex << ch;
            EXPECT_EQ(glyph->AdvanceX, behind->AdvanceX) << "U+" << std::hex << ch << " in " << text;
          }
        }
      }
      // The face itself must differ from the regular font: its 'A' advances by a different amount
      // than the regular 'A'.
      EXPECT_NE(font->FindGlyphNoFallback('A')->AdvanceX, regular->FindGlyphNoFallback('A')->AdvanceX);
    }
  } else {
    EXPECT_NE(c.outcome, Outcome::Bold);
    // For Plain, the whole captured stderr must equal one of the lines built from the case's
    // reasons.
    if (c.outcome == Outcome::Plain) {
      std::vector<std::string> lines;
      for (const std::string& reason : c.reasons) lines.push_back(line(reason));
      EXPECT_THAT(lines, ::testing::Contains(err));
    } else {
      EXPECT_EQ(err, line("police TrueType invalide"));
    }
    EXPECT_EQ(screens::find_font(screens::FontFamily::TitreGras, screens::kDefaultFontSize), nullptr);
    // Nothing of the file reached the atlas: every font in it is the embedded one.
    const std::span<const std::uint8_t> ui_font = asset_bytes(Asset::UiFont);
    // Each font config in the atlas must match the embedded UI font byte for byte. A face loaded
    // from the file would differ in size or in content.
    for (const ImFontConfig& config : atlas.ConfigData) {
      ASSERT_EQ(config.FontDataSize, static_cast<int>(ui_font.size())) << config.Name;
      EXPECT_EQ(std::memcmp(config.FontData, ui_font.data(), ui_font.size()), 0) << config.Name;
    }
  }
  // The regular family is present whatever became of the bold font.
  EXPECT_NE(screens::find_font(screens::FontFamily::Proportional, screens::kDefaultFontSize), nullptr);
}

// The case name is also the test name, so case names must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, BoldFontStartupTest, ::testing::ValuesIn(bold_font_cases()),
                         [](const auto& info) { return info.param.name; });

// The icon is embedded, so a broken one ends the program rather than being switched off like the
// optional facilities.
TEST(StartupDeathTest, ABrokenIconStops) {
  const std::uint8_t broken[] = {0, 0, 1, 0, 1, 0};
  EXPECT_DEATH(decode_window_icon(broken), "l'icône embarquée doit être un fichier image valide");
}

TEST(StartupAssetsTest, TheEmbeddedIconDecodesToItsWindowIconImage) {
  const platform::RgbaImage icon = decode_window_icon(asset_bytes(Asset::Icon));
  EXPECT_EQ(icon.width, 64u);
  EXPECT_EQ(icon.height, 64u);
}

}  // namespace
}  // namespace quorvane::frames

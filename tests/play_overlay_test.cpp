/*
 * Checks the play screen overlay: the signed readouts, the HUD line and level counter texts, the
 * trophy column layout, and the draw list that play_overlay leaves in an ImGui window. Each
 * drawing test runs one frame through the GUI harness with a stereogram texture and a trophy
 * texture. It then reads text rectangles through the harness's widget lookup and textured quads
 * straight from the window's draw list.
 */
#include "screens/play_overlay.hpp"

#include <gtest/gtest.h>

#include "platform/premultiplied_blend.hpp"
#include <imgui_internal.h>

#include <limits>
#include <string>
#include <vector>

#include "screens/readout.hpp"
#include "support/gui_harness.hpp"

namespace quorvane::screens {
namespace {

// -0.0 prints as +0.0, while -0.04 keeps its minus after rounding to -0.0. 2.35f and -0.95f are
// stored slightly below their decimal magnitudes, so they round toward zero.
TEST(SignedReadoutTest, AlwaysSignedOneDecimalCorrectlyRounded) {
  const std::pair<float, const char*> cases[] = {
      {0.0f, "+0.0"},    {-0.0f, "+0.0"},  {-0.04f, "-0.0"}, {0.04f, "+0.0"},  {0.05f, "+0.1"},
      {-10.0f, "-10.0"}, {20.0f, "+20.0"}, {2.35f, "+2.3"},  {-0.95f, "-0.9"}, {39.96f, "+40.0"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(format_signed(value), text) << value;
}

TEST(HudTextTest, ReadsTheThreeValuesAndTheOppositeRotationSuffix) {
  EXPECT_EQ(hud_text(0.0f, 0.0f, 0.0f, false),
            "Vergence H : +0.0 Δ   Vergence V : +0.0 Δ   Rotation : +0.0°");
  EXPECT_EQ(hud_text(0.0f, 0.0f, 0.0f, true),
            "Vergence H : +0.0 Δ   Vergence V : +0.0 Δ   Rotation : +0.0° (opposés)");
  EXPECT_EQ(hud_text(-12.34f, 0.96f, -0.04f, true),
            "Vergence H : -12.3 Δ   Vergence V : +1.0 Δ   Rotation : -0.0° (opposés)");
}

// Progress with a current level and a best level, both counted from 0.
engine::LevelProgress at_level(std::uint64_t level, std::uint64_t best) {
  engine::LevelProgress levels;
  levels.level = level;
  levels.best_level = best;
  return levels;
}

TEST(CounterTextTest, CountsLevelsFromOne) {
  // The counter shows level + 1 over best + 1.
  EXPECT_EQ(counter_text(at_level(0, 0)), "1/1");
  EXPECT_EQ(counter_text(at_level(2, 4)), "3/5");
  EXPECT_EQ(counter_text(at_level(9, 9)), "10/10");
}

struct TrophyCase {
  const char* name;
  std::uint64_t level;
  std::uint64_t best;
  float content_bottom;
  std::vector<bool> bright;  // one per trophy, top down
  float pitch;
};

TEST(TrophyColumnTest, OneTrophyPerLevelReachedBrightUpToTheCurrentLevel) {
  // The counter of a 1000-point-wide window: right edge at 984, bottom at 16 + 144.
  const platform::Rect counter{900.0f, 16.0f, 984.0f, 160.0f};
  // Slots start 8 below the counter, at y 168, and the room below 208 is split into ten equal
  // pitches: (860 - 208) / 10 = 65.2 and (208.5 - 208) / 10 = 0.05. Nothing is placed once the
  // content ends at or above 208. There is one slot per level up to best, and slots are bright up
  // to the current level.
  const TrophyCase cases[] = {
      {"first level", 0, 0, 860.0f, {true}, 65.2f},
      {"fell back from 5 to 3", 2, 4, 860.0f, {true, true, true, false, false}, 65.2f},
      {"top level", 9, 9, 860.0f, std::vector<bool>(10, true), 65.2f},
      {"tall window caps the pitch", 1, 1, 1440.0f, {true, true}, TROPHY_MAX_PITCH},
      {"just room", 0, 0, 208.5f, {true}, 0.05f},
      {"no room below the counter", 3, 3, 208.0f, {}, 0.0f},
      {"window shorter than the counter", 3, 3, 100.0f, {}, 0.0f},
  };
  for (const TrophyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TrophySlot> slots = trophy_slots(
        counter, platform::Rect{0.0f, 0.0f, 1000.0f, c.content_bottom}, at_level(c.level, c.best));
    ASSERT_EQ(slots.size(), c.bright.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
      EXPECT_EQ(slots[i].bright, c.bright[i]) << i;
      EXPECT_NEAR(slots[i].rect.min_y, 168.0f + static_cast<float>(i) * c.pitch, 1e-3f) << i;
      // Each icon is square, pitch / 1.12 wide, and right-aligned to the counter's right edge.
      EXPECT_NEAR(slots[i].rect.width(), c.pitch / 1.12f, 1e-3f);
      EXPECT_NEAR(slots[i].rect.height(), c.pitch / 1.12f, 1e-3f);
      EXPECT_FLOAT_EQ(slots[i].rect.max_x, 984.0f);
    }
  }
  // On a tall window the icons stop at 96 points.
  const auto tall = trophy_slots(counter, platform::Rect{0.0f, 0.0f, 1000.0f, 3000.0f}, at_level(0, 0));
  // A 96-point icon means the capped pitch is 96 x 1.12.
  EXPECT_NEAR(tall.at(0).rect.width(), 96.0f, 1e-3f);
}

struct Quad {
  platform::Rect rect;
  ImU32 colour;
};

// The textured quads of one texture in a window's draw list, in drawing order.
std::vector<Quad> quads_of(const ImDrawList& list, std::uintptr_t texture) {
  std::vector<Quad> quads;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    // Commands for any other texture, text included, are skipped.
    if (reinterpret_cast<std::uintptr_t>(cmd.TextureId) != texture) continue;
    for (unsigned i = 0; i + 5 < cmd.ElemCount; i += 6) {
      const ImDrawVert& a = list.VtxBuffer[cmd.VtxOffset + list.IdxBuffer[cmd.IdxOffset + i]];
      const ImDrawVert& c = list.VtxBuffer[cmd.VtxOffset + list.IdxBuffer[cmd.IdxOffset + i + 2]];
      quads.push_back(Quad{platform::Rect{a.pos.x, a.pos.y, c.pos.x, c.pos.y}, a.col});
    }
  }
  return quads;
}

class PlayOverlayTest : public ::testing::Test {
 protected:
  PlayOverlayTest() {
    stereogram =
        gui.textures.create("stereogram", platform::view_of(image), platform::TextureFilter::Nearest);
    trophy = gui.textures.create("trophy", platform::view_of(icon), platform::TextureFilter::Linear);
  }

  // The game's panel: no margin, no fill, the overlay inside.
  const ImDrawList& draw(const engine::LevelProgress& levels, bool with_trophy, float h = 0.0f) {
    gui.frame([&](platform::Context&) {
      // The zero padding is pushed before Begin, which reads it. Popping it right after Begin
      // keeps the style stack balanced within the frame.
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
      ImGui::SetNextWindowPos(ImVec2(content.min_x, content.min_y));
      ImGui::SetNextWindowSize(ImVec2(content.width(), content.height()));
      ImGui::Begin("##game", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
      ImGui::PopStyleVar();
      play_overlay(stereogram, content, false, h, 0.0f, 0.0f, levels,
                   with_trophy ? std::optional(trophy) : std::nullopt);
      ImGui::End();
    });
    return *ImGui::FindWindowByName("##game")->DrawList;
  }

  testing::GuiHarness gui;
  const platform::Rect content{0.0f, 0.0f, 1000.0f, 860.0f};
  // The stereogram is all zero bytes at the content's size, and the trophy icon is all 255 bytes,
  // 64 by 64.
  platform::RgbaImage image{std::vector<std::uint8_t>(1000 * 860 * 4, 0), 1000, 860};
  platform::RgbaImage icon{std::vector<std::uint8_t>(64 * 64 * 4, 255), 64, 64};
  platform::TextureHandle stereogram;
  platform::TextureHandle trophy;
};

TEST_F(PlayOverlayTest, TheImageCoversTheWindowAndTheTextsSitInTheirCorners) {
  const ImDrawList& list = draw(at_level(2, 4), true, -3.26f);
  const std::vector<Quad> image_quads = quads_of(list, stereogram.id());
  ASSERT_EQ(image_quads.size(), 1u);
  // The stereogram is a single untinted quad covering the whole content rect.
  EXPECT_EQ(image_quads[0].rect, content);
  EXPECT_EQ(image_quads[0].colour, IM_COL32_WHITE);

  const std::string hud = "Vergence H : -3.3 Δ   Vergence V : +0.0 Δ   Rotation : +0.0°";
  const std::optional<platform::Rect> line = gui.widget(hud);
  ASSERT_TRUE(line.has_value());
  // The HUD line's bottom-right corner sits 8 from the content's corner, and the line is exactly
  // HUD_FONT_SIZE tall.
  EXPECT_FLOAT_EQ(line->max_x, 992.0f);
  EXPECT_FLOAT_EQ(line->max_y, 852.0f);
  EXPECT_FLOAT_EQ(line->height(), HUD_FONT_SIZE);

  const std::optional<platform::Rect> counter = gui.widget("3/5");
  ASSERT_TRUE(counter.has_value());
  // The counter is right-aligned at 984 and spans y 16 to 160.
  EXPECT_FLOAT_EQ(counter->max_x, 984.0f);
  EXPECT_FLOAT_EQ(counter->min_y, 16.0f);
  EXPECT_FLOAT_EQ(counter->max_y, 160.0f);
}

TEST_F(PlayOverlayTest, TrophiesArePaintedBrightThenDimUnderTheCounter) {
  const ImDrawList& list = draw(at_level(2, 4), true);
  // The premultiplied trophies are blended as premultiplied, and the blending is put back after.
  std::vector<ImDrawCallback> callbacks;
  for (const ImDrawCmd& cmd : list.CmdBuffer) {
    if (cmd.UserCallback != nullptr) callbacks.push_back(cmd.UserCallback);
  }
  EXPECT_EQ(callbacks, (std::vector<ImDrawCallback>{platform::premultiplied_blend, ImDrawCallback_ResetRenderState}));
  const std::vector<Quad> quads = quads_of(list, trophy.id());
  ASSERT_EQ(quads.size(), 5u);
  // The expected slots come from the counter's drawn rect, so the painting is checked against
  // trophy_slots itself.
  const std::vector<TrophySlot> slots = trophy_slots(*gui.widget("3/5"), content, at_level(2, 4));
  for (std::size_t i = 0; i < quads.size(); ++i) {
    EXPECT_EQ(quads[i].rect, slots[i].rect) << i;
    // Trophies up to level index 2 are full white. The rest have every channel at 70.
    EXPECT_EQ(quads[i].colour, i <= 2 ? IM_COL32(255, 255, 255, 255) : IM_COL32(70, 70, 70, 70)) << i;
  }
}

TEST_F(PlayOverlayTest, WithoutATrophyTextureTheCounterStillShows) {
  const ImDrawList& list = draw(at_level(0, 0), false);
  EXPECT_TRUE(quads_of(list, trophy.id()).empty());
  EXPECT_TRUE(gui.widget("1/1").has_value());
  // The stereogram is drawn whether or not the trophy texture is present.
  EXPECT_EQ(quads_of(list, stereogram.id()).size(), 1u);
}

TEST_F(PlayOverlayTest, TheHudLineNeverWrapsAndRunsOffTheLeftOfANarrowWindow) {
  gui.set_display_size(200.0f, 860.0f);
  const platform::Rect narrow{0.0f, 0.0f, 200.0f, 860.0f};
  const std::string hud = hud_text(0.0f, 0.0f, 0.0f, false);
  gui.frame([&](platform::Context&) {
    ImGui::Begin("##game", nullptr, ImGuiWindowFlags_NoDecoration);
    play_overlay(stereogram, narrow, false, 0.0f, 0.0f, 0.0f, at_level(0, 0), std::nullopt);
    ImGui::End();
  });
  const platform::Rect line = *gui.widget(hud);
  EXPECT_FLOAT_EQ(line.height(), HUD_FONT_SIZE);
  // The line stays right-aligned 8 from the edge and keeps a single line's height, so in a
  // 200-wide window it starts left of 0.
  EXPECT_LT(line.min_x, 0.0f);
  EXPECT_FLOAT_EQ(line.max_x, 192.0f);
}

}  // namespace
}  // namespace quorvane::screens

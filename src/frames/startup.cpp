#include "frames/startup.hpp"

#include <system_error>
#include <thread>

#include "build_settings.hpp"
#include "engine/assets.hpp"
#include "online/update_check.hpp"
#include "platform/image.hpp"
#include "platform/log.hpp"
#include "platform/quit_request.hpp"
#include "platform/regular_file.hpp"
#include "screens/fonts.hpp"

namespace quorvane::frames {

namespace {

// Larger than any font the titles could come from; a path naming a huge file is refused before it
// exhausts memory.
constexpr std::size_t kMaxFontFileBytes = 64u << 20;

}  // namespace

std::shared_ptr<BoldFontStart> start_bold_font(const std::string& path) {
  auto start = std::make_shared<BoldFontStart>();
  start->path = path;
  platform::FileRead read = platform::read_regular_file(path, kMaxFontFileBytes);
  start->error = std::move(read.error);
  start->bytes = std::move(read.bytes);
  // The helper gets its own copy of these bytes; the atlas will be given these same ones.
  if (start->error.empty()) start->proof = platform::start_font_proof(start->bytes, screens::prove_bold_font);
  return start;
}

void serve_bold_font_proof_if_asked(int argc, char** argv) {
  platform::serve_font_proof_if_asked(argc, argv, screens::prove_bold_font);
}

StartupInputs default_startup_inputs() {
  StartupInputs inputs;
  inputs.sounds = {engine::asset_bytes(engine::Asset::WallBounce),
                   engine::asset_bytes(engine::Asset::PaddleHit), engine::asset_bytes(engine::Asset::Miss),
                   engine::asset_bytes(engine::Asset::LevelUp)};
  inputs.trophy = engine::asset_bytes(engine::Asset::Trophy);
  inputs.bold_font_path = build::bold_font_path;
  inputs.quit_requested = platform::quit_requested;
  inputs.open_gamepad = platform::open_gamepad_service;
  inputs.update_check = online::update_check_thread_entry;
  return inputs;
}

platform::RgbaImage decode_window_icon(std::span<const std::uint8_t> icon_file) {
  // 64 pixels: large enough for task bars and docks, small enough for every X server.
  auto icon = platform::decode_icon(icon_file, 64);
  if (auto* error = std::get_if<platform::DecodeError>(&icon)) {
    platform::fatal("l'icône embarquée doit être un fichier image valide: " + error->message);
  }
  return std::get<platform::RgbaImage>(std::move(icon));
}

std::string application_name() {
  return std::string("Quorvane v") + build::release_line;
}

std::unique_ptr<engine::App> create_app(ImGuiIO& io, const StartupInputs& inputs) {
  auto app = std::make_unique<engine::App>();

  for (std::size_t i = 0; i < engine::kSoundKindCount; ++i)
    app->sound_bank.sounds[i] = engine::decode_sound(inputs.sounds[i]);

  auto gamepad = inputs.open_gamepad();
  if (auto* service = std::get_if<std::unique_ptr<platform::GamepadService>>(&gamepad)) {
    app->gamepad = std::move(*service);
  } else {
    platform::write_error_line("manette désactivée : impossible d'initialiser le backend (" +
                               std::get<std::string>(gamepad) + ")");
  }

  auto [sender, receiver] = online::make_update_channel();
  app->update_receiver.emplace(std::move(receiver));
  try {
    std::thread(inputs.update_check, std::move(sender)).detach();
  } catch (const std::system_error& error) {
    // Unlike the other facilities, the update check is not optional: without its thread, stop.
    platform::fatal(std::string("impossible de démarrer la vérification de mise à jour : ") + error.what());
  }

  auto trophy = platform::decode_png(inputs.trophy);
  if (auto* image = std::get_if<platform::RgbaImage>(&trophy)) {
    app->trophy_image = platform::premultiply(std::move(*image));
  } else {
    platform::write_error_line("trophées désactivés : image illisible (" +
                               std::get<platform::DecodeError>(trophy).message + ")");
  }

  // A file that reads but holds no face the atlas can build, or one that asks for unbounded work,
  // would bring the GUI down or hold it for minutes: only bytes the helper built in time reach it.
  const std::shared_ptr<BoldFontStart> bold =
      inputs.bold_font ? inputs.bold_font : start_bold_font(inputs.bold_font_path);
  std::string error = bold->error;
  bool abandoned = false;
  if (error.empty()) {
    const platform::FontProof::Verdict verdict = bold->proof->wait(inputs.quit_requested);
    bold->proof.reset();
    abandoned = !verdict.proven && !verdict.reason;
    error = verdict.reason.value_or("");
  }
  if (error.empty() && !abandoned) {
    screens::install_fonts(io, bold->bytes);
    app->bold_titles = true;
  } else {
    // Asked to end while the proof ran: the run is over, and the face was never judged.
    if (!abandoned)
      platform::write_error_line("titres en gras désactivés : " + bold->path + " illisible (" + error + ")");
    screens::install_fonts(io, {});
  }
  bold->bytes = {};
  return app;
}

}  // namespace quorvane::frames

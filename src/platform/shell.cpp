#include "platform/shell.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/gl_texture_store.hpp"
#include "platform/gui_pointer.hpp"
#include "platform/keys.hpp"
#include "platform/window_background.hpp"
#include "platform/window_frame.hpp"

namespace quorvane::platform {

namespace {

constexpr Uint32 kShellSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
// Behind the GUI: the clear colour of every frame, and what the window shows before its first one.
constexpr Rgb8 kBackground{26, 26, 26};

constexpr int kVideoAttempts = 3;

// The video drivers that open no window anyone sees.
bool draws_nowhere(const char* driver) {
  return driver != nullptr && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

std::string sdl_error(const char* what) {
  const char* detail = SDL_GetError();
  return std::string(what) +
         (detail != nullptr && detail[0] != '\0' ? std::string(": ") + detail : std::string());
}

struct SdlSession {
  SDL_Window* window = nullptr;
  SDL_GLContext gl = nullptr;
  bool imgui_sdl = false;
  bool imgui_gl = false;
  ~SdlSession() {
    if (imgui_gl) ImGui_ImplOpenGL3_Shutdown();
    if (imgui_sdl) ImGui_ImplSDL2_Shutdown();
    if (ImGui::GetCurrentContext() != nullptr) ImGui::DestroyContext();
    if (gl != nullptr) SDL_GL_DeleteContext(gl);
    if (window != nullptr) SDL_DestroyWindow(window);
    // Only what run_shell started: SDL_Quit would also stop the audio subsystem, under an opening
    // of an output that may still hang on the audio thread.
    SDL_QuitSubSystem(kShellSubsystems);
  }
};

void set_icon(SDL_Window* window, const RgbaImage* icon) {
  if (icon == nullptr || icon->pixels.empty()) return;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(icon->pixels.data()), static_cast<int>(icon->width),
      static_cast<int>(icon->height), 32, static_cast<int>(icon->width * 4), SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

void read_window_geometry(SDL_Window* window, WindowFrame& frame, FrameInput& input) {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window, &w, &h);
  input.content_rect = Rect{0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)};

  input.monitor_size.reset();
  const int display = SDL_GetWindowDisplayIndex(window);
  SDL_Rect bounds;
  if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
    input.monitor_size = Vec2{static_cast<float>(bounds.w), static_cast<float>(bounds.h)};
  }

  input.outer_rect.reset();
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  const FrameBorders b = frame.borders();
  input.outer_rect = Rect{static_cast<float>(x - b.left), static_cast<float>(y - b.top),
                          static_cast<float>(x + w + b.right), static_cast<float>(y + h + b.bottom)};
}

struct CommandResult {
  bool close = false;
  std::optional<double> repaint_after;
};

CommandResult apply_commands(SDL_Window* window, WindowFrame& frame, const FrameInput& input,
                             const std::vector<Command>& commands) {
  CommandResult result;
  for (const Command& command : commands) {
    if (const auto* full = std::get_if<SetFullscreen>(&command)) {
      frame.forget_place();
      SDL_SetWindowFullscreen(window, full->on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    } else if (const auto* cursor = std::get_if<SetCursorVisible>(&command)) {
      // While hidden, the GUI must not bring the cursor back on its own.
      ImGuiIO& io = ImGui::GetIO();
      if (cursor->visible) {
        io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
      } else {
        io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
      }
      SDL_ShowCursor(cursor->visible ? SDL_ENABLE : SDL_DISABLE);
    } else if (const auto* move = std::get_if<MoveWindow>(&command)) {
      // The position was reckoned for the outer size this frame saw.
      const Rect outer = input.outer_rect.value_or(input.content_rect);
      frame.move_outer(move->position, Vec2{outer.width(), outer.height()});
    } else if (std::holds_alternative<CloseWindow>(command)) {
      result.close = true;
    } else if (const auto* url = std::get_if<OpenUrl>(&command)) {
      if (is_web_url(url->url)) SDL_OpenURL(url->url.c_str());
    } else if (const auto* repaint = std::get_if<RepaintAfter>(&command)) {
      const double delay = std::max(0.0, repaint->seconds);
      result.repaint_after = result.repaint_after ? std::min(*result.repaint_after, delay) : delay;
    }
  }
  return result;
}

}  // namespace

std::optional<std::string> run_shell(const ShellOptions& options, const ShellAppFactory& create_app) {
  SdlSession session;
  if (SDL_Init(kShellSubsystems) != 0) return sdl_error("SDL_Init failed");
  // Without a display SDL falls back to drivers that draw nowhere; a patient would see nothing,
  // so that is a failure unless someone asked for such a driver on purpose.
  const bool driver_asked = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
  // An X server now and then drops a new connection before its setup reply (Xvfb does while other
  // clients come and go), and SDL takes that for no display: a new attempt gets through.
  for (int attempt = 1;
       !driver_asked && draws_nowhere(SDL_GetCurrentVideoDriver()) && attempt < kVideoAttempts; ++attempt) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return sdl_error("SDL_Init failed");
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver_asked && draws_nowhere(driver)) {
    return std::string("no display available (SDL found only its '") + driver + "' video driver)";
  }

  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");

  session.window = SDL_CreateWindow(
      options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
      static_cast<int>(options.inner_width), static_cast<int>(options.inner_height),
      SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (session.window == nullptr) return sdl_error("cannot open the window");
  set_icon(session.window, options.icon);
  set_window_background(session.window, kBackground);
  WindowFrame frame(session.window);

  session.gl = SDL_GL_CreateContext(session.window);
  if (session.gl == nullptr) return sdl_error("cannot create the OpenGL context");
  SDL_GL_MakeCurrent(session.window, session.gl);
  // Vertical sync: adaptive where the driver has it, plain otherwise.
  if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is stored between runs
  io.LogFilename = nullptr;
  // Buttons can be focused and pressed from the keyboard as well as clicked.
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  session.imgui_sdl = ImGui_ImplSDL2_InitForOpenGL(session.window, session.gl);
  session.imgui_gl = ImGui_ImplOpenGL3_Init("#version 130");
  if (!session.imgui_sdl || !session.imgui_gl) return std::string("cannot start the GUI backends");

  GlTextureStore textures;
  std::unique_ptr<ShellApp> app = create_app(io);

  const Uint64 start = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  auto seconds_now = [&] { return static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency; };

  Context ctx;
  ctx.textures = &textures;
  ctx.imgui = ImGui::GetCurrentContext();
  std::optional<double> repaint_at = 0.0;  // the first frame comes at once
  int settle_frames = 0;                   // the GUI lays some things out a frame late
  // The window is mapped only once the app is built and its first frame, drawn but not yet shown,
  // has put it in its place. The back buffer keeps that frame until it is swapped, on the map's
  // expose, as soon as the window can be seen; until then the window shows its background, and no
  // frame is drawn that nobody would see.
  bool shown = false;
  bool exposed = false;
  std::optional<std::pair<int, int>> unshown_frame;  // the drawable size it was drawn at
  bool running = true;
  while (running) {
    SDL_Event event;
    bool got_event = false;
    const bool awaiting_expose = shown && !exposed;
    if (!awaiting_expose && (repaint_at || settle_frames > 0)) {
      const double wait = settle_frames > 0 ? 0.0 : std::max(0.0, *repaint_at - seconds_now());
      got_event = SDL_WaitEventTimeout(&event, static_cast<int>(std::ceil(wait * 1000.0))) != 0;
    } else {
      got_event = SDL_WaitEvent(&event) != 0;
    }
    ctx.input.pressed.reset();
    bool input = false;
    while (got_event) {
      frame.handle(event);
      // The window system's own events only tell the frame; they call for no new frame.
      input = input || event.type != SDL_SYSWMEVENT;
      ImGui_ImplSDL2_ProcessEvent(&event);
      track_key_event(event, ctx.input);
      if (event.type == SDL_QUIT) running = false;
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED && shown &&
          !exposed) {
        exposed = true;
        int fb_w = 0;
        int fb_h = 0;
        SDL_GL_GetDrawableSize(session.window, &fb_w, &fb_h);
        // A manager that resized the window at its map asks for a frame of the new size instead.
        if (unshown_frame == std::pair{fb_w, fb_h}) SDL_GL_SwapWindow(session.window);
        unshown_frame.reset();
      }
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
          event.window.windowID == SDL_GetWindowID(session.window)) {
        running = false;
      }
      got_event = SDL_PollEvent(&event) != 0;
    }
    if (input) settle_frames = 3;
    if (!running) break;
    const double now = seconds_now();
    const bool due = (!shown || exposed) && (settle_frames > 0 || (repaint_at && now >= *repaint_at));
    if (!due) continue;
    if (settle_frames > 0) --settle_frames;

    ctx.input.time = now;
    ctx.input.ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
    read_window_geometry(session.window, frame, ctx.input);
    ctx.commands.clear();

    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    take_gui_pointer_from_window(session.window);
    ImGui::NewFrame();
    app->update(ctx);
    ImGui::Render();
    int fb_w = 0;
    int fb_h = 0;
    SDL_GL_GetDrawableSize(session.window, &fb_w, &fb_h);
    glViewport(0, 0, fb_w, fb_h);
    glClearColor(kBackground.r / 255.0f, kBackground.g / 255.0f, kBackground.b / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // Swapped into an unmapped window, the frame would be lost (X keeps nothing of it).
    if (shown) {
      SDL_GL_SwapWindow(session.window);
    } else {
      unshown_frame = std::pair{fb_w, fb_h};
    }

    const CommandResult result = apply_commands(session.window, frame, ctx.input, ctx.commands);
    repaint_at =
        result.repaint_after ? std::optional<double>(seconds_now() + *result.repaint_after) : std::nullopt;
    if (result.close) running = false;
    if (running && !shown) {
      frame.show();
      shown = true;
    }
  }
  app.reset();  // the app's textures go while the GL context is still current
  return std::nullopt;
}

}  // namespace quorvane::platform

/*
 * On Linux, asks the PulseAudio server whether it names a default sink and a default source, never
 * waiting past a deadline. ask_pulse_server builds a private main loop and a context and connects
 * without spawning a server. It then hands them to ask_connected, which drives the loop one
 * bounded pass at a time through run_once, first until the context is ready, then until the
 * server-info reply fills a DefaultNames on its stack. Everything created is released before the
 * state is returned.
 */
#include "platform/pulse_server.hpp"

#if defined(__linux__)
#include <pulse/pulseaudio.h>
#endif

namespace quorvane::platform {

#if defined(__linux__)
namespace {

// Filled by on_server_info; `answered` tells a reply that names nothing apart from no reply at
// all.
struct DefaultNames {
  bool answered = false;
  bool sink = false;
  bool source = false;
};

void on_server_info(pa_context*, const pa_server_info* info, void* userdata) {
  DefaultNames& names = *static_cast<DefaultNames*>(userdata);
  names.answered = true;
  // A null info still counts as an answer naming neither, so it leads to NoOutput rather than
  // Unreached.
  names.sink = info != nullptr && info->default_sink_name != nullptr;
  names.source = info != nullptr && info->default_source_name != nullptr;
}

enum class Pass { Ran, Late, Failed };

// One pass of the loop, waiting no later than the deadline.
Pass run_once(pa_mainloop* loop, std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return Pass::Late;
  // The cast truncates, so one microsecond is added to wait up to the deadline rather than short
  // of it: 2.7 µs left becomes 2 + 1 = 3.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(left).count() + 1;
  if (pa_mainloop_prepare(loop, static_cast<int>(micros)) < 0) return Pass::Failed;
  if (pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0) return Pass::Failed;
  return Pass::Ran;
}

PulseServerState ask_connected(pa_mainloop* loop, pa_context* context,
                               std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY) break;
    // Failed or terminated contexts end the wait; connecting and authorizing states go round
    // again.
    if (!PA_CONTEXT_IS_GOOD(state)) return PulseServerState::Unreached;
    const Pass pass = run_once(loop, deadline);
    if (pass == Pass::Late) return PulseServerState::NoAnswer;
    if (pass == Pass::Failed) return PulseServerState::Unreached;
  }
  DefaultNames names;
  pa_operation* asking = pa_context_get_server_info(context, on_server_info, &names);
  if (asking == nullptr) return PulseServerState::Unreached;
  Pass pass = Pass::Ran;
  // Stops on an answer, on the operation ending without one, or on a pass that came late or
  // failed.
  while (!names.answered && pa_operation_get_state(asking) == PA_OPERATION_RUNNING && pass == Pass::Ran)
    pass = run_once(loop, deadline);
  if (pa_operation_get_state(asking) == PA_OPERATION_RUNNING)
    pa_operation_cancel(asking);  // a late answer finds no one
  pa_operation_unref(asking);
  if (names.answered)
    return names.sink && names.source ? PulseServerState::Usable : PulseServerState::NoOutput;
  // Only running out of time gives NoAnswer; an operation that ended without calling back, or a
  // failed pass, gives Unreached.
  return pass == Pass::Late ? PulseServerState::NoAnswer : PulseServerState::Unreached;
}

}  // namespace

PulseServerState ask_pulse_server(std::chrono::steady_clock::time_point deadline) {
  pa_mainloop* loop = pa_mainloop_new();
  if (loop == nullptr) return PulseServerState::Unreached;
  PulseServerState state = PulseServerState::Unreached;
  pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Quorvane");
  if (context != nullptr) {
    // A failed connect leaves the state Unreached, but the context is still disconnected and
    // released below.
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0)
      state = ask_connected(loop, context, deadline);
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
  // The loop goes last, after the context built on its API.
  pa_mainloop_free(loop);
  return state;
}
#else
PulseServerState ask_pulse_server(std::chrono::steady_clock::time_point) {
  return PulseServerState::Unreached;
}
#endif

}  // namespace quorvane::platform

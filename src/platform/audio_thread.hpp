// The one thread that drives SDL's audio subsystem: every start, open, close and stop of it runs
// there, one after another, so that a sound server that never answers blocks that thread alone,
// and never the window. SDL's audio calls are not made to run side by side, and some drivers
// must be started and stopped on one and the same thread.
#pragma once

#include <chrono>
#include <functional>

namespace quorvane::platform {

// How long the window waits for the audio thread to open or close an output before it goes on
// without it. Opening a real device takes some tens of milliseconds.
inline constexpr std::chrono::milliseconds kAudioAnswerBound{2000};

// Hands `job` to the audio thread, to run after every job handed over before it; whatever it
// shares with the caller must be shared by ownership. From the audio thread itself it runs at once.
void post_to_audio_thread(std::function<void()> job);

// Runs `job` on the audio thread, after every job handed over before it, and waits for its end
// at most `bound`. False when it has not ended by then: it still runs to its end there, later,
// and whatever it shares with the caller must be shared by ownership. From the audio thread
// itself the job runs at once.
bool run_on_audio_thread(std::function<void()> job, std::chrono::milliseconds bound);

// True while a job handed over has not ended: one that overran its bound is still stuck.
bool audio_thread_busy();

}  // namespace quorvane::platform

#include "platform/audio_thread.hpp"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvane::platform {
namespace {

// Whether a job has ended; shared with the job, which may outlive its caller's wait.
struct Ending {
  std::mutex lock;
  std::condition_variable ended_signal;
  bool ended = false;
};

struct Job {
  std::function<void()> run;
  std::shared_ptr<Ending> ending;
};

struct AudioThread {
  std::mutex lock;
  std::condition_variable work;
  std::deque<Job> jobs;
  std::size_t unfinished = 0;  // queued or running
  std::thread::id id;
};

void serve(AudioThread& thread) {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> held(thread.lock);
      thread.work.wait(held, [&] { return !thread.jobs.empty(); });
      job = std::move(thread.jobs.front());
      thread.jobs.pop_front();
    }
    job.run();
    job.run = nullptr;  // what it captured goes here, on this thread
    {
      // Counted out before the caller hears of the end, so that it finds the thread free.
      std::lock_guard<std::mutex> held(thread.lock);
      --thread.unfinished;
    }
    std::lock_guard<std::mutex> held(job.ending->lock);
    job.ending->ended = true;
    job.ending->ended_signal.notify_all();
  }
}

// Started with the first job and never joined: it may be stuck in a driver for ever, and the
// process ends without waiting for it. Its state is never freed for the same reason.
AudioThread& audio_thread() {
  static AudioThread* const thread = [] {
    auto* started = new AudioThread;
    std::thread runner([started] { serve(*started); });
    started->id = runner.get_id();
    runner.detach();
    return started;
  }();
  return *thread;
}

void hand_over(std::function<void()> job, std::shared_ptr<Ending> ending) {
  AudioThread& thread = audio_thread();
  {
    std::lock_guard<std::mutex> held(thread.lock);
    thread.jobs.push_back(Job{std::move(job), std::move(ending)});
    ++thread.unfinished;
  }
  thread.work.notify_one();
}

bool on_audio_thread() {
  return std::this_thread::get_id() == audio_thread().id;
}

}  // namespace

void post_to_audio_thread(std::function<void()> job) {
  if (on_audio_thread()) {
    job();
    return;
  }
  hand_over(std::move(job), std::make_shared<Ending>());
}

bool run_on_audio_thread(std::function<void()> job, std::chrono::milliseconds bound) {
  if (on_audio_thread()) {
    job();
    return true;
  }
  auto ending = std::make_shared<Ending>();
  hand_over(std::move(job), ending);
  std::unique_lock<std::mutex> held(ending->lock);
  return ending->ended_signal.wait_for(held, bound, [&] { return ending->ended; });
}

bool audio_thread_busy() {
  AudioThread& thread = audio_thread();
  std::lock_guard<std::mutex> held(thread.lock);
  return thread.unfinished > 0;
}

}  // namespace quorvane::platform

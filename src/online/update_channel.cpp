/*
 * Keeps a mutex-guarded queue in a ChannelState that one sender and one receiver share;
 * make_update_channel creates the state and both ends. The sender pushes messages, and the
 * receiver takes them front first. Each end clears its own alive flag when it is released,
 * destroyed or moved over, and the receiver also empties the queue so that pending messages are
 * freed with it. A moved-from end holds no state, so its calls return at once.
 */
#include "online/update_channel.hpp"

#include <deque>
#include <mutex>

namespace quorvane::online {

// Both flags start true and only ever go false, and every access to them or to the queue holds the
// mutex.
struct ChannelState {
  std::mutex mutex;
  std::deque<UpdateInfo> queue;
  bool sender_alive = true;
  bool receiver_alive = true;
};

UpdateSender::UpdateSender(std::shared_ptr<ChannelState> state) : state_(std::move(state)) {}
UpdateSender::UpdateSender(UpdateSender&&) noexcept = default;
UpdateSender& UpdateSender::operator=(UpdateSender&& other) noexcept {
  if (this != &other) {
    release();
    state_ = std::move(other.state_);
  }
  return *this;
}
UpdateSender::~UpdateSender() {
  release();
}

std::optional<UpdateInfo> UpdateSender::send(UpdateInfo message) {
  // A moved-from or released sender has no state and hands the message back, as it does when the
  // receiver is gone.
  if (!state_) return message;
  std::lock_guard lock(state_->mutex);
  if (!state_->receiver_alive) return message;
  state_->queue.push_back(std::move(message));
  return std::nullopt;
}

void UpdateSender::release() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->sender_alive = false;
  }
  state_.reset();
}

UpdateReceiver::UpdateReceiver(std::shared_ptr<ChannelState> state) : state_(std::move(state)) {}
UpdateReceiver::UpdateReceiver(UpdateReceiver&&) noexcept = default;
UpdateReceiver& UpdateReceiver::operator=(UpdateReceiver&& other) noexcept {
  if (this != &other) {
    if (state_) {
      std::lock_guard lock(state_->mutex);
      state_->receiver_alive = false;
      state_->queue.clear();
    }
    state_ = std::move(other.state_);
  }
  return *this;
}
UpdateReceiver::~UpdateReceiver() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->receiver_alive = false;
  state_->queue.clear();
}

ReceiveResult UpdateReceiver::try_receive() {
  if (!state_) return ChannelClosed{};
  std::lock_guard lock(state_->mutex);
  if (!state_->queue.empty()) {
    UpdateInfo message = std::move(state_->queue.front());
    state_->queue.pop_front();
    return message;
  }
  // The queue is checked before the flag, so a message sent just before release is still
  // delivered, and only then is the channel reported closed.
  if (!state_->sender_alive) return ChannelClosed{};
  return ChannelEmpty{};
}

std::pair<UpdateSender, UpdateReceiver> make_update_channel() {
  auto state = std::make_shared<ChannelState>();
  return {UpdateSender(state), UpdateReceiver(state)};
}

}  // namespace quorvane::online

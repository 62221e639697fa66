// The one-message channel from the update-check thread to the frame loop.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace quorvane::online {

struct UpdateInfo {
  std::string new_version;   // the manifest's version text, unchanged
  std::string download_url;  // the manifest's address text, unchanged
  friend bool operator==(const UpdateInfo&, const UpdateInfo&) = default;
};

struct ChannelState;

// Sending end. Releasing it closes the channel; a message sent before is still delivered.
class UpdateSender {
 public:
  explicit UpdateSender(std::shared_ptr<ChannelState> state);
  UpdateSender(UpdateSender&&) noexcept;
  UpdateSender& operator=(UpdateSender&&) noexcept;
  UpdateSender(const UpdateSender&) = delete;
  UpdateSender& operator=(const UpdateSender&) = delete;
  ~UpdateSender();
  // Never blocks. Gives the message back when the receiving end is gone.
  std::optional<UpdateInfo> send(UpdateInfo message);
  void release();

 private:
  std::shared_ptr<ChannelState> state_;
};

struct ChannelEmpty {};
struct ChannelClosed {};
using ReceiveResult = std::variant<UpdateInfo, ChannelEmpty, ChannelClosed>;

class UpdateReceiver {
 public:
  explicit UpdateReceiver(std::shared_ptr<ChannelState> state);
  UpdateReceiver(UpdateReceiver&&) noexcept;
  UpdateReceiver& operator=(UpdateReceiver&&) noexcept;
  UpdateReceiver(const UpdateReceiver&) = delete;
  UpdateReceiver& operator=(const UpdateReceiver&) = delete;
  ~UpdateReceiver();
  // Returns at once: a queued message first, then the closed state once the sender is gone.
  ReceiveResult try_receive();

 private:
  std::shared_ptr<ChannelState> state_;
};

std::pair<UpdateSender, UpdateReceiver> make_update_channel();

}  // namespace quorvane::online

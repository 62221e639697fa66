/*
 * Name lookup; empty handles share one static empty string.
 */
#include "platform/texture_store.hpp"

namespace quorvane::platform {

const std::string& TextureHandle::name() const {
  static const std::string empty;
  return entry_ ? entry_->name : empty;
}

}  // namespace quorvane::platform

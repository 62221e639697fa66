// A strict reader for JSON documents that come from the network.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace quorvane::online {

struct JsonFault {
  std::string description;  // names the line and column of the fault
};

using JsonReadResult = std::variant<nlohmann::json, JsonFault>;

// Exactly one value, with only JSON white space around it. Unlike nlohmann's own parser, a
// leading byte-order mark is a fault, and so is nesting arrays and objects depth_limit deep.
JsonReadResult read_json_document(std::string_view text, int depth_limit);

}  // namespace quorvane::online

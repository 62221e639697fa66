#include "online/json_reader.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace quorvane::online {

namespace {

using nlohmann::json;

struct TextPosition {
  std::size_t line = 1;
  std::size_t column = 1;
};

// Counted the way nlohmann counts in its messages: lines at line feeds, columns in bytes.
TextPosition position_of(std::string_view text, std::size_t index) {
  TextPosition position;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < index && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++position.line;
      line_start = i + 1;
    }
  }
  position.column = index - line_start + 1;
  return position;
}

std::string line_and_column(TextPosition position) {
  return "line " + std::to_string(position.line) + ", column " + std::to_string(position.column);
}

std::string fault_at(TextPosition position, std::string_view what) {
  return "parse error at " + line_and_column(position) + ": " + std::string(what);
}

// Index of the first bracket that opens level depth_limit. Only called once the parser stopped
// there, so everything before it is well-formed and strings can be skipped simply.
std::size_t too_deep_bracket(std::string_view text, int depth_limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth >= depth_limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return text.size();
}

// Builds the document from nlohmann's events, refusing to open one level too many, and keeps
// the fault's description.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(int depth_limit) : depth_limit_(depth_limit) {}

  bool null() { return add(nullptr); }
  bool boolean(bool value) { return add(value); }
  bool number_integer(json::number_integer_t value) { return add(value); }
  bool number_unsigned(json::number_unsigned_t value) { return add(value); }
  bool number_float(json::number_float_t value, const std::string&) { return add(value); }
  bool string(std::string& value) { return add(std::move(value)); }
  bool binary(json::binary_t& value) { return add(json::binary(std::move(value))); }
  bool start_object(std::size_t) { return open(json::object()); }
  bool start_array(std::size_t) { return open(json::array()); }
  bool key(std::string& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& fault) {
    fault_position_ = position;
    fault_message_ = fault.what();
    // Syntax errors name their line and column themselves; the others (a number out of range)
    // get the position added.
    fault_named_position_ = dynamic_cast<const json::parse_error*>(&fault) != nullptr;
    return false;
  }

  json take_document() { return std::move(root_); }
  bool too_deep() const { return too_deep_; }
  bool fault_named_position() const { return fault_named_position_; }
  std::size_t fault_position() const { return fault_position_; }
  const std::string& fault_message() const { return fault_message_; }

 private:
  json* place(json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }
  bool add(json value) {
    place(std::move(value));
    return true;
  }
  bool open(json container) {
    if (static_cast<int>(open_.size()) + 1 >= depth_limit_) {
      too_deep_ = true;
      return false;
    }
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  int depth_limit_;
  json root_;
  std::vector<json*> open_;
  std::string key_;
  bool too_deep_ = false;
  bool fault_named_position_ = false;
  std::size_t fault_position_ = 0;
  std::string fault_message_;
};

}  // namespace

JsonReadResult read_json_document(std::string_view text, int depth_limit) {
  // nlohmann skips a byte-order mark without a word; for us it is not JSON white space.
  if (text.starts_with("\xEF\xBB\xBF")) {
    return JsonFault{fault_at({1, 1}, "syntax error while parsing value - byte-order mark before the value")};
  }
  DocumentBuilder builder(depth_limit);
  const bool complete = json::sax_parse(text.begin(), text.end(), &builder, json::input_format_t::json, true);
  if (complete) {
    // nlohmann takes a NUL byte for the end of the input, so whatever follows one would pass
    // unseen. A NUL can stand nowhere in a JSON text, and a complete parse leaves the first one
    // right after the value.
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
      return JsonFault{fault_at(position_of(text, nul),
                                "syntax error while parsing value - unexpected NUL byte; "
                                "expected end of input")};
    }
    return builder.take_document();
  }
  if (builder.too_deep()) {
    const std::string what =
        "syntax error while parsing value - nesting " + std::to_string(depth_limit) + " levels deep or more";
    return JsonFault{fault_at(position_of(text, too_deep_bracket(text, depth_limit)), what)};
  }
  if (builder.fault_named_position()) return JsonFault{builder.fault_message()};
  const std::size_t index = builder.fault_position() == 0 ? 0 : builder.fault_position() - 1;
  return JsonFault{builder.fault_message() + " at " + line_and_column(position_of(text, index))};
}

}  // namespace quorvane::online

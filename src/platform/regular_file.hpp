// Reading a whole file that the system hands the program, without ever waiting on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvane::platform {

struct FileRead {
  std::vector<std::uint8_t> bytes;
  std::string error;  // empty on success
};

// Reads the file only when the path names a regular file: opening a FIFO waits for a writer and a
// device's reads may block or never end. The error is the system's text, or says what the path
// names instead of a file; a file larger than `max_bytes` is refused whole ("File too large").
FileRead read_regular_file(const std::string& path, std::size_t max_bytes);

}  // namespace quorvane::platform

// Build-time helper: writes a binary file as a C++ byte array so the program carries its assets.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: embed_file <input> <output.cpp> <symbol>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "embed_file: cannot read %s\n", argv[1]);
    return 1;
  }
  // Reads the whole input as raw bytes; the extra parentheses keep this from being parsed as a
  // function declaration.
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string out;
  // Each byte takes at most four characters ("255,") plus a newline every 24 bytes, so five per
  // byte is ample.
  out.reserve(bytes.size() * 5 + 256);
  out += "#include <cstddef>\n";
  // The extern declarations give the const array and size external linkage so other files can
  // reference them.
  out += "extern const unsigned char " + std::string(argv[3]) + "[];\n";
  out += "extern const std::size_t " + std::string(argv[3]) + "_size;\n";
  out += "alignas(16) const unsigned char " + std::string(argv[3]) + "[] = {\n";
  char buf[8];
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%u,", static_cast<unsigned>(bytes[i]));
    out += buf;
    if (i % 24 == 23) out += '\n';
  }
  // An empty initializer list is not a valid array, so one zero element is emitted while the size
  // stays 0.
  if (bytes.empty()) out += "0";
  out += "\n};\nconst std::size_t " + std::string(argv[3]) + "_size = " + std::to_string(bytes.size()) + ";\n";
  std::ofstream file(argv[2], std::ios::binary);
  file << out;
  return file ? 0 : 1;
}

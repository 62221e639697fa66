// Loaded before the program by a window test: every allocation through operator new of 4 MiB or
// more fails, as when memory runs out, while the small ones of start-up and the menu succeed.
#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
  if (size >= (std::size_t{4} << 20)) throw std::bad_alloc();
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

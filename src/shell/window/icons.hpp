#pragma once
// The window's icon in its sizes (32, 128 and 256 pixels square), PNG files
// from ui/icons/ stored in the program; the window and the task bar show them.
#include <cstddef>
#include <span>

namespace vantrel::shell::icons {

struct Png {
  const unsigned char* data;
  size_t size;
};

// Smallest first.
std::span<const Png> all();

}  // namespace vantrel::shell::icons

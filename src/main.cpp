#include <cstdio>
#include <cstring>

#include "core/app/version.hpp"

namespace {
void print_help() {
  std::printf(
      "Vantrel %s - library manager for PUBG custom maps\n"
      "\n"
      "Usage: vantrel [options]\n"
      "  --help       show this help\n"
      "  --version    show the version\n",
      vantrel::app_version());
}
}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s\n", vantrel::app_version());
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      print_help();
      return 0;
    }
  }
  print_help();
  return 0;
}

// The notices name every shared library the program links and every package
// the build finds: a new dependency without its notice fails here.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty string. The library test notices this through its
// check that libraries were read at all.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/** The DT_NEEDED names of a 64-bit ELF file, from its dynamic section. */
std::vector<std::string> needed_libraries(const std::string& elf) {
  std::vector<std::string> names;
  // The size comes first, so the header is read only from a string long enough to hold it. Input
  // that is no ELF file gives an empty list, not an error.
  if (elf.size() < sizeof(Elf64_Ehdr) || elf.compare(0, 4, ELFMAG) != 0) return names;
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(elf.data());
  // Computes an address without checking it. It may be called only after the next check has shown
  // that the whole section table lies within the file, and only with an index below e_shnum.
  auto section = [&](size_t i) { return reinterpret_cast<const Elf64_Shdr*>(elf.data() + eh->e_shoff + i * eh->e_shentsize); };
  if (eh->e_shoff + size_t(eh->e_shnum) * eh->e_shentsize > elf.size()) return names;
  for (size_t i = 0; i < eh->e_shnum; ++i) {
    const Elf64_Shdr* dyn = section(i);
    // The sh_link of a dynamic section is the index of the string table that holds its names.
    if (dyn->sh_type != SHT_DYNAMIC || dyn->sh_link >= eh->e_shnum) continue;
    const Elf64_Shdr* str = section(dyn->sh_link);
    if (dyn->sh_offset + dyn->sh_size > elf.size() || str->sh_offset + str->sh_size > elf.size()) return names;
    const auto* entries = reinterpret_cast<const Elf64_Dyn*>(elf.data() + dyn->sh_offset);
    // The table ends at DT_NULL, which may come before the end of the section.
    for (size_t k = 0; k < dyn->sh_size / sizeof(Elf64_Dyn) && entries[k].d_tag != DT_NULL; ++k) {
      // d_val is an offset into the string table, and the name runs from there to its zero byte:
      // offset 1 in "\0libm.so.6\0" gives "libm.so.6".
      if (entries[k].d_tag == DT_NEEDED && entries[k].d_un.d_val < str->sh_size)
        names.emplace_back(elf.c_str() + str->sh_offset + entries[k].d_un.d_val);
    }
  }
  return names;
}

/** "libsqlite3.so.0" → "libsqlite3". */
std::string base_name(const std::string& soname) { return soname.substr(0, soname.find(".so")); }

/** The names on the notices' lines "libraries: …" or "packages: …". */
std::set<std::string> noticed(const std::string& notices, const std::string& label) {
  std::set<std::string> names;
  std::istringstream lines(notices);
  for (std::string line; std::getline(lines, line);) {
    // A line may hold several lists. With the label "libraries", "libraries: liba, libb; packages:
    // Foo" gives liba and libb: the list is cut at the semicolon, then split at the commas.
    for (size_t at = line.find(label + ": "); at != std::string::npos; at = line.find(label + ": ", at + 1)) {
      std::string list = line.substr(at + label.size() + 2);
      list = list.substr(0, list.find(';'));
      std::istringstream parts(list);
      for (std::string n; std::getline(parts, n, ',');) {
        n.erase(0, n.find_first_not_of(' '));
        // For a part made of blanks the erase before this has emptied n; here npos + 1 wraps to 0,
        // nothing more is erased, and the empty name is dropped below.
        n.erase(n.find_last_not_of(' ') + 1);
        if (!n.empty()) names.insert(n);
      }
    }
  }
  return names;
}

// The C and C++ runtimes come with the system and the compiler, not as components.
const std::set<std::string> kRuntime = {"libc", "libm", "libstdc++", "libgcc_s", "libpthread", "libdl", "ld-linux-x86-64"};
// Helpers of the build itself, which ship nothing.
const std::set<std::string> kBuildTools = {"PkgConfig", "Threads"};

// Without VANTREL_SOURCE_DIR the path is relative to the working directory, so the test must then
// be started in the source folder.
std::string notices() {
  const char* src = std::getenv("VANTREL_SOURCE_DIR");
  return read_file(std::string(src ? src : ".") + "/licenses/THIRD-PARTY-NOTICES.txt");
}

TEST(Notices, NameEveryLibraryTheProgramLinks) {
  const std::string program = read_file(VANTREL_PROGRAM_FILE);
  const auto linked = needed_libraries(program);
  // With an empty list the loop below would pass without comparing a single name.
  ASSERT_FALSE(linked.empty()) << "no linked libraries read from " << VANTREL_PROGRAM_FILE;
  const auto have = noticed(notices(), "libraries");
  ASSERT_FALSE(have.empty());
  for (const auto& so : linked) {
    const std::string name = base_name(so);
    if (kRuntime.count(name)) continue;
    EXPECT_TRUE(have.count(name)) << so << " is linked, but no notice names " << name;
  }
}

TEST(Notices, NameEveryPackageTheBuildFinds) {
  const auto have = noticed(notices(), "packages");
  std::istringstream found(VANTREL_BUILD_PACKAGES);
  int seen = 0;
  for (std::string pkg; std::getline(found, pkg, ',');) {
    // Counted before the build tools are skipped, so the check at the end fails only when the list
    // itself is empty.
    ++seen;
    if (kBuildTools.count(pkg)) continue;
    EXPECT_TRUE(have.count(pkg)) << "the build uses the package " << pkg << ", but no notice names it";
  }
  EXPECT_GT(seen, 0);
}

TEST(Notices, ReadsTheLinkedLibrariesOfAnElfFile) {
  EXPECT_TRUE(needed_libraries("").empty());
  EXPECT_TRUE(needed_libraries("not an ELF file, though long enough to hold an ELF header").empty());
  std::set<std::string> self;
  // The running test program serves as a real ELF file, so the reader is tried on more than input
  // it must reject.
  for (const auto& so : needed_libraries(read_file("/proc/self/exe"))) self.insert(base_name(so));
  EXPECT_TRUE(self.count("libc")) << "this test itself links the C library";
}

}  // namespace

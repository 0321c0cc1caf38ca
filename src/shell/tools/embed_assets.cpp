// Build step: packs the interface's built files into the program. Every file
// below <input folder> is compressed with brotli; the blobs go into one file
// that the assembler includes, and a table file gets a perfect-hash lookup
// from the file's absolute path ("/index.html") to its blob.
//
//   embed_assets <input folder> <output folder> <placeholder: 0|1>
#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/asset_hash.hpp"

namespace fs = std::filesystem;

namespace {

struct File {
  std::string path;  // "/assets/index.js"
  std::string mime;
  std::string compressed;
  size_t raw_size = 0;
  size_t offset = 0;
};

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string compress(const std::string& raw) {
  size_t out_size = BrotliEncoderMaxCompressedSize(raw.size());
  if (out_size == 0) out_size = raw.size() + 1024;
  std::string out(out_size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                             reinterpret_cast<const uint8_t*>(raw.data()), &out_size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    std::cerr << "brotli compression failed\n";
    std::exit(1);
  }
  out.resize(out_size);
  return out;
}

std::string mime_of(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
  if (ext == ".css") return "text/css; charset=utf-8";
  if (ext == ".json" || ext == ".map") return "application/json";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".webp") return "image/webp";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".woff2") return "font/woff2";
  if (ext == ".woff") return "font/woff";
  if (ext == ".ttf") return "font/ttf";
  if (ext == ".txt" || ext == ".md") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

std::string c_string(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void write_if_changed(const fs::path& p, const std::string& content) {
  if (fs::exists(p) && read_all(p) == content) return;
  std::ofstream(p, std::ios::binary) << content;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: embed_assets <input folder> <output folder> <placeholder 0|1>\n";
    return 2;
  }
  const fs::path in = argv[1], out = argv[2];
  const bool placeholder = std::string(argv[3]) == "1";
  std::vector<File> files;
  for (const auto& e : fs::recursive_directory_iterator(in)) {
    if (!e.is_regular_file()) continue;
    File f;
    f.path = "/" + fs::relative(e.path(), in).generic_string();
    f.mime = mime_of(f.path);
    std::string raw = read_all(e.path());
    f.raw_size = raw.size();
    f.compressed = compress(raw);
    files.push_back(std::move(f));
  }
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.path < b.path; });
  if (files.empty()) {
    std::cerr << "no files in " << in << "\n";
    return 1;
  }

  // Hash and displace: keys fall into buckets by the unseeded hash; each
  // bucket, largest first, gets the smallest seed that puts all its keys on
  // free slots. Lookup: one hash for the bucket, one for the slot.
  const size_t n = files.size();
  const size_t buckets = std::max<size_t>(1, n / 2);
  const size_t slots = n + n / 4 + 1;
  std::vector<std::vector<size_t>> by_bucket(buckets);
  for (size_t i = 0; i < n; ++i) by_bucket[vantrel::shell::asset_hash(0, files[i].path) % buckets].push_back(i);
  std::vector<size_t> order(buckets);
  for (size_t b = 0; b < buckets; ++b) order[b] = b;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return by_bucket[a].size() > by_bucket[b].size(); });
  std::vector<uint32_t> seeds(buckets, 0);
  std::vector<int32_t> slot_of(slots, -1);
  for (size_t b : order) {
    if (by_bucket[b].empty()) continue;
    for (uint32_t seed = 1;; ++seed) {
      std::vector<size_t> taken;
      bool ok = true;
      for (size_t i : by_bucket[b]) {
        size_t s = vantrel::shell::asset_hash(seed, files[i].path) % slots;
        if (slot_of[s] != -1 || std::find(taken.begin(), taken.end(), s) != taken.end()) {
          ok = false;
          break;
        }
        taken.push_back(s);
      }
      if (!ok) continue;
      for (size_t k = 0; k < taken.size(); ++k) slot_of[taken[k]] = static_cast<int32_t>(by_bucket[b][k]);
      seeds[b] = seed;
      break;
    }
  }

  std::string blob;
  for (auto& f : files) {
    f.offset = blob.size();
    blob += f.compressed;
  }
  write_if_changed(out / "assets_blob.bin", blob);

  std::ostringstream cpp;
  cpp << "// Generated by embed_assets; do not edit.\n"
         "#include \"shell/assets.hpp\"\n\n"
         "extern \"C\" const unsigned char vantrel_assets_blob[];\n\n"
         "namespace vantrel::shell::assets::generated {\n\n"
         "const bool kPlaceholder = "
      << (placeholder ? "true" : "false")
      << ";\n\n"
         "const Asset kAssets[] = {\n";
  for (const auto& f : files) {
    cpp << "    {" << c_string(f.path) << ", " << c_string(f.mime) << ", vantrel_assets_blob + " << f.offset << ", "
        << f.compressed.size() << ", " << f.raw_size << "},\n";
  }
  cpp << "};\nconst size_t kAssetCount = " << n << ";\n\nconst uint32_t kSeeds[] = {";
  for (size_t b = 0; b < buckets; ++b) cpp << (b ? ", " : "") << seeds[b];
  cpp << "};\nconst size_t kBucketCount = " << buckets << ";\n\nconst int32_t kSlots[] = {";
  for (size_t s = 0; s < slots; ++s) cpp << (s ? ", " : "") << slot_of[s];
  cpp << "};\nconst size_t kSlotCount = " << slots << ";\n\n}  // namespace vantrel::shell::assets::generated\n";
  write_if_changed(out / "assets_table.cpp", cpp.str());

  std::string bin = fs::absolute(out / "assets_blob.bin").string();
  std::ostringstream s;
  s << "/* Generated by embed_assets; do not edit. */\n"
       "  .section .rodata\n"
       "  .global vantrel_assets_blob\n"
       "  .balign 16\n"
       "vantrel_assets_blob:\n"
       "  .incbin \""
    << bin
    << "\"\n"
       "  .byte 0\n"
       "  .section .note.GNU-stack,\"\",@progbits\n";
  write_if_changed(out / "assets_blob.S", s.str());
  return 0;
}

/*
 * Passes files, folders and links to the desktop through GIO. reveal_file first asks the file
 * manager over the session bus and falls back to open_folder, which, like open_url, ends in
 * launch_default. Paths are made absolute before file_uri, and links must pass is_openable_url
 * before launch. GLib failures on the launch path become OsError values, while those on the bus
 * merely select the fallback.
 */
#include "platform/opener.hpp"

#include <gio/gio.h>

#include <cerrno>

#include "platform/files.hpp"
#include "platform/gio_error.hpp"

namespace vantrel::platform {

namespace {

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Returns a floating reference: the D-Bus call consumes it, while other callers must sink it. The
// strings are copied into the variant, so the local array may go.
GVariant* show_items_variant(const std::string& uri) {
  const gchar* uris[] = {uri.c_str(), nullptr};
  return g_variant_new("(^ass)", uris, "");
}

OsStatus launch_default(const std::string& uri, const std::string& what) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return take_gerror(error, "open " + what);
  return {};
}

// ShowItems of the session's file manager; false when there is none.
bool show_items(const std::string& uri) {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  // Blocks for at most 5000 ms; a timeout counts as no file manager, like any other failure.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", show_items_variant(uri), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  g_object_unref(bus);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  g_variant_unref(reply);
  return true;
}

}  // namespace

bool is_openable_url(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme = lower_ascii(url.substr(0, colon));
  if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "tel") return false;
  // Refuses a bare scheme: "tel:" has its colon at 3 and size 4.
  if (url.size() == colon + 1) return false;
  // The unsigned type matters: as negative chars, UTF-8 bytes from 0x80 up would fall under the
  // 0x20 test and be refused.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

// g_filename_to_uri rejects relative paths, so callers resolve against the working directory
// first.
static std::filesystem::path absolute_or_same(const std::filesystem::path& p) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(p, ec);
  return ec ? p : abs;
}

std::string file_uri(const std::filesystem::path& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) return {};
  std::string out(uri);
  g_free(uri);
  return out;
}

std::string show_items_arguments(const std::filesystem::path& path) {
  GVariant* v = g_variant_ref_sink(show_items_variant(file_uri(path)));
  gchar* text = g_variant_print(v, FALSE);
  std::string out(text);
  g_free(text);
  g_variant_unref(v);
  return out;
}

OsStatus reveal_file(const std::filesystem::path& path) {
  if (!exists_nofollow(path)) return OsError{ENOENT, "reveal " + path.string()};
  // Resolving first also gives a bare "a.txt" a parent folder to open in the fallback.
  std::filesystem::path abs = absolute_or_same(path);
  if (show_items(file_uri(abs))) return {};
  return open_folder(abs.parent_path());
}

OsStatus open_folder(const std::filesystem::path& path) {
  std::error_code ec;
  // Links to folders pass. A failed lookup and a path that is no folder both end as ENOENT.
  if (!std::filesystem::is_directory(path, ec))
    return OsError{ENOENT, "open folder " + path.string()};
  std::string uri = file_uri(absolute_or_same(path));
  if (uri.empty()) return OsError{EINVAL, "open folder " + path.string()};
  return launch_default(uri, path.string());
}

OsStatus open_url(std::string_view url) {
  if (!is_openable_url(url)) return OsError{EINVAL, "refused link: " + std::string(url)};
  return launch_default(std::string(url), std::string(url));
}

}  // namespace vantrel::platform

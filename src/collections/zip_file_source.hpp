#pragma once
// Files that libzip copies into an archive we write, read only when it
// writes them: the archive must hold the file that was listed, so a
// source refuses one that is no longer that file (another type or size,
// fewer or more bytes, or whatever its own checks find). Its failure
// reaches libzip only as a failed read; `FileSources::finish` returns it
// in its place.
//
//   FileSources sources;  // before the writer: it outlives libzip's use
//   VT_TRY_ASSIGN(zip::Writer writer, zip::Writer::create(file));
//   VT_TRY(sources.add(writer, name, std::make_unique<MySource>(…), zip::Compression::Store));
//   VT_TRY(sources.finish(writer));
//
// Header only: the collection writer and the backup share it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "collections/zip_archive.hpp"
#include "core/error.hpp"
#include "core/result.hpp"

namespace vantrel::collection::zip {

class FileSource {
 public:
  enum class Links { Follow, Refuse };

  FileSource(std::filesystem::path path, uint64_t size, Links links)
      : path_(std::move(path)), size_(size), links_(links) {
    zip_error_init(&error_);
  }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  virtual ~FileSource() {
    close_file();
    zip_error_fini(&error_);
  }

  const std::optional<Error>& failure() const { return failure_; }

  // libzip's callback for a source made with this object as its user data.
  static zip_int64_t call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto& s = *static_cast<FileSource*>(self);
    switch (cmd) {
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &s.error_);
        if (st == nullptr) return -1;
        zip_stat_init(st);
        st->size = s.size_;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_OPEN: return s.open();
      case ZIP_SOURCE_READ: return s.read(data, len);
      case ZIP_SOURCE_CLOSE: s.close_file(); return 0;
      case ZIP_SOURCE_ERROR: return zip_error_to_data(&s.error_, data, len);
      case ZIP_SOURCE_FREE: return 0;  // the owner frees it
      default:
        zip_error_set(&s.error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

 protected:
  const std::filesystem::path& path() const { return path_; }
  uint64_t size() const { return size_; }

  // The error for a file that is no longer the one listed.
  virtual Error changed_error() const = 0;
  // Checks of the opened regular file of the listed size: false when it changed.
  virtual Result<bool> opened(int /*fd*/) { return true; }
  // Each run of bytes read, `copied` counting all so far: false when it changed.
  virtual bool bytes_read(const void* /*data*/, std::size_t /*got*/, uint64_t /*copied*/) { return true; }
  // The end, all listed bytes read: false when it changed.
  virtual bool ended() { return true; }

 private:
  zip_int64_t fail(Error e) {
    if (!failure_) failure_ = std::move(e);
    zip_error_set(&error_, ZIP_ER_READ, 0);
    return -1;
  }
  zip_int64_t changed() { return fail(changed_error()); }

  zip_int64_t open() {
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links_ == Links::Refuse ? O_NOFOLLOW : 0);
    fd_ = ::open(path_.c_str(), flags);
    if (fd_ < 0) return fail(Error::io(errno, "open " + path_.string()));
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return fail(Error::io(errno, "stat " + path_.string()));
    if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != size_) return changed();
    Result<bool> same = opened(fd_);
    if (!same) return fail(same.error());
    return *same ? 0 : changed();
  }

  zip_int64_t read(void* data, zip_uint64_t len) {
    if (done_) return 0;
    ssize_t got;
    do got = ::read(fd_, data, len);
    while (got < 0 && errno == EINTR);
    if (got < 0) return fail(Error::io(errno, "read " + path_.string()));
    copied_ += static_cast<uint64_t>(got);
    if (copied_ > size_) return changed();
    if (got > 0) return bytes_read(data, static_cast<std::size_t>(got), copied_) ? got : changed();
    if (copied_ != size_ || !ended()) return changed();
    done_ = true;
    return 0;
  }

  void close_file() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::filesystem::path path_;
  uint64_t size_;
  Links links_;
  int fd_ = -1;
  uint64_t copied_ = 0;
  bool done_ = false;  // the end was reached and checked
  std::optional<Error> failure_;
  zip_error_t error_;
};

// The file sources of one archive, kept until libzip is done with them.
class FileSources {
 public:
  Status add(Writer& writer, std::string_view name, std::unique_ptr<FileSource> source, Compression compression) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = zip_source_function_create(&FileSource::call, source.get(), &error);
    if (src == nullptr) {
      Error e = collection::zip_error(&error);
      zip_error_fini(&error);
      return e;
    }
    zip_error_fini(&error);
    sources_.push_back(std::move(source));
    return writer.add(name, src, compression);
  }

  // Writes the archive: a source's own failure comes before libzip's
  // failed read that it caused.
  Status finish(Writer& writer) {
    Status finished = writer.finish();
    for (const auto& s : sources_)
      if (s->failure()) return *s->failure();
    return finished;
  }

 private:
  std::vector<std::unique_ptr<FileSource>> sources_;
};

}  // namespace vantrel::collection::zip

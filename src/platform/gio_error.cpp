/*
 * Turns a GLib error into an errno with a context string, taking ownership in take_gerror, which
 * classifies the error and copies its message before freeing it.
 */
#include "platform/gio_error.hpp"

#include <gio/gio.h>

#include <cerrno>

namespace vantrel::platform {

int errno_from_gerror(const GError* error) {
  // GLib numbers codes per domain, so the code means nothing until the domain matches.
  if (!error || error->domain != G_IO_ERROR) return EIO;
  switch (error->code) {
    case G_IO_ERROR_NOT_FOUND: return ENOENT;
    case G_IO_ERROR_EXISTS: return EEXIST;
    case G_IO_ERROR_IS_DIRECTORY: return EISDIR;
    case G_IO_ERROR_NOT_DIRECTORY: return ENOTDIR;
    case G_IO_ERROR_NOT_EMPTY: return ENOTEMPTY;
    case G_IO_ERROR_FILENAME_TOO_LONG: return ENAMETOOLONG;
    case G_IO_ERROR_INVALID_FILENAME: return EINVAL;
    case G_IO_ERROR_NO_SPACE: return ENOSPC;
    case G_IO_ERROR_PERMISSION_DENIED: return EACCES;
    case G_IO_ERROR_NOT_SUPPORTED: return ENOTSUP;
    case G_IO_ERROR_READ_ONLY: return EROFS;
    case G_IO_ERROR_BUSY: return EBUSY;
    case G_IO_ERROR_CANCELLED: return ECANCELED;
    case G_IO_ERROR_TIMED_OUT: return ETIMEDOUT;
    default: return EIO;
  }
}

OsError take_gerror(GError* error, std::string context) {
  OsError e{errno_from_gerror(error), std::move(context)};
  // A null error yields EIO with the context alone; otherwise "open x" becomes "open x: " plus the
  // message.
  if (error) {
    e.context += ": ";
    e.context += error->message;
    g_error_free(error);
  }
  return e;
}

}  // namespace vantrel::platform

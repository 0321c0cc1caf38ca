/*
 * Binds the setup step's folder lookups to the real resolvers, run when called.
 */
#include "app/startup.hpp"
#include "core/folders.hpp"

namespace vantrel::app {

SetupFolders default_setup_folders() {
  return SetupFolders{
      [] { return folders::resolve_data_dir(); },
      [] { return folders::resolve_downloads_dir(); },
  };
}

}  // namespace vantrel::app

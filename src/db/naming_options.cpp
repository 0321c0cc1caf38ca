/*
 * Keeps three on/off choices as rows of the settings table, where a key without a row stands for
 * its default. The writer first reads the values in effect through the reader, then touches only
 * the keys that differ.
 */
#include "db/naming_options.hpp"

#include "db/settings.hpp"

namespace vantrel::db {

Result<naming::NamingOptions> get_naming_options(Conn& c) {
  naming::NamingOptions o;
  VT_TRY_ASSIGN(o.category, setting_flag(c, kNameCategory, true));
  VT_TRY_ASSIGN(o.version, setting_flag(c, kNameVersion, false));
  VT_TRY_ASSIGN(o.creator, setting_flag(c, kNameCreator, true));
  return o;
}

Status set_naming_options(Conn& c, const naming::NamingOptions& options) {
  VT_TRY_ASSIGN(Tx tx, c.begin());
  VT_TRY_ASSIGN(naming::NamingOptions now, get_naming_options(c));
  auto write = [&](std::string_view key, bool want, bool have) -> Status {
    // With no row for kNameVersion `have` is false: wanting false writes nothing, wanting true
    // inserts "1", and a later return to false updates that row to "0".
    if (want == have) return {};
    return c.run("INSERT INTO settings (key, value) VALUES (?1, ?2) "
                 "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                 key, want ? "1" : "0");
  };
  VT_TRY(write(kNameCategory, options.category, now.category));
  VT_TRY(write(kNameVersion, options.version, now.version));
  VT_TRY(write(kNameCreator, options.creator, now.creator));
  return tx.commit();
}

}  // namespace vantrel::db

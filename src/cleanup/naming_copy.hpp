#pragma once
// A map record reduced to what its file name under the naming rules is made
// of, for working out proposals on changed copies: copying whole records
// (their texts, tags and playlists) cost a tenth of the analysis on a
// library of 10,000 maps.
#include "db/map_record.hpp"

namespace vantrel::cleanup {

inline db::MapRecord naming_copy(const db::MapRecord& m) {
  db::MapRecord c;
  c.id = m.id;
  c.filename = m.filename;
  c.pubg_prefix = m.pubg_prefix;
  c.display_name = m.display_name;
  c.game_mode = m.game_mode;
  c.creator = m.creator;
  c.version = m.version;
  c.variant_label = m.variant_label;
  return c;
}

}  // namespace vantrel::cleanup

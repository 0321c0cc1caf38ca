// Renaming by the proposal settles: once every map carries its proposed
// name, no map proposes another one, whatever the naming options, on file
// names as uploaders write them (tags, versions, creators, list numbers,
// umlauts) and with display names that end in their tag.
#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "support/ugc_bridge_test.hpp"

namespace vantrel {
namespace {

using nlohmann::json;

class RenameSettles : public test::UgcBridgeTest {
 protected:
  std::vector<int64_t> all_ids() {
    std::vector<int64_t> ids;
    for (const auto& m : ok("list_local_maps")) ids.push_back(m["id"]);
    return ids;
  }
  // "current → proposed" for every map that would still change.
  std::vector<std::string> still_wanted(const std::vector<int64_t>& ids) {
    std::vector<std::string> out;
    for (const auto& r : ok("preview_rename_many", {{"ids", ids}}))
      if (r["changes"] == true)
        out.push_back(r["currentFilename"].get<std::string>() + " → " + r["proposedFilename"].get<std::string>());
    return out;
  }
};

TEST_F(RenameSettles, NoMapProposesANewNameAfterEveryProposalWasApplied) {
  const char* files[] = {
      "1V1_Mylta_Power_80 [Beta].pugc",
      "TDM - Sky Arena v1.2 [Night] - Bob.pugc",
      "Sky Arena v1.2.pugc",
      "BR - Erangel Classic [Fog] v1.0.pugc",
      "Aim Map [NEW] v2.pugc",
      "Rush Hour [Rain].pugc",
      "GUNGAME - Paramo [Hardcore] - ABC.pugc",
      "Übungsplatz v3 [Beta] - Müller.pugc",
      "Ärger im Dorf v1.0 - Ünal.pugc",
      "Größenwahn [Hardcore].pugc",
      "17 Hacienda Infection [Winter].pugc",
      "01 02 Double.pugc",
      "07Arena.pugc",
      "2024 Arena.pugc",
      "01_sky_arena.pugc",
      "SkyArena (12.03.2024) (2).pugc",
      "Zombie Survival v1.5 by Alex.pugc",
      "Sniper Only [Snipers] - Bob (2).pugc",
      "OnlyUp Tower [Beta] [Fix].pugc",
      "Bomb Defuse - Dust v1.1.pugc",
  };
  for (const char* f : files) test::write_file(ugc / f, std::string("bytes of ") + f);
  ok("rescan_library");
  // Display names as an info file or the user gives them, ending in the tag.
  sql("UPDATE maps SET display_name = 'Mylta Power 80 [Beta]' WHERE filename LIKE '1V1%'");
  sql("UPDATE maps SET display_name = 'Rush Hour [Rain]' WHERE filename LIKE 'Rush%'");
  sql("UPDATE maps SET display_name = 'Fog Island [fog]', version = '2.1' WHERE filename LIKE 'BR -%'");
  const std::vector<int64_t> ids = all_ids();
  // Numbered maps, in a folder that follows the selection.
  for (std::size_t i = 0; i < ids.size(); i += 3) ok("set_favorite", {{"mapId", ids[i]}, {"on", true}});
  ok("select_playlist", {{"selection", nullptr}});

  const bool option_sets[][3] = {{true, false, true}, {true, true, true}, {false, false, false}, {false, true, false}};
  for (const auto& o : option_sets) {
    SCOPED_TRACE(::testing::Message() << "category " << o[0] << ", version " << o[1] << ", creator " << o[2]);
    ok("set_naming_options", {{"options", {o[0], o[1], o[2]}}});
    ok("rename_many", {{"ids", ids}});
    EXPECT_EQ(still_wanted(ids), std::vector<std::string>{});
    for (const auto& m : ok("list_local_maps")) {
      const std::string name = m["filename"];
      for (const char* tag : {"[Beta] [Beta]", "[Rain] [Rain]", "[fog] [Fog]", "[Fog] [Fog]", "[NEW] [NEW]"})
        EXPECT_EQ(name.find(tag), std::string::npos) << name;
      EXPECT_EQ(name.find("17 Hacienda"), std::string::npos) << name;
    }
    // A second run writes nothing.
    const auto before = test::file_names_in(ugc);
    ok("rename_many", {{"ids", ids}});
    EXPECT_EQ(test::file_names_in(ugc), before);
  }
}

}  // namespace
}  // namespace vantrel

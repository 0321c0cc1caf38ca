// Receiving under sudden death: a child process keeps receiving changing
// states of one collection (other pictures each time) and is killed with
// SIGKILL at random moments. After every kill the catalog is sound and every
// picture it names is there.
//
// Seeded; a failure names the seed (VANTREL_CRASH_SEED replays one,
// VANTREL_CRASH_ROUNDS asks for more rounds).
#include <gtest/gtest.h>

#include "collections/receive_fixture.hpp"
#include "support/crash_support.hpp"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using test::hash_of;
using test::ok;

class ReceiveCrash : public test::ReceiveTest {};

TEST_F(ReceiveCrash, EveryPictureTheCatalogNamesIsThereAfterAKill) {
  test::CrashSetup setup;
  std::vector<int64_t> maps;
  for (int i = 0; i < 12; ++i) {
    maps.push_back(add({.file = std::to_string(i) + ".pugc", .display = "Map " + std::to_string(i),
                        .hash = hash_of(std::to_string(i))}));
    if (i % 2 == 0) own_map({.file = "Own " + std::to_string(i) + ".pugc", .hash = hash_of(std::to_string(i))});
  }
  const int64_t list = playlist("Maps", maps);
  // Three states: each map's pictures change from one to the next.
  std::vector<fs::path> states;
  for (int state = 0; state < 3; ++state) {
    with([](db::Conn& c) { ok(c.exec("DELETE FROM screenshots")); });
    for (std::size_t i = 0; i < maps.size(); ++i)
      for (int k = 0; k <= state; ++k)
        picture(maps[i], std::to_string(state) + "-" + std::to_string(i) + "-" + std::to_string(k) + ".png",
                test::png_of_size(4, 4, std::to_string(state * 100 + static_cast<int>(i) * 10 + k)));
    states.push_back(exported(playlists({list})));
  }

  const test::KillRounds how{setup.seed, setup.rounds, 300, 40'000};
  const uint64_t killed = test::killed_rounds(
      dir / "own" / "catalog.db", setup.ugc, setup.pictures, how, setup.rng,
      [&](db::Db& d, std::mt19937_64& rng) {
        (void)collection_store::receive(d, states[rng() % states.size()], collections, rng() % 4 == 0);
      },
      [&](db::Conn& c) {
        auto st = ok(c.prepare("SELECT path FROM collection_item_images"));
        ok(st.each([&](db::Stmt& s) { EXPECT_TRUE(fs::exists(s.col_text(0))) << s.col_text(0); }));
      });
  EXPECT_EQ(killed, setup.rounds);
  // A receive after the last kill leaves only what its rows name.
  receive(states[0]);
  EXPECT_EQ(picture_files().size(), 1u + maps.size());
}

}  // namespace
}  // namespace vantrel

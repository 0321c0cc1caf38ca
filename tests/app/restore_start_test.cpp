// The restore's completion in the start-up sequence: start-up's call only
// logs its failure, the setup step's makes it the start-up problem and
// leaves the catalog closed, and a program still running on the data
// folder (another process) keeps the restore waiting until it has ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/startup.hpp"
#include "core/language.hpp"
#include "support/bridge_fixture.hpp"
#include "support/log_capture.hpp"
#include "support/restore_fixture.hpp"

namespace vantrel::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::RestoreFolders;

using Started = test::StartedBridge;

SetupFolders folders_of(const RestoreFolders& f) { return test::setup_folders(f.data_dir(), f.temp().path()); }

// Data, state and home folder all point into the test's temporary folder, so the lookups made by
// start-up find no real folder of the user through these variables.
folders::Lookups lookups_of(const RestoreFolders& f) {
  folders::Lookups sys;
  sys.env = test::fake_env({{"XDG_DATA_HOME", f.data_home().string()},
                            {"XDG_STATE_HOME", (f.temp().path() / "state").string()},
                            {"HOME", (f.temp().path() / "home").string()}});
  return sys;
}

// The setup step alone, as after a start-up that found nothing to do.
std::unique_ptr<Started> set_up(const RestoreFolders& f) {
  // `setup` reports through two channels: the status kept here says whether the start may go on,
  // while a failed restore shows up as the start-up problem on the bridge. The tests therefore
  // check both.
  auto s = std::make_unique<Started>();
  s->status = setup(s->bridge, PreStart{f.data_dir(), {}}, folders_of(f));
  return s;
}

std::vector<std::string> listed_names(Started& s) {
  std::vector<std::string> names;
  json maps = s.call("list_local_maps");
  for (const auto& m : maps) names.push_back(m["displayName"]);
  return names;
}

TEST(RestoreStart, ACompletedRestoreIsLoggedAndItsLibraryListed) {
  RestoreFolders f;
  // The present library has three maps and the staged one two, so the counts tell them apart: two
  // maps listed means the backup is in place, three in the folder set aside means the old data was
  // kept.
  f.make_current(3);
  f.stage(2);
  std::unique_ptr<Started> s;
  const std::string log = test::log_during([&] { s = set_up(f); });
  ASSERT_TRUE(s->status.ok());
  EXPECT_NE(log.find("INFO quorvik_lib: Sicherung eingesetzt, bisherige Daten in " + f.aside().string()),
            std::string::npos)
      << log;
  EXPECT_EQ(s->call("get_startup_problem"), nullptr);
  EXPECT_EQ(listed_names(*s), (std::vector<std::string>{"Map 1", "Map 2"}));
  EXPECT_EQ(s->call("take_restored_ui"), R"({"pugc-palette":"vikendi"})");
  EXPECT_EQ(test::sql_int(f.aside() / "catalog.db", "SELECT COUNT(*) FROM maps"), 3);
}

TEST(RestoreStart, StartUpOnlyLogsItsFailureAndTheSetupStepMakesItTheProblem) {
  RestoreFolders f;
  f.make_current(3);
  f.stage(2, "Sicherung-2026-12-25");
  std::optional<PreStart> pre;
  const std::string first = test::log_during([&] { pre = start_up_data(lookups_of(f)); });
  // Also guards the dereference of `pre` below.
  ASSERT_TRUE(pre) << "the start goes on";
  EXPECT_NE(first.find("ERROR quorvik_lib: Wiederherstellen vor dem Start fehlgeschlagen: Das ist keine "
                       "Vantrel-Sicherung, oder die Datei ist beschädigt."),
            std::string::npos)
      << first;

  Started s;
  const std::string second = test::log_during([&] { s.status = setup(s.bridge, std::move(*pre), folders_of(f)); });
  ASSERT_TRUE(s.status.ok());
  EXPECT_NE(second.find("ERROR quorvik_lib: Wiederherstellen fehlgeschlagen: "), std::string::npos) << second;
  EXPECT_EQ(s.call("get_startup_problem"),
            (json{{"kind", "failed"},
                  {"dbPath", f.data_dir().string()},
                  {"detail", "Das ist keine Vantrel-Sicherung, oder die Datei ist beschädigt."}}));
  EXPECT_EQ(s.bridge.startup()->reveal_path, f.data_dir());
  EXPECT_EQ(s.bridge.app(), nullptr) << "the catalog stays closed";
  // The failed attempts have not used up the staged restore; its marker is still there.
  EXPECT_TRUE(fs::exists(f.staging() / "READY"));
}

// Another process that set up on the data folder and runs on until it is
// killed; its pid once it holds the folder.
pid_t run_program_on(const RestoreFolders& f) {
  // The pipe tells the parent when the child is ready. The child sends '1' only after its setup
  // succeeded and its catalog is open, and the parent's `read` blocks until then. The parent
  // closes its own writing end first. If the child dies early, `read` therefore returns 0 instead
  // of waiting forever, and the result is -1.
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(60);  // never outlive the test
    ::close(ready[0]);
    auto s = set_up(f);
    const char ok = s->status.ok() && s->bridge.app() != nullptr ? '1' : '0';
    if (::write(ready[1], &ok, 1) != 1) ::_exit(3);
    // The child never returns from here. `s` stays alive and with it the hold on the data folder,
    // and the child does not run on into the rest of the test program.
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char ok = '0';
  if (pid < 0 || ::read(ready[0], &ok, 1) != 1 || ok != '1') pid = -1;
  ::close(ready[0]);
  return pid;
}

TEST(RestoreStart, AProgramRunningOnTheDataFolderKeepsTheRestoreWaitingUntilItHasEnded) {
  test::GermanAgain german;
  RestoreFolders f;
  f.make_current(3);
  const pid_t running = run_program_on(f);
  ASSERT_GT(running, 0);
  // Staged only once the other process is up. Were it staged earlier, that process would find the
  // restore in its own setup and could carry it out itself.
  f.stage(2);
  // Taken after the staging, so it covers the present data and the waiting backup. Each refused
  // attempt has to leave both as they are.
  const auto before = test::manifest(f.data_home());

  const std::pair<Lang, const char*> languages[] = {
      {Lang::De,
       "Vantrel konnte die Sicherung noch nicht einsetzen, weil eine Datei noch benutzt wird. Es ist nichts verloren "
       "– bitte starte Vantrel noch einmal."},
      {Lang::En,
       "Vantrel couldn't put the backup in place yet because a file is still in use. Nothing is lost – please start "
       "Vantrel again."},
  };
  for (const auto& [lang, text] : languages) {
    set_lang(lang);
    auto s = set_up(f);
    ASSERT_TRUE(s->status.ok());
    EXPECT_EQ(s->call("get_startup_problem"),
              (json{{"kind", "failed"}, {"dbPath", f.data_dir().string()}, {"detail", text}}));
    EXPECT_EQ(s->bridge.app(), nullptr);
    EXPECT_EQ(test::manifest(f.data_home()), before) << "nothing moved";
  }

  ::kill(running, SIGKILL);
  // `kill` only sends the signal. Waiting for the process makes sure it has ended and its hold on
  // the folder is gone before the next setup tries the restore.
  ASSERT_EQ(::waitpid(running, nullptr, 0), running);
  auto s = set_up(f);
  ASSERT_TRUE(s->status.ok());
  EXPECT_EQ(s->call("get_startup_problem"), nullptr);
  EXPECT_EQ(listed_names(*s), (std::vector<std::string>{"Map 1", "Map 2"}));
  EXPECT_FALSE(fs::exists(f.staging()));
}

}  // namespace
}  // namespace vantrel::app

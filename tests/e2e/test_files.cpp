// The real binary and the files around a run: a second run of a deck while the first runs,
// what an interrupted run leaves behind, outputs that a file-size limit cuts short, and deck
// names as long as the file system allows.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "cli_fixture.h"
#include "output/outfile.h"

namespace tesmo::testing {
namespace {

// A small deck whose binary dump and text data file are replaced at every dump and data step.
std::string replacing_deck(const std::string& last_step) {
  return make_deck({{7, "0 0 10 10 " + last_step + " 1 0"}});
}

bool wait_for(const std::function<bool()>& ready) {
  for (int k = 0; k < 200; k++) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST_F(Cli, ASecondRunOfADeckIsRefusedWhileTheFirstRunsAndAfterACrashTheNextRunCleansUp) {
  write("run.inp", replacing_deck("0"));  // last_step 0: runs until it is stopped
  const std::string start =
      "cd '" + dir + "' && { '" TESMO1_EXE "' run.inp > first.txt 2>&1 & echo $! > first.pid; }";
  ASSERT_EQ(std::system(start.c_str()), 0);
  ASSERT_TRUE(wait_for([&] { return !read("run.inp.lock").empty(); }));
  const std::string pid = read("first.pid").substr(0, read("first.pid").find('\n'));
  EXPECT_EQ(read("run.inp.lock"), pid + "\n");

  Result second = run("run.inp");
  EXPECT_EQ(second.status, 1);
  const std::string refusal =
      "START: another run of the deck run.inp is running in this "
      "directory (process " +
      pid + "); two runs would write the same files\n";
  ASSERT_GE(second.out.size(), refusal.size()) << second.out;
  EXPECT_EQ(second.out.substr(second.out.size() - refusal.size()), refusal);

  // a crash: the lock goes with the process, its file and perhaps a temporary stay
  ASSERT_EQ(::kill(std::stoi(pid), SIGKILL), 0);
  const std::string stale = temporary_prefix("run.inp") + "Ab12Cd";
  const std::string other = temporary_prefix("other.inp") + "Ab12Cd";
  write(stale, "half a dump");
  write(other, "another deck's file in progress");
  write("run.inp", replacing_deck("20"));
  Result third;
  ASSERT_TRUE(wait_for([&] { return (third = run("run.inp")).status == 0; })) << third.out;
  EXPECT_FALSE(std::filesystem::exists(dir + "/" + stale));
  EXPECT_TRUE(std::filesystem::exists(dir + "/" + other));
  EXPECT_FALSE(std::filesystem::exists(dir + "/run.inp.lock"));  // a normal end removes it
}

TEST_F(Cli, AFileSizeLimitKeepsTheEarlierFilesAndEndsWithStatus1) {
  write("run.inp", replacing_deck("20"));
  ASSERT_EQ(run("run.inp").status, 0);
  const std::string dump = read("run.inp.dmp"), data = read("run.inp.dat");
  ASSERT_GT(dump.size(), 2048u);  // both more than the limit below
  ASSERT_GT(data.size(), 2048u);

  // a limit of 2 KiB: every dump and data file fails part way
  const std::string cmd =
      "cd '" + dir + "' && ulimit -f 2 && '" TESMO1_EXE "' run.inp > out.txt 2> err.txt";
  const int raw = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::string out = read("out.txt");
  EXPECT_EQ(count(out,
                  "Dump: write of file run.inp.dmp failed; an earlier dump of that name is "
                  "kept.\n"),
            2u)
      << out;  // at step 10 and at the end
  const std::string end =
      "The run reached its end, but 4 output files could not be written completely (see "
      "above).\n";
  ASSERT_GE(out.size(), end.size());
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
  EXPECT_EQ(read("run.inp.dmp"), dump);
  for (const std::string& f : files()) EXPECT_NE(f.rfind(".tesmo1-", 0), 0u) << f;
  EXPECT_EQ(count(out,
                  "Data file: write of file run.inp.dat failed; an earlier file of that "
                  "name is kept.\n"),
            2u);
  EXPECT_EQ(read("run.inp.dat"), data);
}

TEST_F(Cli, ADeckNameAsLongAsTheFileSystemAllowsGetsItsDump) {
  const std::string deck = std::string(246, 'd');  // its dump name is 250 characters
  write(deck, replacing_deck("10"));
  Result r = run(deck);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_GT(read(deck + ".dmp").size(), 0u);
  EXPECT_GT(read(deck + ".dat").size(), 0u);
  // its companion state file's name would be one character too long: the dump stays usable
  EXPECT_EQ(count(r.out, "would be longer than the file system allows"), 1u) << r.out;
  Result again = run(deck + " " + deck + ".dmp");
  EXPECT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(count(again.out, "has no companion state file"), 1u) << again.out;
}

// A dump behind a directory without search rights exists but cannot be reached: it is refused,
// never taken for a missing dump (the fresh run would then save over the run to be continued).
// Root passes every permission check, so as root the program runs as the user nobody.
TEST_F(Cli, ADumpBehindADirectoryWithoutSearchRightsIsRefused) {
  const bool root = geteuid() == 0;
  if (root && std::system("command -v setpriv > /dev/null") != 0)
    GTEST_SKIP() << "running as root without setpriv";
  write("run.inp", make_deck());
  ASSERT_EQ(std::system(("mkdir '" + dir + "/locked'").c_str()), 0);
  write("locked/old.dmp", "not read\n");
  ASSERT_EQ(std::system(("chmod 0666 '" + dir + "/locked'").c_str()), 0);
  const std::string as = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const int raw = std::system(("cd '" + dir + "' && " + as + "'" + TESMO1_EXE +
                               "' run.inp locked/old.dmp 1 > out.txt 2> err.txt")
                                  .c_str());
  std::system(("chmod 0755 '" + dir + "/locked'").c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  const std::string out = read("out.txt");
  const std::string msg =
      "START: the dump file locked/old.dmp cannot be reached: Permission denied\n";
  ASSERT_GE(out.size(), msg.size()) << out;
  EXPECT_EQ(out.substr(out.size() - msg.size()), msg);
  EXPECT_EQ(files(), (std::vector<std::string>{"err.txt", "locked", "out.txt", "run.inp"}));
  EXPECT_EQ(read("locked/old.dmp"), "not read\n");
}

}  // namespace
}  // namespace tesmo::testing

// The driver: output file names, progress-dot interval, the end of a run and the stop
// criterion.
#include <gtest/gtest.h>

#include "deck_fixture.h"
#include "driver/driver.h"
#include "output/filenames.h"

namespace tesmo::testing {

TEST(Names, TemplatesFollowTheOutputMode) {
  struct Case {
    int origdmp;
    const char *dmp, *block, *all, *ph, *phall;
  } cases[] = {
      {1, "run.inp.dmp", "run.inp.dat", "run.inp.dat", "run.inp-ph_space.dat",
       "run.inp-ph_space.dat"},
      {3, "run.inp-000001.dmp", "run.inp-000001-block1.dat", "run.inp-000001-all.dat",
       "run.inp-sp02-000001-ph_space.dat", "run.inp-sp02-all-ph_space.dat"},
      {5, "run.inp.dmp", "run.inp-000001-block1.dat", "run.inp.dat", "run.inp-ph_space.dat",
       "run.inp-ph_space.dat"},
  };
  for (const Case& c : cases) {
    Sim s;
    s.origdmp = c.origdmp;
    build_names(s, "run.inp");
    SCOPED_TRACE(c.origdmp);
    EXPECT_EQ(dump_name(s, 1), c.dmp);
    EXPECT_EQ(block_name(s, 1, "block1"), c.block);
    EXPECT_EQ(all_name(s, 1), c.all);
    EXPECT_EQ(phase_name(s, 2, 1), c.ph);
    EXPECT_EQ(phase_all_name(s, 2), c.phall);
    EXPECT_EQ(s.dargv2, "run.inp");
    EXPECT_EQ(s.dargv4, "run.inp.src");
    EXPECT_EQ(s.dargv5, "run.inp.pot");
  }
}

TEST(Names, PercentInTheDeckNameIsKeptLiterally) {
  Sim s;
  s.origdmp = 3;
  build_names(s, "dir/a%d%s.inp");
  EXPECT_EQ(dump_name(s, 7), "dir/a%d%s.inp-000007.dmp");
  EXPECT_EQ(phase_name(s, 1, 7), "dir/a%d%s.inp-sp01-000007-ph_space.dat");
  EXPECT_EQ(s.dargv2, "dir/a%d%s.inp");
}

TEST(Names, LongNamesHaveNoLimit) {
  Sim s;
  std::string stem(300, 'x');
  build_names(s, stem);
  EXPECT_EQ(dump_name(s, 0), stem + ".dmp");
}

TEST(Driver, DotInterval) {
  EXPECT_EQ(dot_interval(0), 0);  // no dots
  EXPECT_EQ(dot_interval(50), 50);
  EXPECT_EQ(dot_interval(99), 99);
  EXPECT_EQ(dot_interval(250), 2);
}

class CycleTest : public DeckTest {
 protected:
  void start_run(const std::map<int, std::string>& groups) {
    path = write("run.inp", make_deck(groups));
    char* argv[] = {const_cast<char*>("tesmo1"), path.data()};
    sim = std::make_unique<Sim>();
    start(*sim, 2, argv);
  }
  // Runs the cycle to its end, at most `limit` steps.
  void run_to_end(int limit) {
    for (int i = 0; i < limit; i++)
      if (cycle_step(*sim)) return;
    FAIL() << "the run did not end within " << limit << " steps";
  }
  std::string path;
};

TEST_F(CycleTest, StopCriterionEndsTheRunNfftStepsAfterSettling) {
  // periodic walls keep the particles that the test counts
  start_run({{2, "0.0 0.0 16 0 1000 0.0 3"}, {7, "0 0 0 0 0 0 0"}, {9, "10 1.0 0"}});
  ASSERT_EQ(sim->nsp, 4);
  ASSERT_EQ(sim->nfft, 16);
  sim->np[0] = 100;  // a steady count: the test at step 10 records it, the one at 20 passes
  run_to_end(1000);
  EXPECT_EQ(sim->tstep, 20 + 16);
  EXPECT_EQ(sim->slow, 1);
  EXPECT_EQ(sim->stopfl, 0);
}

TEST_F(CycleTest, ChangingCountKeepsTheRunGoing) {
  // periodic walls keep the particles that the test counts
  start_run({{2, "0.0 0.0 16 0 1000 0.0 3"}, {7, "0 0 0 0 0 0 0"}, {9, "10 1.0 0"}});
  for (int step = 1; step <= 100; step++) {
    sim->np[0] = 100 + step;  // grows by more than one per cent between tests
    ASSERT_FALSE(cycle_step(*sim));
  }
  EXPECT_EQ(sim->nlast, 200);
  EXPECT_EQ(sim->slow, 0);
}

TEST_F(CycleTest, EndStepWritesOnlyTheFinalDump) {
  start_run({{7, "0 0 0 10 20 3 0"}});
  run_to_end(100);
  EXPECT_EQ(sim->tstep, 20);
  EXPECT_EQ(sim->run.currentDumpNo, 1);  // the periodic dump at 10 only; none after the end
  EXPECT_EQ(sim->run.currentDatNo, 1);   // data file at step 16 (datstep = nfft)
}

TEST_F(CycleTest, SubCycleMarksAndOverflow) {
  start_run({});
  sim->nstep = {1, 3, 1, 3};
  ASSERT_FALSE(cycle_step(*sim));
  EXPECT_EQ(sim->dinj, (ivec{1, 0, 1, 0}));
  ASSERT_FALSE(cycle_step(*sim));
  ASSERT_FALSE(cycle_step(*sim));
  EXPECT_EQ(sim->dinj, (ivec{1, 1, 1, 1}));
  EXPECT_DOUBLE_EQ(sim->t, 3 * static_cast<double>(1e-10f));
  sim->np[3] = sim->MAXLEN + 1;
  EXPECT_EQ(fatal_message([&] { cycle_step(*sim); }),
            "ADJUST: too many particles, species 3: 1001 max=1000\n");
}

}  // namespace tesmo::testing

namespace tesmo::testing {

// The standard library's storage failures end the run like every other failure: one message.
TEST(Driver, StorageFailuresBecomeFatalMessages) {
  EXPECT_EQ(fatal_message([] { storage_failures_are_fatal([] { throw std::bad_alloc(); }); }),
            "START: not enough memory for the arrays of this run");
  EXPECT_EQ(fatal_message([] {
              storage_failures_are_fatal([] {
                std::vector<double> v;
                v.reserve(v.max_size() + 1);
              });
            }),
            "START: an array of this run would be larger than the largest possible size");
  EXPECT_EQ(storage_failures_are_fatal([] { return 7; }), 7);
}

}  // namespace tesmo::testing

namespace tesmo::testing {

// "tesmo1 deck old" where only old.dmp exists: a displayed run would offer old.dmp as its save
// name, so it continues from that dump (and says so); a batch run starts afresh as before.
TEST_F(DeckTest, ADisplayedRunContinuesFromTheDumpItWouldSaveOver) {
  std::string dump = "1e-9\n0\n0\n0\n0\n0\n4\n0\n0\n0\n0\n1\n0\n0\n0\n5.5\n0\n0\n0\n10\n";
  for (int j = 0; j < 10; j++) dump += "0\n";
  write("old.dmp", dump);
  std::string old = dir + "/old";
  for (int dwindow : {0, 1}) {
    SCOPED_TRACE(dwindow);
    std::string path =
        write("run.inp", make_deck({{7, "0 " + std::to_string(dwindow) + " 0 0 20 0 0"}}));
    char* argv[] = {const_cast<char*>("tesmo1"), path.data(), old.data()};
    sim = std::make_unique<Sim>();
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    start(*sim, 3, argv);
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string note = "The dump file " + old + " does not exist: continuing from " + old +
                             ".dmp, the name the display saves under.\n";
    if (dwindow) {
      EXPECT_EQ(sim->np, (ivec{1, 0, 0, 0}));
      EXPECT_NE(out.find(note), std::string::npos) << out;
    } else {
      EXPECT_EQ(sim->np[0], 100);
      EXPECT_EQ(out.find("does not exist"), std::string::npos) << out;
    }
  }
}

}  // namespace tesmo::testing

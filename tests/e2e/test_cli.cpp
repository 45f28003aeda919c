// The real binary on tiny decks: help texts, start-up failures, progress output and the end of
// a run, each with its exit status.
#include <cctype>
#include <cstring>

#include "cli_fixture.h"

namespace tesmo::testing {
namespace {

TEST_F(Cli, NoArgumentPrintsTheSyntax) {
  Result r = run("");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("\nTesmo1", 0), 0u) << r.out;  // the title comes first
  EXPECT_NE(r.out.find("\nVersion: 1.0.5\n"), std::string::npos);
  EXPECT_NE(r.out.find("Compiled with: Si(x) = exp(alpha Phi(x)) + Six use delta Phi, reflected "
                       "particles as separate species, Vanplot, MT19937 random generator, gcc\n"),
            std::string::npos);
  std::string tail =
      "\nSyntax:\n\t" TESMO1_EXE " <input file> [dumpfile] [step of given dump file]\n\n\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

TEST_F(Cli, ToolsHelp) {
  const std::string help =
      "\nUsage for tools inside program.\n"
      "Tools in Tesmo1 enable user to prepare data from Tesmo1 for further use or displaying.\n"
      "Possible tools are:\n"
      "  approx : calculate approximation of results in output files\n"
      "  times  : show running times between DAT files (helps monitor speed of calculation)\n\n";
  for (const char* args : {"tools", "-t", "toolsX", "tools other", "-txyz spam"}) {
    Result r = run(args);
    EXPECT_EQ(r.status, 1) << args;
    ASSERT_GE(r.out.size(), help.size()) << args;
    EXPECT_EQ(r.out.substr(r.out.size() - help.size()), help) << args;
  }
  // "approx" and "times" go on as an ordinary run with the first argument as the deck
  Result r = run("tools approx");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\nCan't find input file \ntools\n"), std::string::npos) << r.out;
}

TEST_F(Cli, StartUpFailuresPrintTheirMessageAndExitWith1) {
  write("dt0.inp", make_deck({{1, "2 10 1e6 0.0 0.01 1e-4 1.0 0.0 0.0"}}));
  Result r = run("dt0.inp");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("START: dt == 0!!\n\n"), std::string::npos) << r.out;

  std::string full = make_deck();
  write("short.inp", full.substr(0, full.find("group_20")));
  r = run("short.inp");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("START: input deck short.inp ended while reading group 20"),
            std::string::npos)
      << r.out;
}

// Electrons and protons colliding among themselves and with each other run to the end.
// Electrons loaded hotter along x (4 eV) than across (1 eV) between periodic walls without a
// field: only the Coulomb collisions among them change their velocities. After 40 steps with
// collisions the two temperatures have moved towards each other while the total kinetic energy
// is kept (each pair's relative velocity only turns); without collisions nothing changes.
TEST_F(Cli, CoulombCollisionsRelaxAnAnisotropicPlasmaAndKeepItsEnergy) {
  struct Moments {
    double Tx = 0, Tperp = 0, energy = 0;  // [eV], [eV], total [eV]
    int n = 0;
  };
  auto moments = [&](const std::string& phase_space) {
    Moments m;
    std::istringstream in(phase_space);
    int sp;
    double x, vx, vy, vz;
    const double me_over_e = 9.109e-31 / 1.6022e-19;
    while (in >> sp >> x >> vx >> vy >> vz) {
      if (sp != 0) continue;
      m.Tx += me_over_e * vx * vx;
      m.Tperp += me_over_e * 0.5 * (vy * vy + vz * vz);
      m.energy += 0.5 * me_over_e * (vx * vx + vy * vy + vz * vz);
      m.n++;
    }
    m.Tx /= m.n;
    m.Tperp /= m.n;
    return m;
  };
  auto run_with = [&](const std::string& coulomb) {
    write("relax.inp", make_deck({{1, "1 10 1e6 1e-10 0.01 1e-4 1.0 0.0 0.0"},
                                  {2, "0.0 0.0 16 0 4000 0.0 3"},
                                  {6, "0 0.0 0.0"},
                                  {7, "0 0 0 0 40 2 0"},
                                  {12, coulomb}},
                                 species_block({{2, "3e15 4.0 1.0 0.0 0.0"}})));
    std::filesystem::remove(dir + "/relax.inp-ph_space.dat");
    Result r = run("relax.inp");
    EXPECT_EQ(r.status, 0) << r.out;
    return moments(read("relax.inp-ph_space.dat"));
  };
  const Moments free = run_with("0 0.0 0.0 0");
  const Moments hit = run_with("1 3e15 3e4 1");
  ASSERT_EQ(free.n, 3000);
  ASSERT_EQ(hit.n, 3000);
  // the load: 4 eV along x, 1 eV across, within the sampling noise of 3000 particles
  EXPECT_NEAR(free.Tx, 4.0, 0.25);
  EXPECT_NEAR(free.Tperp, 1.0, 0.06);
  // relaxed at least half of the way, and not beyond isotropy
  EXPECT_LT(hit.Tx - hit.Tperp, 0.5 * (free.Tx - free.Tperp));
  EXPECT_GT(hit.Tx - hit.Tperp, -0.1 * (free.Tx - free.Tperp));
  EXPECT_NEAR(hit.energy, free.energy, 1e-4 * free.energy);
}

// A gas with the built-in formulas collides and the run ends normally; a data-set selector
// whose file the atomic-data directory lacks stops at the first collision step.
TEST_F(Cli, NeutralGasRunsAndAMissingCrossSectionFileStops) {
  const std::map<int, std::string> gas = {{13, "1 1 2 0 0 0"},
                                          {14, "1e20 1.67e-27 0.03 0 0.0"},
                                          {17, "0 1e-19 0.0 1.0 100.0"},
                                          {19, "0 0 1e-20 15.0 30.0 100.0"}};
  write("gas.inp", make_deck(gas));
  Result r = run("gas.inp");
  EXPECT_EQ(r.status, 0) << r.out;

  std::map<int, std::string> file = gas;
  file[17] = "1 0.0 0.0 0.0 0.0";  // electron elastic from the hydrogen data set
  write("nofile.inp", make_deck(file));
  // a copy of the program beside an empty atomic-data directory
  const std::string exe = copy_program(dir + "/bin");
  std::filesystem::create_directories(dir + "/bin/atdata");
  r = run("nofile.inp", exe);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\nCan't find input file with cross-sections\n"), std::string::npos)
      << r.out;
}

TEST_F(Cli, ProgressDotsDumpLinesAndNormalEnd) {
  struct Case {
    const char* g7;
    int dots;
    std::vector<int> dumps;  // numbers in the timing lines, final dump last
  } cases[] = {
      {"0 0 0 0 12 0 0", 0, {0}},          // no periodic dumps, no dots
      {"0 0 0 250 12 0 0", 5, {0}},        // a dot every 2 steps
      {"0 0 0 50 120 0 0", 2, {0, 1, 2}},  // a dot every 50 steps
      {"0 0 0 6 12 0 0", 1, {0, 1}},       // end on a dump step: the final dump only
  };
  for (const Case& c : cases) {
    write("run.inp", make_deck({{7, c.g7}}));
    Result r = run("run.inp");
    SCOPED_TRACE(c.g7);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("nsp = 4\n"), std::string::npos);
    std::string body = r.out.substr(r.out.find("nsp = 4\n") + 8);
    EXPECT_EQ(count(body, "."), static_cast<size_t>(c.dots)) << body;
    EXPECT_EQ(count(body, "dmp ("), c.dumps.size()) << body;
    // the wall-clock seconds of an interval: a short run may still straddle a second (or a
    // few on a loaded machine), so any single digit is taken; the widths are the format's
    for (int n : c.dumps) {
      const std::string line = "dmp (" + std::to_string(n) + "); dt=   0m  ";
      const size_t at = body.find(line);
      ASSERT_NE(at, std::string::npos) << body;
      const std::string rest = body.substr(at + line.size(), 3);
      EXPECT_TRUE(rest.size() == 3 && std::isdigit(static_cast<unsigned char>(rest[0])) &&
                  rest.substr(1) == "s\n")
          << body;
    }
  }
}

TEST_F(Cli, StepOfTheGivenDumpNumbersTheFiles) {
  // the named dump does not exist: a fresh load without a message, numbering from 7 + 1
  write("run.inp", make_deck({{7, "0 0 0 5 10 3 0"}}));
  Result r = run("run.inp absent.dmp 7");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("dmp (8)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dmp (9)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("absent"), std::string::npos) << r.out;
}

// A run continued from a dump without its companion state file (as earlier versions wrote
// them): the particles and the time come from the dump, the step count and every interval
// start again, and the files are numbered from the given dump step + 1.
TEST_F(Cli, ARunContinuesFromItsDump) {
  // a periodic plasma keeps its particles, so the continued run must end with the dumped count
  write("run.inp", periodic_plasma_deck(200, {{7, "1 0 10 0 30 3 0"}}));
  Result first = run("run.inp");
  ASSERT_EQ(first.status, 0) << first.out;
  // a dump without its companion state file, as every earlier version wrote them
  ASSERT_TRUE(std::filesystem::remove(dir + "/run.inp-000000.dmp.state"));
  Result second = run("run.inp run.inp-000000.dmp 2");
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_NE(second.out.find("dmp (3)"), std::string::npos) << second.out;
  EXPECT_EQ(count(second.out, "not exactly"), 1u) << second.out;

  auto be_int = [](const std::string& b, size_t at) {
    unsigned v = 0;
    for (size_t k = 0; k < 4; k++) v = v << 8 | static_cast<unsigned char>(b[at + k]);
    return static_cast<int>(v);
  };
  auto be_float = [&](const std::string& b, size_t at) {
    const int i = be_int(b, at);
    float f;
    std::memcpy(&f, &i, 4);
    return f;
  };
  const std::string a = read("run.inp-000000.dmp"), b = read("run.inp-000003.dmp");
  ASSERT_EQ(a.size(), b.size());
  const int nsp = be_int(a, 28);
  ASSERT_EQ(nsp, 2);
  for (int isp = 0; isp < nsp; isp++)
    EXPECT_EQ(be_int(b, 32 + 4 * nsp + 4 * isp), be_int(a, 32 + 4 * nsp + 4 * isp));
  EXPECT_GT(be_int(a, 32 + 4 * nsp), 0);
  const double dt = 3.5450575e-11;
  EXPECT_NEAR(be_float(b, 4), be_float(a, 4) + 30 * dt, 1e-6 * be_float(b, 4));  // 30 + 30 steps

  // the data files of the continued run have the layout of the first run's
  for (const char* n : {"2", "5"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/run.inp-00000" + n + "-all.dat")) << n;
  auto layout = [&](const std::string& name) {
    std::stringstream ss(read(name));
    std::vector<std::string> shape;
    for (std::string line; std::getline(ss, line);) {
      std::stringstream ls(line);
      size_t n = 0;
      for (std::string w; ls >> w;) n++;
      shape.push_back(line.find_first_of("0123456789") == 0 || line[0] == ' ' ? std::to_string(n)
                                                                              : line);
    }
    return shape;
  };
  EXPECT_EQ(layout("run.inp-000005-all.dat"), layout("run.inp-000002-all.dat"));
  // profiles at 65 nodes, 31 history samples, two species of 10 energy bins, 8 frequencies
  EXPECT_EQ(layout("run.inp-000005-all.dat").size(), (1 + 65u) + (1 + 31) + 2 * (2 + 10) + (1 + 8));
}

// A run of 2N steps and a run of N steps continued for N more from its text dump end in the same
// dump, byte for byte, under every circuit model: a bounded plasma draws no random number after
// its load, and the text dump keeps every value exactly. (The R-L-C circuit advanced one step
// more at the restore: its charge was 1.3 % off one step later.)
TEST_F(Cli, AContinuedRunIsTheUninterruptedRunUnderEveryCircuit) {
  const std::string drive = "5.0 0.0 3.0 1e8 0.0";
  const struct {
    const char* model;
    std::string circuit, waveform;
  } cases[] = {
      {"floating wall", "0.50929582 0.0 0.0 0.0 0.0 0 V", "0.0 0.0 0.0 0.0 0.0"},
      {"current source", "0.50929582 0.0 0.0 1e-9 0.0 0 I", "1e-3 0.0 5e-4 1e8 0.0"},
      {"ideal voltage source", "0.50929582 0.0 0.0 1.0 0.0 0 V", drive},
      {"series R-L-C", "0.50929582 10.0 1e-6 1e-10 2e-12 0 V", drive},
  };
  const int n = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    auto deck = [&](int steps) {
      return periodic_plasma_deck(200, {{2, "1.6022e-3 0.0 16 0 400 0.0 0"},
                                        {4, c.circuit},
                                        {5, c.waveform},
                                        {7, "0 0 0 0 " + std::to_string(steps) + " 0 0"}});
    };
    write("full.inp", deck(2 * n));
    write("half.inp", deck(n));
    ASSERT_EQ(run("full.inp").status, 0);
    ASSERT_EQ(run("half.inp").status, 0);
    const std::string dumped = read("half.inp.dmp");
    Result cont = run("half.inp half.inp.dmp 1");
    ASSERT_EQ(cont.status, 0) << cont.out;
    const std::string a = read("full.inp.dmp"), b = read("half.inp.dmp");
    ASSERT_NE(b, dumped);  // the continuation wrote its own dump
    EXPECT_EQ(a.substr(0, a.find("\n", 200)), b.substr(0, b.find("\n", 200)));
    EXPECT_TRUE(a == b);
  }
}

// The example of `make run`, shortened to 200 steps: every kind of output file appears.
TEST_F(Cli, ExampleDeckRuns) {
  std::string deck = file_text(TESMO_SOURCE_DIR "/examples/sheath.inp");
  const std::string g7 = "\n1 0 1000 1000 2000 3 0\n";
  ASSERT_NE(deck.find(g7), std::string::npos);
  deck.replace(deck.find(g7), g7.size(), "\n1 0 100 100 200 3 0\n");
  write("sheath.inp", deck);
  Result r = run("sheath.inp");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("dmp (1)"), std::string::npos) << r.out;
  for (const char* f : {"sheath.inp-000001.dmp", "sheath.inp-000001-all.dat",
                        "sheath.inp-000001-block1.dat", "sheath.inp-000001-block3-sp03a.dat",
                        "sheath.inp-000001-block4.dat", "sheath.inp-sp01-000001-ph_space.dat",
                        "sheath.inp-sp01-all-ph_space.dat", "sheath.inp.movie.txt"})
    EXPECT_TRUE(std::filesystem::exists(dir + "/" + f)) << f;
}

// Every shipped example deck, with its companion files, starts and runs its first 100 steps
// against the shipped atomic data.
TEST_F(Cli, EveryExampleDeckRuns) {
  const std::filesystem::path examples = TESMO_SOURCE_DIR "/examples";
  int decks = 0;
  for (const auto& e : std::filesystem::directory_iterator(examples)) {
    if (e.path().extension() != ".inp") continue;
    decks++;
    const std::string name = e.path().filename().string();
    std::string deck = file_text(e.path());
    // the fifth number of the run-control group is last_step
    const std::string label = "last_step origdmp origres\n";
    const size_t at = deck.find(label);
    ASSERT_NE(at, std::string::npos) << name;
    const size_t line = at + label.size(), end = deck.find('\n', line);
    std::stringstream fields(deck.substr(line, end - line));
    std::string f[7];
    for (auto& w : f) fields >> w;
    deck.replace(line, end - line,
                 f[0] + " " + f[1] + " 0 0 100 " + f[5] + " " + f[6]);  // data and dump at the end
    write(name, deck);
    for (const char* companion : {".txt", ".gas"}) {  // a neutral profile, the gas tables
      const std::filesystem::path file = e.path().string() + companion;
      if (std::filesystem::exists(file))
        std::filesystem::copy_file(file, dir + "/" + name + companion,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    Result r = run(name);
    EXPECT_EQ(r.status, 0) << name << ": " << r.out;
    EXPECT_NE(r.out.find("dmp (0)"), std::string::npos) << name << ": " << r.out;
  }
  EXPECT_GE(decks, 9);
}

// The first deck of the user guide runs as printed there.
TEST_F(Cli, TheGuidesFirstDeckRuns) {
  const std::string guide = file_text(TESMO_SOURCE_DIR "/docs/deck.md");
  const size_t section = guide.find("## A first deck");
  ASSERT_NE(section, std::string::npos);
  const size_t open = guide.find("```\n", section), close = guide.find("```", open + 4);
  ASSERT_NE(close, std::string::npos);
  write("first.inp", guide.substr(open + 4, close - open - 4));
  Result r = run("first.inp");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("dmp (0)"), std::string::npos) << r.out;
  EXPECT_NE(read("first.inp.dat").find("t(/dt) = 1000"), std::string::npos);
}

}  // namespace
}  // namespace tesmo::testing

# Front door: `make run` runs the example deck, `make test` runs the whole suite twice
# (optimised, then with the sanitizers). Both install what is missing first.
DECK ?= examples/sheath.inp
JOBS ?= 2

.PHONY: all run test fuzz bench physics state-items bootstrap release asan install clean

all: release

bootstrap:
	@scripts/bootstrap

release: bootstrap
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j $(JOBS)

# The sanitizer build uses clang, so that both compilers see the code; it also holds the
# fuzz targets.
asan: bootstrap
	cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESMO_SANITIZE=ON \
	  -DTESMO_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
	cmake --build build/asan -j $(JOBS)

# The run ends by drawing the figures of its latest data file and its movie into run/.
# The outputs of an earlier run of the same deck are removed first: the cumulative files and
# the movie would otherwise grow across runs. The deck's companion files (neutral profiles
# <deck>.txt, <deck>1.txt, <deck>2.txt and the source time table <deck>.src) go with it.
run: release
	mkdir -p run
	rm -f run/$(notdir $(DECK))*
	cp $(DECK) $(wildcard $(DECK).txt $(DECK)1.txt $(DECK)2.txt $(DECK).src $(DECK).gas) run/
	cd run && ../build/release/tesmo1 $(notdir $(DECK))
	tools/tesmo1-plot run/$(notdir $(DECK))

test: release asan
	ctest --test-dir build/release --output-on-failure -j $(JOBS)
	ctest --test-dir build/asan --output-on-failure -j $(JOBS)
	scripts/fuzz $(FUZZ_SMOKE_SECONDS)

# Each fuzz target for FUZZ_SECONDS seconds (make test runs a short smoke of each).
FUZZ_SECONDS ?= 900
FUZZ_SMOKE_SECONDS ?= 20
fuzz: asan
	scripts/fuzz $(FUZZ_SECONDS)

bench:
	bench/run

# That every item of a dump's companion state file is needed by some deck (some minutes).
state-items: release
	cmake --build build/release --target state_items
	build/release/state_items

# The source-sustained plasma of examples/plasma.inp, run by the program; its data file then
# gives the particle counts, the probe potentials and temperatures, and the potential drop.
PHYSICS_DECK ?= examples/plasma.inp
physics: release
	cmake --build build/release --target sheath_probe
	mkdir -p run
	cp $(PHYSICS_DECK) run/
	cd run && ../build/release/tesmo1 $(notdir $(PHYSICS_DECK)) && \
	  ../build/release/sheath_probe $(notdir $(PHYSICS_DECK)).dat

# The executable and its atomic data, side by side, under PREFIX/bin.
PREFIX ?= $(HOME)/.local
install: release
	cmake --install build/release --prefix $(PREFIX)

clean:
	rm -rf build run

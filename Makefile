# Veldante: one Makefile that installs what is missing, then builds with CMake.
#   make play            optimised build of its own, then play the demo game (GAME=path plays another)
#   make test            build with ASan and UBSan, run every test headless
#   make install         install the optimised build under PREFIX (default /usr/local)
#   make uninstall       remove what the last install put there
#   make bench           build optimised benchmarks and print their ratios
#   make fuzz            build the libFuzzer targets with clang and run each briefly
#   make fuzz-long       run each libFuzzer target up to ten million executions

BUILD      ?= build
PLAYBUILD  ?= build/play
PREFIX     ?= /usr/local
BENCHBUILD ?= build/bench-release
FUZZBUILD  ?= build/fuzz
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
GAME       ?= $(PLAYBUILD)/demo.rpg
FUZZ_SECONDS ?= 30

# Debian packages the build, the tests and the player need.
PACKAGES = cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-mixer-dev \
           nlohmann-json3-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev \
           clang libclang-rt-14-dev xvfb xauth timgm6mb-soundfont liblua5.4-dev \
           libpugixml-dev zlib1g-dev libzstd-dev evilwm

.PHONY: all deps configure build playbuild play install uninstall test bench fuzz clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages. Run as root:"; \
	    echo "  apt-get install -y$$missing"; \
	    exit 1; \
	  fi; \
	fi

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DVD_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The player people play: optimised, no sanitizers, no tests, in a folder of
# its own so that it and the test build never rebuild each other.
$(PLAYBUILD)/build.ninja: | deps
	cmake -S . -B $(PLAYBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)

playbuild: deps $(PLAYBUILD)/build.ninja
	cmake --build $(PLAYBUILD) -j $(JOBS)

play: playbuild
	./$(PLAYBUILD)/veldante $(GAME)

install: playbuild
	cmake --install $(PLAYBUILD) --prefix $(PREFIX)

uninstall:
	@if [ -f $(PLAYBUILD)/install_manifest.txt ]; then \
	  xargs -d '\n' rm -fv < $(PLAYBUILD)/install_manifest.txt; \
	  sed -n 's|/[^/]*$$||p' $(PLAYBUILD)/install_manifest.txt | sort -u | grep '/veldante$$' | \
	    xargs -r -d '\n' rmdir --ignore-fail-on-non-empty; \
	else \
	  echo "Nothing to uninstall: $(PLAYBUILD)/install_manifest.txt is missing"; \
	fi

test: build
	cd $(BUILD) && SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS) --timeout 300

bench: deps
	cmake -S . -B $(BENCHBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DVD_BENCH=ON -DVD_TESTS=OFF
	cmake --build $(BENCHBUILD) -j $(JOBS)
	BENCHBUILD=$(BENCHBUILD) ./bench/run.sh

# make fuzz: every target for FUZZ_SECONDS on FUZZ_JOBS workers, then a table
# (executions, coverage, findings). make fuzz-long: every target until
# FUZZ_LONG_RUNS executions or FUZZ_LONG_SECONDS, the table also written to
# $(FUZZBUILD)/report.txt. FUZZ_TARGETS="fuzz_a fuzz_b" picks targets and order.
FUZZ_JOBS ?= 4
FUZZ_LONG_RUNS ?= 10000000
FUZZ_LONG_SECONDS ?= 3600
FUZZ_TARGETS ?=
.PHONY: fuzz-build fuzz-long

fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) -G Ninja -DVD_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZBUILD) -j $(JOBS) --target fuzztargets

fuzz: fuzz-build
	FUZZBUILD=$(FUZZBUILD) FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) FUZZ_TARGETS="$(FUZZ_TARGETS)" \
	  ./tests/fuzz/run.sh

fuzz-long: fuzz-build
	FUZZBUILD=$(FUZZBUILD) FUZZ_SECONDS=$(FUZZ_LONG_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) FUZZ_RUNS=$(FUZZ_LONG_RUNS) \
	  FUZZ_TARGETS="$(FUZZ_TARGETS)" FUZZ_REPORT=$(FUZZBUILD)/report.txt ./tests/fuzz/run.sh

clean:
	rm -rf $(BUILD)

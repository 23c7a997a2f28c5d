# make test   install dependencies, configure, build and run every test
# make run    build and start the program against the local stand-in service
#             (OPEN=/settings opens that page after sign-in)
# make run-vorta  the same with the project-management module on its own
# make tour   visit every route under Xvfb and leave a screen grab of each in build/tour/
# make bench  build a release tree and run every benchmark executable
# make build  configure and build everything (what make test runs)
# make test-asan  the library tests and the stand-in under AddressSanitizer and UBSan (build-asan/)
# make fuzz   every fuzz target for FUZZ_SECONDS each (FUZZ_TARGETS="xls_reader ..." runs only those)

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
# Lets ccache take compiles even when the optional precompiled header is on.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

FUZZ_SECONDS ?= 60
# What make run, run-vorta and tour start: the program, its encoder plugin and the stand-in.
RUN_TARGETS := kestrova aac_encoder_plugin kestrova-standin

.PHONY: all deps configure build build-run test run run-vorta tour clean bench test-asan fuzz

all: build

deps:
	@bash scripts/install-deps.sh

# The Debug tree is built by clang where it is installed (CMakeLists.txt); `CXX=g++ make build` (or
# -DCMAKE_CXX_COMPILER in CMAKE_FLAGS) configures a new tree with another compiler.
$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

build-run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(RUN_TARGETS)

test: build
	cd $(BUILD_DIR) && costs=Testing/make-test-costs.txt live=Testing/Temporary/CTestCostData.txt && mkdir -p Testing/Temporary && if [ -f $$costs ]; then cp $$costs $$live; else rm -f $$live; fi && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $$(( $(JOBS) * 2 )) --timeout 300; status=$$?; cp $$live $$costs 2>/dev/null; exit $$status

run: build-run
	@bash scripts/run-local.sh $(BUILD_DIR) $(if $(OPEN),--open '$(OPEN)')

run-vorta: build-run
	@bash scripts/run-local.sh $(BUILD_DIR) --vorta-standalone

tour: build-run
	@bash scripts/ui-tour.sh $(BUILD_DIR)

bench: configure
	cmake -S . -B $(BUILD_DIR)-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTROVA_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_DIR)-release -j $(JOBS)
	@status=0; for b in $(BUILD_DIR)-release/bench/bench_*; do \
	  if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b" || status=1; fi; \
	done; exit $$status

test-asan: deps
	@bash scripts/test-asan.sh $(BUILD_DIR)-asan $(JOBS)

fuzz: configure
	@bash scripts/fuzz.sh $(BUILD_DIR) $(JOBS) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-release $(BUILD_DIR)-asan

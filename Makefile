# The two commands: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
# Test processes wait at times (files, loopback sockets, helper processes):
# half as many again as there are cores keeps every core busy.
TEST_JOBS ?= $(shell echo $$(( $$(nproc) * 3 / 2 )))
DEBUG_DIR := build/debug
RELEASE_DIR := build/release

.PHONY: all setup build run test bench release fuzz clean ci-time

all: build

setup:
	@scripts/setup

# The tests run in a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer.
# The benchmarks measure Release code: they are built by `make bench` only.
$(DEBUG_DIR)/build.ninja: | setup
	cmake -S . -B $(DEBUG_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTRIN_SANITIZE=ON -DKESTRIN_BENCH=OFF

$(RELEASE_DIR)/build.ninja: | setup
	cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRIN_TESTS=OFF

build: setup $(DEBUG_DIR)/build.ninja
	cmake --build $(DEBUG_DIR) -j $(JOBS)

release: setup $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

# The app, and beside it the sharing backend on a free loopback port unless
# KESTRIN_BACKEND_URL names one (scripts/run-app).
run: release
	scripts/run-app $(RELEASE_DIR)

# The layering check (no folder includes one ranked above it, no cycles among folders) runs first.
test: build
	scripts/check-layering
	cd $(DEBUG_DIR) && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp ctest --output-on-failure -j $(TEST_JOBS) --timeout 600

# libFuzzer targets built with clang 16 in build/fuzz, each run FUZZ_SECONDS
# seconds (not part of `make test`: the clang build is a build of its own).
FUZZ_SECONDS ?= 5
fuzz:
	@KESTRIN_SETUP_FUZZ=1 scripts/setup
	JOBS=$(JOBS) scripts/fuzz $(FUZZ_SECONDS)

bench: release
	@for b in $(RELEASE_DIR)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

# CI as it runs elsewhere: a fresh clone, `.ci/run` pinned to two cores; prints
# the build and test times (CPUS=0-7 for eight cores, COLD=1 for an empty
# compiler cache).
CPUS ?= 0,1
ci-time:
	scripts/ci-time --cpus $(CPUS) $(if $(COLD),--cold,)

clean:
	rm -rf build

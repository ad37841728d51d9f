# The three commands of the README. Each runs the set-up first (it installs nothing when
# everything is already there).
#   make                      build the bundle in build/bundle/
#   make test                 build, then run the whole suite with ctest
#   make run                  build, then run the bundle
#   SANITIZE=address|thread   the same in build-asan/ or build-tsan/

SANITIZE ?=
JOBS ?= $(shell nproc)

ifeq ($(SANITIZE),address)
BUILD_DIR := build-asan
else ifeq ($(SANITIZE),thread)
BUILD_DIR := build-tsan
else ifeq ($(SANITIZE),)
BUILD_DIR := build
else
$(error SANITIZE must be address, thread or empty)
endif

CMAKE_FLAGS ?=

.PHONY: all build setup test run bench clean

all: build

setup:
	@scripts/setup

$(BUILD_DIR)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD_DIR) -DFERROWIND_SANITIZE=$(SANITIZE) $(CMAKE_FLAGS)

build: setup $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	scripts/run-tests $(BUILD_DIR)

run: build
	scripts/run-bundle $(BUILD_DIR)

bench: build
	scripts/run-benchmarks $(BUILD_DIR)
	scripts/bench-host $(BUILD_DIR)

clean:
	rm -rf build build-asan build-tsan

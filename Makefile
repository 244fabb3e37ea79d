# Quovantero: the two commands a user needs are `make run` and `make test`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60

ifeq ($(SANITIZE),1)
BUILD_DIR ?= build-asan
CMAKE_FLAGS += -DQV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else
BUILD_DIR ?= build
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif

.PHONY: deps configure build run test bench bench-1m fuzz clean

deps:
	@bash tools/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS); fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash tools/install-data.sh $(BUILD_DIR)
	$(BUILD_DIR)/quovantero

test: build
	@bash tools/run-tests.sh $(BUILD_DIR)

bench: build
	@bash tools/run-bench.sh $(BUILD_DIR)

# The catalogue's benchmarks at a million stations (QV_BENCH_STATIONS sets the size of any run).
bench-1m: build
	@QV_BENCH_STATIONS=1000000 bash tools/run-bench.sh $(BUILD_DIR) database browser update memory

fuzz: deps
	@if [ ! -f build-fuzz/build.ninja ]; then \
	  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DQV_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo; fi
	cmake --build build-fuzz -j $(JOBS) --target qv_fuzz
	@bash tools/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan build-fuzz

# Short commands over the CMake build; see README.md.
BUILD ?= build
JOBS ?= 2

.PHONY: all build test bench clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) --parallel $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure

# Benchmarks: run them on a quiet machine; each prints its own table.
bench: build
	$(BUILD)/bench/reader_bench
	$(BUILD)/bench/reemit_bench

clean:
	rm -rf $(BUILD)

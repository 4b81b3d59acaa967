# Short commands over the CMake build; see README.md.
BUILD ?= build
WINDOWS_BUILD ?= build-windows
JOBS ?= 2

.PHONY: all build test bench windows test-windows clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) --parallel $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure

# g513.exe for Windows, cross-compiled with mingw-w64 into $(WINDOWS_BUILD)/g513.exe.
windows:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
	cmake --build $(WINDOWS_BUILD) --parallel $(JOBS) --target g513

# Runs g513.exe under wine on a virtual display; the dialog's screenshot is kept in
# $(BUILD)/test-windows/.
test-windows: windows
	tests/app/wine_test.sh $(WINDOWS_BUILD)/g513.exe $(BUILD)/test-windows

# Benchmarks: run them on a quiet machine; each prints its own table.
bench: build
	$(BUILD)/bench/reader_bench

clean:
	rm -rf $(BUILD) $(WINDOWS_BUILD)

# SPDX-License-Identifier: MIT
# Short commands over the CMake build; see README.md.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
WINDOWS_BUILD ?= build-windows
# The test programs that need no POSIX, cross-built and run under wine by test-windows.
WINDOWS_TESTS := text_tests geometry_tests gapfill_tests gapfill_index_tests dxf_tests
JOBS ?= 2

DEMO := $(BUILD)/demo

.PHONY: all help build test test-sanitize fuzz demo bench windows windows-zip test-windows \
	package clean

all: build

# Every target with the line after its "##".
help:  ## list the targets
	@echo "make TARGET, where TARGET is one of:"
	@awk -F ':.*## ' '/^[a-z-]+:.*## / { printf "  %-14s %s\n", $$1, $$2 }' $(MAKEFILE_LIST)
	@echo "Settings: BUILD=$(BUILD) JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS)"

build:  ## configure and build everything (Release) into build/
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) --parallel $(JOBS)

test: build  ## build everything and run every test
	ctest --test-dir $(BUILD) --output-on-failure

# The whole test suite (saved fuzz inputs included) under AddressSanitizer and
# UndefinedBehaviorSanitizer; any finding fails the run.
test-sanitize:  ## every test under AddressSanitizer and UndefinedBehaviorSanitizer
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DG513_SANITIZE=ON \
		-DG513_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) --parallel $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --test-dir $(SANITIZE_BUILD) --output-on-failure

# Each libFuzzer harness for FUZZ_SECONDS on a copy of its saved corpus (needs clang).
fuzz:  ## each fuzz harness for FUZZ_SECONDS (needs clang)
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
		-DG513_FUZZ=ON
	cmake --build $(FUZZ_BUILD) --parallel $(JOBS)
	tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# g513.exe and gapfill.exe for Windows, cross-compiled with mingw-w64 into $(WINDOWS_BUILD)/;
# the exchange library's package installed in $(WINDOWS_BUILD)/package/, and the example
# commands built against it alone, as static programs in $(WINDOWS_BUILD)/examples/.
WINDOWS_PACKAGE = $(abspath $(WINDOWS_BUILD))/package
WINDOWS_EXAMPLES = $(abspath $(WINDOWS_BUILD))/examples
windows:  ## cross-build build-windows/g513.exe, gapfill.exe and the example commands (mingw-w64)
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
	cmake --build $(WINDOWS_BUILD) --parallel $(JOBS) --target g513 gapfill
	cmake --install $(WINDOWS_BUILD) --prefix $(WINDOWS_PACKAGE) --component dev >/dev/null
	cmake -S examples/commands -B $(WINDOWS_EXAMPLES) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
		-DG513_DIR=$(WINDOWS_PACKAGE)/lib/cmake/G513 "-DCMAKE_CXX_FLAGS=-Wall -Wextra" \
		"-DCMAKE_EXE_LINKER_FLAGS=-static -s" -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=$(WINDOWS_EXAMPLES)
	cmake --build $(WINDOWS_EXAMPLES) --parallel $(JOBS)

# The zip users unpack on Windows, g513-VERSION-win64.zip, made by CPack in $(WINDOWS_ZIP)/.
WINDOWS_ZIP = $(WINDOWS_BUILD)/zip
windows-zip: windows  ## the Windows zip: g513.exe, gapfill.exe, licence and guide
	rm -rf $(WINDOWS_ZIP)
	cpack --config $(WINDOWS_BUILD)/CPackConfig.cmake -B $(WINDOWS_ZIP)

# Runs g513.exe under wine on a virtual display, at 96, 120, 144 and 192 DPI (the dialog's
# screenshots are kept in $(BUILD)/test-windows/), then the cross-built test programs under
# wine, gapfill.exe against the Linux gapfill on the same drawings, and the programs of the zip
# unpacked as a user would.
test-windows: windows-zip  ## g513.exe, the cross-built tests, gapfill.exe against gapfill and the zip, under wine
	cmake --build $(WINDOWS_BUILD) --parallel $(JOBS) --target $(WINDOWS_TESTS) dialog_probe
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) --parallel $(JOBS) --target gapfill make_drawing
	tests/app/wine_test.sh $(WINDOWS_BUILD)/g513.exe $(BUILD)/test-windows \
		$(WINDOWS_BUILD)/tests/app/dialog_probe.exe
	tests/cli/wine_suite.sh $(WINDOWS_BUILD) $(BUILD) $(BUILD)/test-windows/suite $(WINDOWS_TESTS)
	tests/package/windows_zip_test.sh $(WINDOWS_BUILD) $(BUILD)/test-windows/zip

# What users install: the Debian packages gapfill and libg513-dev from the Linux build and the
# Windows zip, all three in $(PACKAGES)/.
PACKAGES ?= $(BUILD)/packages
package: build windows-zip  ## the Debian packages and the Windows zip, into build/packages/
	rm -rf $(BUILD)/cpack $(PACKAGES)
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)/cpack
	mkdir -p $(PACKAGES)
	cp $(BUILD)/cpack/*.deb $(WINDOWS_ZIP)/*.zip $(PACKAGES)/
	@echo "Packages in $(PACKAGES):"
	@cd $(PACKAGES) && ls -l *.deb *.zip

# The main job on a sample drawing, as an exchange file and as a DXF drawing: fill its gaps
# with the default bounds and draw a picture.
demo:  ## fill the gaps of examples/floor_plan.txt and .dxf and draw pictures
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) --parallel $(JOBS) --target gapfill
	rm -rf $(DEMO)
	mkdir -p $(DEMO)
	cp examples/floor_plan.txt $(DEMO)/JWC_TEMP.TXT
	@echo
	@echo "Filling the gaps of examples/floor_plan.txt, a floor plan in paper millimetres,"
	@echo "with the default bounds 0.000001 to 1:"
	$(BUILD)/cli/gapfill --stats --svg $(DEMO)/floor_plan.svg $(DEMO)/JWC_TEMP.TXT
	@echo
	@echo "The response that the host would add to the drawing, $(DEMO)/JWC_TEMP.TXT:"
	@sed -e 's/^\xEF\xBB\xBF//' -e 's/\r$$//' -e 's/^/    /' $(DEMO)/JWC_TEMP.TXT
	@echo "The 1.8 mm break in the left wall and the 9 mm door opening in the inner wall are"
	@echo "longer than 1: their 4 ends stay open."
	@echo "The picture (selection grey, new segments red, ends still open ringed in blue, a title"
	@echo "block with the counts and a scale bar): $(DEMO)/floor_plan.svg"
	@echo
	@echo "The same plan as a DXF drawing, examples/floor_plan.dxf (walls as polylines, the doors"
	@echo "inserts of one block, a text), filled into a copy:"
	$(BUILD)/cli/gapfill --stats --svg $(DEMO)/floor_plan_dxf.svg \
		--output $(DEMO)/floor_plan_filled.dxf examples/floor_plan.dxf
	@echo "$(DEMO)/floor_plan_filled.dxf is the drawing's bytes with the new segments as LINE"
	@echo "entities on the layer GAPFILL, drawn in red; the picture: $(DEMO)/floor_plan_dxf.svg"

# Benchmarks: run them on a quiet machine; each prints its own table. The last compares
# gapfill.exe under wine with the Linux gapfill.
bench: build windows  ## the benchmarks (run them on a quiet machine)
	$(BUILD)/bench/reader_bench
	$(BUILD)/bench/reemit_bench
	$(BUILD)/bench/math_kernels_bench
	$(BUILD)/bench/gapfill_bench
	$(BUILD)/bench/open_ends_bench
	$(BUILD)/bench/whole_run_bench
	$(BUILD)/bench/whole_run_bench --sizes 1000000 --forms full --kinds lines --max 2.7
	$(BUILD)/bench/whole_run_bench --dxf 1000000
	$(BUILD)/bench/gapfill_worst_bench
	bench/wine_ratio.sh $(BUILD) $(WINDOWS_BUILD)

clean:  ## remove every build folder
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD)

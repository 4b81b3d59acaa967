# Short commands over the CMake build; see README.md.
BUILD ?= build
JOBS ?= 2

DEMO := $(BUILD)/demo

.PHONY: all build test demo bench clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) --parallel $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure

# The main job on a sample drawing: fill its gaps with the default bounds and draw a picture.
demo:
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
	@echo "The 1.8 mm break in the left wall and the door openings are longer than 1 and stay open."
	@echo "The picture (selection grey, new segments red): $(DEMO)/floor_plan.svg"

# Benchmarks: run them on a quiet machine; each prints its own table.
bench: build
	$(BUILD)/bench/reader_bench
	$(BUILD)/bench/reemit_bench

clean:
	rm -rf $(BUILD)

# Convenience wrapper around CMake. `make demo` is the main job, `make test` runs every test.
JOBS ?= $(shell nproc)
BUILD ?= build/release
ASAN_BUILD ?= build/asan

.PHONY: deps build demo test test-release test-asan bench clean

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

# The main job: build everything, render the built-in demo phrase through the plug-in bundle to
# demo.wav, and draw its spectrogram into demo.png.
demo: build
	$(BUILD)/korvane-render --output demo.wav
	sox -V1 demo.wav -n spectrogram -x 1200 -y 513 -t "Korvane demo phrase" -o demo.png

test-release: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON -DKORVANE_BUILD_BENCHMARKS=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test: test-release test-asan

bench: build
	$(BUILD)/bench/korvane_bench

clean:
	rm -rf build

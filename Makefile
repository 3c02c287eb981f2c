# Convenience wrapper around CMake. `make demo` is the main job, `make test` runs every test.
JOBS ?= $(shell nproc)
BUILD ?= build/release
ASAN_BUILD ?= build/asan
TSAN_BUILD ?= build/tsan
FUZZ_BUILD ?= build/fuzz
FUZZ_SECONDS ?= 60

.PHONY: deps configure build demo panel check-format tidy test test-release test-asan test-tsan fuzz bench frame-cost vst2-cost clean

deps:
	scripts/install-deps

# Extra cache settings for the release tree (the release test stage adds -Werror).
RELEASE_FLAGS ?=

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(RELEASE_FLAGS)

# Everything: bundle, host, tests and benchmarks.
build: configure
	cmake --build $(BUILD) -j $(JOBS)

# The main job: build the plug-in bundle and the command-line host (nothing else), render the
# built-in demo phrase through the bundle to demo.wav, and draw its spectrogram into demo.png.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target Korvane korvane-render
	$(BUILD)/korvane-render --output demo.wav
	sox -V1 demo.wav -n spectrogram -x 1200 -y 513 -t "Korvane demo phrase" -o demo.png

# The editor as the README shows it: the bundle's description and images, drawn headless.
panel: configure
	cmake --build $(BUILD) -j $(JOBS) --target Korvane korvane-snapshot
	mkdir -p docs
	$(BUILD)/korvane-snapshot --output docs/editor.png

# Every C++ file as clang-format 14 formats it.
check-format: deps
	scripts/check-format

# clang-tidy over every source of ours in the release tree; any warning fails. Not part of
# `make test`: it takes about 25 minutes of one core.
tidy: configure
	scripts/run-clang-tidy $(BUILD) $(JOBS)

# The formatting, then the release build, where a new warning in our code fails the stage.
test-release: RELEASE_FLAGS += -DKORVANE_WERROR=ON
test-release: check-format build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The same suite once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE=ON -DKORVANE_BUILD_BENCHMARKS=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The frame, processor and synth suites under ThreadSanitizer, where threads meet, and a VST 2
# host's audio threads against the open editor; any report fails.
test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_SANITIZE_THREAD=ON -DKORVANE_BUILD_BENCHMARKS=OFF -DKORVANE_BUILD_JUCE_HOST_TEST=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target korvane_tests_frame korvane_tests_vst3 korvane_tests_synth korvane_tests_synth_alone korvane_tests_vst2_threads
	TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L 'frame|vst3|synth|vst2threads'

# Every libFuzzer target (clang, ASan and UBSan) on its seed corpus for FUZZ_SECONDS each.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_FUZZ=ON -DKORVANE_BUILD_TESTS=OFF -DKORVANE_BUILD_BENCHMARKS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

test: test-release test-asan test-tsan fuzz

bench: build
	$(BUILD)/bench/korvane_bench

# Instructions per frame of the plug-in's process call, counted by callgrind (builds what it needs).
frame-cost: deps
	BUILD=$(BUILD) JOBS=$(JOBS) bench/frame-cost

# Instructions per block of the audio path through the VST 2 wrapper against the VST 3 path.
vst2-cost: deps
	BUILD=$(BUILD) JOBS=$(JOBS) bench/vst2-cost

clean:
	rm -rf build

# The two commands: `make play` and `make test`.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 5
CMAKE_FLAGS ?=
HEADLESS = SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null LIBGL_ALWAYS_SOFTWARE=1

.PHONY: play test deps build build-asan build-fuzz unit asan fuzz data bench clean

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build build -j $(JOBS)

data: build
	cmake --build build --target sample_data -j $(JOBS)

play: data
	@mkdir -p build/play
	cd build/play && ../quarvel

unit: build
	cd build && ctest -j $(JOBS) --output-on-failure --timeout 300

build-asan: deps
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-asan -j $(JOBS)

asan: build-asan
	cd build-asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest -j $(JOBS) --output-on-failure --timeout 600

build-fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON -DQV_TESTS=OFF -DQV_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build build-fuzz -j $(JOBS)

# Each fuzz target runs briefly on its seed corpus (fuzz/corpus/<name>), in a scratch folder.
fuzz: build-fuzz
	@set -e; for f in build-fuzz/fuzz_*; do \
		[ -x "$$f" ] || continue; name=$${f#build-fuzz/fuzz_}; \
		work=build-fuzz/run/$$name; rm -rf $$work; mkdir -p $$work/corpus; \
		if [ -d fuzz/corpus/$$name ]; then cp -r fuzz/corpus/$$name/. $$work/corpus/; fi; \
		echo "fuzz: $$name for $(FUZZ_SECONDS)s"; \
		(cd $$work && $(HEADLESS) ASAN_OPTIONS=detect_leaks=0 ../../fuzz_$$name -max_total_time=$(FUZZ_SECONDS) \
			-timeout=10 -rss_limit_mb=2048 -print_final_stats=0 corpus > fuzz.log 2>&1) || \
			{ tail -n 60 $$work/fuzz.log; exit 1; }; \
	done; echo "fuzz: all targets ran clean"

test: unit asan fuzz

bench: build
	build/qv_bench

clean:
	rm -rf build build-asan build-fuzz

# Two commands do everything on a fresh Debian 12 machine:
#   make run   installs what is missing, builds, and starts the program
#   make test  installs what is missing, builds with sanitizers, and runs every test
#   make deb   builds the Debian package of the program (after make build)
#   make fuzz  builds the fuzz targets with clang and runs each for FUZZ_SECONDS
BUILD_DIR ?= build
TEST_DIR ?= build-test
BENCH_DIR ?= build-bench
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 5
JOBS ?= $(shell nproc)

.PHONY: deps build run test deb bench fuzz-build fuzz fuzz-smoke clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARLO_BUILD_TESTS=OFF -DMARLO_BUILD_BENCH=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)

# EDITION=marlo-ipod-converter (or any edition link of the program folder) starts another edition.
EDITION ?= marlo-video-converter
run: build
	$(BUILD_DIR)/app/$(EDITION)

test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARLO_SANITIZE=ON -DMARLO_BUILD_BENCH=OFF
	cmake --build $(TEST_DIR) -j $(JOBS)
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory fuzz-smoke

# The Debian package, built by CPack: $(BUILD_DIR)/marlo-video-converter_<version>_<arch>.deb
deb: build
	cd $(BUILD_DIR) && cpack -G DEB

# A release tree of its own, so that it never turns the benchmarks off in $(BUILD_DIR).
bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMARLO_BUILD_TESTS=OFF -DMARLO_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	bash bench/run.sh $(BENCH_DIR)

# Corpora grow in $(FUZZ_DIR)/corpus/<target>/; crashing inputs land in $(FUZZ_DIR)/crashes/<target>/.
fuzz-build: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMARLO_FUZZ=ON -DMARLO_BUILD_TESTS=OFF -DMARLO_BUILD_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS)

fuzz: fuzz-build
	bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# The short run of every target that make test ends with.
fuzz-smoke: fuzz-build
	bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SMOKE_SECONDS)

clean:
	rm -rf $(BUILD_DIR) $(TEST_DIR) $(BENCH_DIR) $(FUZZ_DIR)

# The two commands a new user needs: `make run` and `make test`. Both install what is missing.
BUILD_DIR ?= build
ASAN_DIR ?= build-asan
FUZZ_DIR ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
# Every build here, and so every build CI makes, treats a compiler warning as an error;
# `make ... WERROR=OFF` for one that may warn.
WERROR ?= ON
# A build folder configured before, or with the other setting, is given this one.
werror = @grep -qx 'MIRELO_WERROR:BOOL=$(WERROR)' $(1)/CMakeCache.txt || \
    cmake -S . -B $(1) -DMIRELO_WERROR=$(WERROR) >/dev/null

.PHONY: all deps build run test test-asan fuzz fuzz-long soak bench clean

all: build

deps:
	@scripts/install-deps.sh

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DMIRELO_WERROR=$(WERROR)

build: deps $(BUILD_DIR)/CMakeCache.txt
	$(call werror,$(BUILD_DIR))
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@scripts/run.sh $(BUILD_DIR)

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

$(ASAN_DIR)/CMakeCache.txt:
	cmake -S . -B $(ASAN_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug -DMIRELO_SANITIZE=ON \
	    -DMIRELO_BUILD_BENCH=OFF -DMIRELO_WERROR=$(WERROR)

test-asan: deps $(ASAN_DIR)/CMakeCache.txt
	$(call werror,$(ASAN_DIR))
	cmake --build $(ASAN_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --test-dir $(ASAN_DIR) --output-on-failure -j $(JOBS)

$(FUZZ_DIR)/CMakeCache.txt:
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G "$(GENERATOR)" -DCMAKE_BUILD_TYPE=Debug \
	    -DMIRELO_FUZZ=ON -DMIRELO_BUILD_TESTS=OFF -DMIRELO_BUILD_BENCH=OFF -DMIRELO_WERROR=$(WERROR)

fuzz: deps $(FUZZ_DIR)/CMakeCache.txt
	$(call werror,$(FUZZ_DIR))
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all
	@scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

# Every fuzz target for ten minutes; not part of CI.
fuzz-long:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=600

# A thousand exchanges with the virtual kit, each with a fault drawn at random; not part of
# `make test`.
soak: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target soak_kit
	QT_QPA_PLATFORM=offscreen $(BUILD_DIR)/tests/soak/soak_kit

bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target bench_all
	@scripts/bench.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR) $(FUZZ_DIR)

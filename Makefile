# Two commands do everything on a fresh Debian machine: `make run` and `make test`.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# ccache speeds up rebuilds when it is there; the build does not need it.
CCACHE := $(shell command -v ccache 2>/dev/null)
ifneq ($(CCACHE),)
CMAKE_FLAGS += -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE)
endif

.PHONY: all deps configure build run test test-sanitize bench fuzz fuzz-build fuzz-merge install \
        package test-package format clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/src/vellaro examples/demo/demo.vl

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The whole suite once more in a tree built with AddressSanitizer and UBSan; any report fails.
# -O1 keeps the tree quick to build and run; Debug keeps Qt's assertions in its headers on.
SANITIZE_DIR ?= build-sanitize
test-sanitize: deps
	cmake -S . -B $(SANITIZE_DIR) -DVELLARO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	JOBS=$(JOBS) scripts/test-sanitized $(SANITIZE_DIR)

bench: build
	scripts/install-deps --bench
	@for b in $(BUILD_DIR)/bench/*_bench; do echo "== $$b"; QT_QPA_PLATFORM=offscreen $$b || exit 1; done
	@echo "== bench/compare.sh"
	bench/compare.sh $(BUILD_DIR)
	@echo "== bench/publish_compare.sh"
	bench/publish_compare.sh $(BUILD_DIR)

FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 180
# Every run: no input may take more than 5 s or 2 GB.
FUZZ_FLAGS ?= -rss_limit_mb=2048 -timeout=5 -print_final_stats=1
fuzz-build:
	scripts/install-deps --fuzz
	cmake -S . -B $(FUZZ_DIR) -DVELLARO_GUI=OFF -DVELLARO_FUZZ=ON \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS)

# Runs each target from its corpus, at the lowest priority so that the machine stays usable;
# what it finds goes to fuzz-out/<name>.
fuzz: fuzz-build
	@for f in $(FUZZ_DIR)/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; name=$$(basename $$f); mkdir -p fuzz-out/$$name; \
	  echo "== $$name for $(FUZZ_SECONDS) s"; \
	  nice -n 19 $$f -max_total_time=$(FUZZ_SECONDS) $(FUZZ_FLAGS) fuzz-out/$$name fuzz/corpus/$$name || exit 1; \
	done

# Minimises fuzz/corpus/<name> together with what `make fuzz` found, in place.
fuzz-merge: fuzz-build
	@for f in $(FUZZ_DIR)/fuzz/fuzz_*; do \
	  [ -x "$$f" ] || continue; name=$$(basename $$f); rm -rf fuzz-out/$$name.merged; \
	  mkdir -p fuzz-out/$$name fuzz-out/$$name.merged; \
	  nice -n 19 $$f -merge=1 $(FUZZ_FLAGS) fuzz-out/$$name.merged fuzz/corpus/$$name fuzz-out/$$name || exit 1; \
	  rm -rf fuzz/corpus/$$name && mv fuzz-out/$$name.merged fuzz/corpus/$$name; \
	done

install: build
	cmake --install $(BUILD_DIR)

# A Debian package of the built tree: $(BUILD_DIR)/package/vellaro_<version>_<arch>.deb.
package: build
	scripts/install-deps --package
	rm -f $(BUILD_DIR)/package/vellaro_*.deb
	cd $(BUILD_DIR) && cpack -G DEB
	@ls $(BUILD_DIR)/package/vellaro_*.deb

# Installs that package on this machine, tries it, checks it with lintian and purges it.
test-package: package
	scripts/test-package $(BUILD_DIR)/package

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) $(SANITIZE_DIR)

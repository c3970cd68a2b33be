# A thin layer over the CMake presets. Every target first does whatever set-up is missing.

PRESET ?= dev
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 120
CXX_FILES = git ls-files -z --cached --others --exclude-standard '*.cpp' '*.hpp'

.PHONY: run chat build test sanitize fuzz bench format check-format setup packages model samples help

build: setup build/release/build.ninja ## Build the programs into build/release/bin/
	@echo "Building Velmora (some minutes the first time, seconds after that)."
	@cmake --build build/release -j $(JOBS)

run: build model samples ## Start the web service at http://127.0.0.1:8000
	@build/release/bin/velmora_api

chat: build model ## Talk with the engine at the terminal
	@build/release/bin/zeq_main

test: setup build/$(PRESET)/build.ninja ## Build and run every test
	@echo "Building and running the tests (some minutes the first time)."
	@cmake --build build/$(PRESET) -j $(JOBS)
	@ctest --test-dir build/$(PRESET) -j $(JOBS) --output-on-failure --no-tests=error

sanitize: setup ## Run every test under the sanitizers (about an hour; see CONTRIBUTING.md)
	@JOBS=$(JOBS) scripts/sanitize memory
	@JOBS=$(JOBS) scripts/sanitize threads

fuzz: setup build/sanitize/build.ninja ## Fuzz each reader of outside bytes for FUZZ_SECONDS
	@cmake --build build/sanitize -j $(JOBS) --target fuzz_tests
	@cd build/sanitize && FUZZ_SECONDS=$(FUZZ_SECONDS) tests/fuzz_tests

bench: setup build/bench/build.ninja ## Measure speed and memory (see docs/performance.md)
	@cmake --build build/bench -j $(JOBS) --target velmora_bench
	@build/bench/bin/velmora_bench

format: packages ## Format the sources
	@$(CXX_FILES) | xargs -0 -P $(JOBS) -n 32 clang-format -i
	@scripts/install-page-libraries && npm --prefix src/web/static run --silent format

check-format: packages
	@$(CXX_FILES) | xargs -0 -P $(JOBS) -n 32 clang-format --dry-run --Werror

setup: packages ## Install the Debian packages and build LadybugDB
	@scripts/ladybug install

# The programs run without the model, so a download that fails stops nothing.
model: packages ## Download the sentence model
	@scripts/fetch-model || true

samples: build ## Make the sample graphs of the demonstrations that are missing
	@build/release/bin/seed_demo_graphs

packages:
	@scripts/install-packages

build/%/build.ninja: | setup
	@cmake --preset $* --log-level=WARNING

help: ## List these targets
	@sed -nE 's/^([a-z-]+):.*## (.*)/  make \1\t\2/p' Makefile | expand -t 18

# Everything starts here: `make demo`, `make test` and `make run` set the
# machine up first.
BUILD ?= build
PROFILE ?= $(CURDIR)/config/profiles/production.json
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup configure build e2e-build run test bench demo devnet-up devnet-down clean
.PHONY: package screenshots
.PHONY: fuzz tsan lint

all: build

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DKORVEL_PROFILE=$(PROFILE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The wallet for a real deployment, built with PROFILE. Only the wallet is
# built: a user who wants to start it has no use for the tests and benchmarks.
# The committed production profile holds placeholders (hosts under .example,
# zero addresses), so that build reaches no chain; it says so before it starts.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target korvel-desktop-wallet
	@if grep -Eq '\.example[/"]' "$(PROFILE)"; then \
	  echo "run: $(PROFILE) is a placeholder profile (hosts under .example, zero contract addresses):"; \
	  echo "run: this wallet reaches no chain. 'make demo' runs it against a local network with a test account;"; \
	  echo "run: 'make run PROFILE=/path/to/profile.json' builds it for a real deployment."; \
	fi
	$(BUILD)/korvel-desktop-wallet

# The end-to-end build: the window program with WebDriver support, built
# against the devnet's deployment profile.
E2E_PROFILE ?= $(CURDIR)/config/profiles/devnet.json
e2e-build: configure
	@cmake -S . -B $(BUILD)/e2e -G Ninja -DKORVEL_PROFILE=$(E2E_PROFILE) -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)/e2e -j $(JOBS) --target korvel-desktop-wallet-automation

test: build e2e-build
	@tools/run-tests.sh $(BUILD)

bench: build
	@tools/run-bench.sh $(BUILD)

# The Debian package of a Release build, in a build directory of its own:
# $(RELEASE_BUILD)/korvel-desktop-wallet_VERSION-1_ARCH.deb.
RELEASE_BUILD ?= build-release
package: setup
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVEL_PROFILE=$(PROFILE) -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS) --target korvel-desktop-wallet
	@cd $(RELEASE_BUILD) && cpack -G DEB

# The README's screenshots (docs/screenshots/*.png), from the real window
# against the devnet.
screenshots: e2e-build
	@tools/screenshots.sh $(BUILD)

devnet-up: setup
	@node devnet/scripts/devnet.mjs up

devnet-down:
	@node devnet/scripts/devnet.mjs down

demo: setup
	@tools/demo.sh

clean:
	rm -rf $(BUILD) build-*

# Hardening: each fuzz target for FUZZ_SECONDS from its seed corpus (clang,
# ASan+UBSan, in $(BUILD)/fuzz); the host tests under ThreadSanitizer
# ($(BUILD)/tsan); clang-tidy and cppcheck.
FUZZ_SECONDS ?= 60
fuzz: setup
	@tools/fuzz.sh $(BUILD) $(FUZZ_SECONDS)

tsan: setup
	@tools/tsan.sh $(BUILD)

lint: setup
	@tools/lint.sh $(BUILD)

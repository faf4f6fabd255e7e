# Everything starts here: `make run` and `make test` set the machine up first.
BUILD ?= build
PROFILE ?= $(CURDIR)/config/profiles/production.json
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)

.PHONY: all setup configure build e2e-build run test bench demo devnet-up devnet-down clean

all: build

setup:
	@tools/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DKORVEL_PROFILE=$(PROFILE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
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

devnet-up: setup
	@node devnet/scripts/devnet.mjs up

devnet-down:
	@node devnet/scripts/devnet.mjs down

demo: setup
	@tools/demo.sh

clean:
	rm -rf $(BUILD) build-*

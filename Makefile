# `make run` installs what is needed, builds and starts ykyf; `make test` builds and runs every test.
BUILD ?= build

.PHONY: run test build deps

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)

run: build
	cd $(BUILD)/bin && ./ykyf

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

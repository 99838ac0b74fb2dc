# `make run` installs what is needed, builds and starts ykyf; `make test` builds and runs every test.
BUILD ?= build

.PHONY: run test build deps package screenshots

deps:
	bash scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD)

run: build
	cd $(BUILD)/bin && ./ykyf

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

# `make bench-data SCALE=1.0` makes the hospital database of the benchmarks (SCALE=0.01 for a quick one);
# `make bench` builds the benchmarks, makes the data when it is missing, runs them and prints one table.
SCALE ?= 1.0
BENCH_DATA = $(abspath $(BUILD))/bench-data/hospital-$(SCALE).mdb

.PHONY: bench bench-data bench-build bench-upgrade

bench-build:
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) --target benchmarks

bench-data: bench-build
	$(BUILD)/bin/hospital_data $(BENCH_DATA) $(SCALE)

# `make bench-upgrade` makes the upgraded file again from the older one after a change of the structure
bench-upgrade: bench-build
	$(BUILD)/bin/hospital_data --upgrade $(BENCH_DATA)

bench: bench-build
	test -f $(BENCH_DATA) || $(BUILD)/bin/hospital_data $(BENCH_DATA) $(SCALE)
	YKYF_BENCH_DB=$(BENCH_DATA) python3 scripts/bench-table.py $(BUILD)/bin $(SCALE)

# `make bench-server` runs the same benchmarks with the program on a PostgreSQL server of its own on this machine
# (started for the run with the server's default durability, stopped and removed after it); the hospital file is
# moved onto it once per run by the program's own migration.
BENCH_CLUSTER = $(abspath $(BUILD))/bench-cluster

.PHONY: bench-server

bench-server: bench-build
	test -f $(BENCH_DATA) || $(BUILD)/bin/hospital_data $(BENCH_DATA) $(SCALE)
	bash scripts/pg-test-cluster start $(BENCH_CLUSTER) durable
	YKYF_BENCH_DB=$(BENCH_DATA) YKYF_BENCH_SERVER=$(BENCH_CLUSTER) python3 scripts/bench-table.py $(BUILD)/bin $(SCALE); \
	    status=$$?; bash scripts/pg-test-cluster stop $(BENCH_CLUSTER); exit $$status

# The Debian package: $(BUILD)/ykyf_<version>_<arch>.deb; builds only what it holds (no test programs)
package: deps
	cmake -S . -B $(BUILD) -G Ninja
	cmake --build $(BUILD) --target ykyf program_folder package_papers
	cd $(BUILD) && cpack -G DEB

# The README's pictures of the main windows, taken offscreen from the program: docs/screenshots/*.png
screenshots: build
	cmake --build $(BUILD) --target screenshots

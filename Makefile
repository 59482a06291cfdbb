# The README's commands: `make run` builds and runs with Debian's packages alone (the client
# ships built, in web/release); `make test` also needs Node.js 20.19+ for the client's tests.
BUILD_DIR ?= build
FUZZ_SECONDS ?= 60
VERSION := $(shell printf '%s.%s' "$$(date +%y.%m%d)" "$$(git rev-parse --short HEAD 2>/dev/null || echo dev)")
DEB := $(BUILD_DIR)/tallyfox_$(VERSION)_amd64.deb

.PHONY: all deps dev-deps web build run test package lint format bench bench-10m bench-paint bench-screens \
  sanitize fuzz clean

all: build

deps:
	bash scripts/install-deps.sh

dev-deps:
	bash scripts/install-deps.sh dev

# Rebuilds the client and the copy the program embeds (web/release); commit both after a change.
web: dev-deps
	cd web && npm run build
	bash scripts/web-release

build: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DTALLYFOX_VERSION=$(VERSION)
	cmake --build $(BUILD_DIR)

run: build
	./$(BUILD_DIR)/tallyfox

# The Debian package, $(DEB).
package: build
	cmake --build $(BUILD_DIR) --target package

test: build dev-deps
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j2
	cd web && npm test
	cd e2e && npm test
	$(MAKE) package
	bash tests/package-test.sh $(DEB)

lint: dev-deps
	bash scripts/check-standalone
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
	cd web && npm run lint
	cd e2e && npm run lint

format: dev-deps
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
	cd web && npm run format
	cd e2e && npm run format

# Times import, categorization, the reports and the import history (list, undo) on generated
# books and statements; not a test. Needs the C++ packages of `make deps`, not the client.
bench:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DTALLYFOX_BENCH=ON
	cmake --build $(BUILD_DIR) --target tallyfox_bench_import tallyfox_bench_categorize \
	  tallyfox_bench_reports tallyfox_bench_import_history tallyfox_bench_http \
	  tallyfox_bench_export
	./$(BUILD_DIR)/tallyfox_bench_import
	./$(BUILD_DIR)/tallyfox_bench_categorize
	./$(BUILD_DIR)/tallyfox_bench_reports
	test -f $(BUILD_DIR)/bench-1m.db || \
	  ./$(BUILD_DIR)/tallyfox_bench_reports 1000000 1 $(BUILD_DIR)/bench-1m.db
	./$(BUILD_DIR)/tallyfox_bench_export $(BUILD_DIR)/bench-1m.db
	./$(BUILD_DIR)/tallyfox_bench_import_history
	./$(BUILD_DIR)/tallyfox_bench_http

# The report benchmark on a 10M-line book, kept in the build folder: the first run builds it
# (about 22 minutes on 2 cores), later runs reuse it.
bench-10m:
	cmake -S . -B $(BUILD_DIR) -G Ninja -DTALLYFOX_BENCH=ON
	cmake --build $(BUILD_DIR) --target tallyfox_bench_reports
	./$(BUILD_DIR)/tallyfox_bench_reports 10000000 3 $(BUILD_DIR)/bench-10m.db

# The dashboard screen's paint in Chromium on the report benchmark's 1M-line book (kept in the
# build folder), next to a bare React page; installs e2e's packages for the browser driver and the
# client's for the page's bundler, so it needs Node.js.
bench-paint:
	cd e2e && npm ci
	cd web && npm ci
	cmake -S . -B $(BUILD_DIR) -G Ninja -DTALLYFOX_BENCH=ON
	cmake --build $(BUILD_DIR) --target tallyfox tallyfox_bench_reports
	test -f $(BUILD_DIR)/bench-1m.db || \
	  ./$(BUILD_DIR)/tallyfox_bench_reports 1000000 1 $(BUILD_DIR)/bench-1m.db
	node bench/dashboard_paint.mjs $(BUILD_DIR)/bench-1m.db

# The import preview, its pages and the categorize queue timed in Chromium on a book the script
# fills; needs Node.js like bench-paint.
bench-screens:
	cd e2e && npm ci
	cmake -S . -B $(BUILD_DIR) -G Ninja
	cmake --build $(BUILD_DIR) --target tallyfox
	node bench/screens.mjs

# The C++ tests once more, built with g++ under AddressSanitizer and UBSan in their own folder
# (unoptimised: quicker to build, and assertions stay on).
sanitize: deps
	cmake -S . -B build-sanitize -G Ninja -DTALLYFOX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-sanitize
	ctest --test-dir build-sanitize --output-on-failure -j2

# Builds the fuzz targets with clang (installed by the fuzz step of install-deps.sh), the
# multipart one with httplib's own source, and runs each for FUZZ_SECONDS; not part of the tests.
fuzz:
	bash scripts/install-deps.sh fuzz
	bash fuzz/httplib-source build-fuzz/httplib
	cmake -S . -B build-fuzz -G Ninja -DTALLYFOX_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++-16 \
	  -DTALLYFOX_FUZZ_HTTPLIB_CC=$(CURDIR)/build-fuzz/httplib/httplib.cc
	cmake --build build-fuzz
	bash fuzz/run build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR) build-sanitize build-fuzz web/dist

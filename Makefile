# The README's commands: `make run` builds and runs with Debian's packages alone (the client
# ships built, in web/release); `make test` also needs Node.js 20.19+ for the client's tests.
BUILD_DIR ?= build
VERSION := $(shell printf '%s.%s' "$$(date +%y.%m%d)" "$$(git rev-parse --short HEAD 2>/dev/null || echo dev)")
DEB := $(BUILD_DIR)/tallyfox_$(VERSION)_amd64.deb

.PHONY: all deps dev-deps web build run test package lint format bench clean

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
	  tallyfox_bench_reports tallyfox_bench_import_history tallyfox_bench_http
	./$(BUILD_DIR)/tallyfox_bench_import
	./$(BUILD_DIR)/tallyfox_bench_categorize
	./$(BUILD_DIR)/tallyfox_bench_reports
	./$(BUILD_DIR)/tallyfox_bench_import_history
	./$(BUILD_DIR)/tallyfox_bench_http

clean:
	rm -rf $(BUILD_DIR) web/dist

# Velmordex: `make` builds the five programs into build/ (with a copy of
# values.txt beside them), `make run` builds the one program it starts and
# starts it, `make test` builds everything and runs every test (release and
# sanitizer builds), `make install` installs the engine (PREFIX, DESTDIR,
# POPCNT).

# Compile and test jobs: one per core unless JOBS=N is given.
JOBS ?= $(shell nproc)
BUILD_PACKAGES = g++ g++-multilib cmake make libgtest-dev python3
TEST_PACKAGES = stockfish fathom xboard xvfb polyglot fairymax xauth qemu-user strace
# The peers and the profiler of bench/peers.py.
BENCH_PACKAGES = stockfish polyglot toga2 glaurung ethereal-chess valgrind
ENGINE = build/velmordex_x64_popcnt_mp
PREFIX ?= /usr/local
POPCNT ?=

# Installs those of the given Debian packages that are missing (root only).
install_missing = missing=""; for p in $(1); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	fi

.PHONY: all run test deps test-deps bench-deps configure clean bench install install-check

all: configure
	cmake --build build -j $(JOBS)

configure: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null

# Only the program it starts (and values.txt beside it): the unit tests and
# the other programs follow with `make`.
run: configure
	cmake --build build -j $(JOBS) --target $(notdir $(ENGINE))
	./$(ENGINE)

# A 64-bit x86 program as $(PREFIX)/bin/velmordex and values.txt in
# $(PREFIX)/share/velmordex, where the program finds it from any working
# folder; DESTDIR stages the files for a package. POPCNT=yes installs the
# popcnt program, POPCNT=no the one for every x86_64 processor (for packages
# meant for other machines); without it, the one that suits this processor.
# The machine and POPCNT are checked before anything is built.
install: install-check configure
	cmake --build build -j $(JOBS) --target velmordex_x64_popcnt_mp velmordex_x64_mp vmx_values
	@sh tools/install.sh build "$(DESTDIR)$(PREFIX)" "$(POPCNT)"

install-check:
	@sh tools/install.sh --check "$(POPCNT)"

# Both suites run whatever the first gives; both summaries come last, and
# the target fails when either suite failed.
test: all test-deps
	cmake -S . -B build-asan -DVMX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build build-asan -j $(JOBS)
	@sh tests/tools/run_suites.sh $(JOBS) build build-asan

# The packages the build needs.
deps:
	@$(call install_missing,$(BUILD_PACKAGES))

# The programs the tests use as clients, opponents and oracles.
test-deps:
	@$(call install_missing,$(TEST_PACKAGES))

bench-deps:
	@$(call install_missing,$(BENCH_PACKAGES))

# Every bench/*.sh in turn (the fairymax match needs xboard and fairymax,
# the 32-bit perft qemu-user: the test programs).
bench: all test-deps bench-deps
	@for b in bench/*.sh; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf build build-asan

#!/usr/bin/env bash
# One entry point for building, testing and showing the MORV A4 printer package.
#
#   ./run.sh deps      install every Debian package that building, testing and the demo need
#   ./run.sh build     build everything (build/)
#   ./run.sh test      deps + build + every test, then again with AddressSanitizer and
#                      UndefinedBehaviorSanitizer (build-asan/); the exit status is the tests'
#   ./run.sh demo      print a sample job and show what the printer received
#   ./run.sh demo usb  the same job over USB (CUPS's usb backend, an emulated USB printer)
#   ./run.sh package   build the Debian package (build-package/*.deb)
#   ./run.sh screenshots  pictures of the status monitor and the settings tool's windows (Xvfb), in a folder it prints
#   ./run.sh faults    print jobs through a private CUPS to simulated printers while faults are injected
#                      (silent printer, SIGTERM, killed converter, USB unplug, state files, held locks,
#                      three jobs and a monitor on the flag file); one line per scenario, exit 1 on a failure
#   ./run.sh bench     build every benchmark under bench/ (build-bench/, optimised) and run them all: each figure
#                      against its reference and its target, then a summary; exit 0 unless one could not run
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

JOBS=$(nproc 2>/dev/null || echo 2)

PACKAGES=(
  # build
  cmake g++ make pkg-config
  qtbase5-dev qtbase5-dev-tools
  libcups2-dev libcupsimage2-dev libusb-1.0-0-dev libjbig-dev
  libgtest-dev libgmock-dev
  # the settings tool: Qt's Chinese catalogue among its resources, the
  # Chinese font set into its help documents
  qttranslations5-l10n fonts-wqy-zenhei
  # tests and demo
  cups cups-client cups-bsd cups-filters cups-ipp-utils
  jbigkit-bin umockdev libumockdev-dev
  xvfb x11-utils trayer imagemagick faketime
  ghostscript poppler-utils
  # packaging
  dpkg-dev fakeroot file lintian
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "deps: all ${#PACKAGES[@]} packages present"
    return 0
  fi
  echo "deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
}

configure_and_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$JOBS"
}

build() {
  configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
}

run_tests() {  # dir
  local dir=$1
  (cd "$dir" && ctest --output-on-failure --timeout 600 -j"$((JOBS * 2))")
}

test_all() {
  deps
  build
  local status=0
  echo "== tests (normal build)"
  run_tests build || status=1
  echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer build)"
  configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DMORV_SANITIZE=ON
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_tests build-asan || status=1
  return $status
}

demo() {  # [tcp|usb]
  deps
  build
  exec scripts/demo.sh build "$@"
}

package() {
  deps
  # Debian's build flags: hardening, and debug information for the -dbgsym package.
  local flags=(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get)
  local cppflags; cppflags=$(env "${flags[@]}" CPPFLAGS)
  rm -f build-package/*.deb
  configure_and_build build-package -DCMAKE_BUILD_TYPE=Release -DMORV_TEST_SEAMS=OFF -DMORV_BUILD_TESTS=OFF \
    -DCMAKE_C_FLAGS="$(env "${flags[@]}" CFLAGS) $cppflags" \
    -DCMAKE_CXX_FLAGS="$(env "${flags[@]}" CXXFLAGS) $cppflags" \
    -DCMAKE_EXE_LINKER_FLAGS="$(env "${flags[@]}" LDFLAGS)" \
    -DCMAKE_SHARED_LINKER_FLAGS="$(env "${flags[@]}" LDFLAGS)"
  (cd build-package && cpack -G DEB)
  ls -1 build-package/*.deb
  # Debian's own checker: its errors fail the package (overrides: packaging/lintian-overrides).
  echo "== lintian"
  lintian --fail-on error --display-info build-package/*.deb
}

screenshots() {
  deps
  build
  BUILD_DIR="$PWD/build" exec scripts/screenshots.sh "${@}"
}

bench() {
  deps
  # Optimised, in a build tree of its own; the test seams stay on, because
  # the benchmarks give the programs private base directories (the figures
  # themselves run on the real clock).
  cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMORV_TEST_SEAMS=ON -DMORV_BUILD_TESTS=ON >/dev/null
  cmake --build build-bench -j"$JOBS" --target benchmarks
  exec scripts/bench.sh build-bench
}

faults() {  # [morv-faults arguments: --seed N, --only NAME, --quick]
  deps
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$JOBS" --target morv-faults
  # Bounded: the full run takes a few minutes; ten at most.
  exec timeout --kill-after=10 600 build/tests/faults/morv-faults "$@"
}

case "${1:-}" in
  deps) deps ;;
  build) deps; build ;;
  test) test_all ;;
  demo) shift; demo "$@" ;;
  package) package ;;
  screenshots) shift; screenshots "$@" ;;
  bench) bench ;;
  faults) shift; faults "$@" ;;
  *) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac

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
#   ./run.sh fuzz [seconds]  build the parsers' libFuzzer harnesses (clang, ASan/UBSan, build-fuzz/) and run
#                      each for the given time (default 30 s); non-zero exit when one found a crash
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

# The harnesses of fuzz/, each run in turn for a bounded time on one core.
# New inputs collect in build-fuzz/fuzz-corpus/<harness>/ (the seeds in
# fuzz/corpus/ are read, never written); a finding is written to
# build-fuzz/fuzz-findings/<harness>/ and makes the exit status non-zero.
# No parser of ours needs 512 MB at once for one input: a larger single
# allocation counts as a finding.
FUZZ_HARNESSES=(filter_answers_749d filter_answers_847d filter_state_files ppd_options page_names
  raster_converter monitor_answers monitor_flag_file setup_address setup_finger setup_margin zql_stream)

# The last line that a sed expression prints for a file (nothing: empty).
last_match() {  # sed expression, file
  sed -n "$1" "$2" | tail -n 1 || true
}

fuzz() {
  local seconds=${1:-30}
  case "$seconds" in ''|*[!0-9]*) echo "fuzz: seconds must be a number" >&2; exit 2 ;; esac
  deps
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORV_FUZZ=ON \
    -DMORV_BUILD_TESTS=OFF >/dev/null
  cmake --build build-fuzz -j"$JOBS" --target fuzzers >/dev/null
  local out=build-fuzz/fuzz-run
  rm -rf "$out" build-fuzz/fuzz-findings build-fuzz/tmp
  mkdir -p "$out" build-fuzz/tmp
  # libcups loses a few strings of the PPD cache it builds while marking
  # IPP-style options (tests/converter/lsan-libcups.supp): not ours.
  export LSAN_OPTIONS="suppressions=$PWD/tests/converter/lsan-libcups.supp"
  export TMPDIR="$PWD/build-fuzz/tmp"
  local failed=0 h
  echo "== fuzzing ${#FUZZ_HARNESSES[@]} harnesses, ${seconds} s each"
  printf '%-22s %10s %8s %6s %8s %7s %s\n' harness execs execs/s cov features corpus findings
  for h in "${FUZZ_HARNESSES[@]}"; do
    local corpus=build-fuzz/fuzz-corpus/$h findings=build-fuzz/fuzz-findings/$h
    mkdir -p "$corpus" "$findings"
    local extra=() limit=512
    if [ "$h" = raster_converter ]; then
      # Known and not counted here: headers whose bytes per line make
      # libcups allocate its row buffer while it reads the header, before the
      # converter's bounds can refuse the page (reproducers in
      # fuzz/known/raster_converter/).  This harness runs in fork mode and
      # passes over out-of-memory inputs; crashes and time-outs still count.
      extra=(-fork=1 -ignore_ooms=1 -ignore_timeouts=0 -ignore_crashes=0)
      limit=2048   # libcups's own buffers: each such input restarts the fork, so pass fewer
    fi
    local status=0
    timeout --kill-after=10 $((seconds + 60)) build-fuzz/fuzz/fuzz_"$h" -max_total_time="$seconds" \
      -timeout=20 -rss_limit_mb=2048 -malloc_limit_mb="$limit" -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$findings/" "${extra[@]}" "$corpus" "fuzz/corpus/$h" >"$out/$h.log" 2>&1 || status=$?
    local log=$out/$h.log
    local execs rate cov ft units found known
    execs=$(last_match 's/^stat::number_of_executed_units: *//p' "$log")
    rate=$(last_match 's/^stat::average_exec_per_sec: *//p' "$log")
    cov=$(last_match 's/.* cov: \([0-9]*\).*/\1/p' "$log")
    ft=$(last_match 's/.* ft: \([0-9]*\).*/\1/p' "$log")
    if [ -z "$execs" ]; then
      # Fork mode prints no final statistics: its last status line
      # ("#<execs>: cov: ... exec/s: ...") has them.
      execs=$(last_match 's/^#\([0-9]*\): cov: .*/\1/p' "$log")
      [ -n "$execs" ] && rate=$((execs / seconds))
    fi
    units=$(find "$corpus" -type f | wc -l)
    # Slow inputs are noted by libFuzzer but are no finding.
    found=$(find "$findings" -type f ! -name 'oom-*' ! -name 'slow-unit-*' | wc -l)
    known=$(find "$findings" -type f -name 'oom-*' | wc -l)
    [ "${#extra[@]}" -eq 0 ] && { found=$((found + known)); known=0; }
    # Fork mode ends with libFuzzer's out-of-memory status (71) after
    # passing over out-of-memory inputs.
    [ "${#extra[@]}" -gt 0 ] && [ "$status" -eq 71 ] && [ "$known" -gt 0 ] && status=0
    if [ "$status" -ne 0 ] && [ "$found" -eq 0 ]; then
      found=1   # ended badly without an artifact (the harness itself failed, or was killed)
    fi
    local note=""
    [ "$known" -gt 0 ] && note=" (+$known known out-of-memory, not counted)"
    printf '%-22s %10s %8s %6s %8s %7s %s%s\n' "$h" "${execs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$units" \
      "$found" "$note"
    if [ "$found" -gt 0 ]; then
      failed=1
      echo "   findings in $findings/, log $log:"
      grep -E 'ERROR: |runtime error|SUMMARY' "$log" | head -5 | sed 's/^/   /' || true
    fi
  done
  rm -rf build-fuzz/tmp
  if [ $failed -ne 0 ]; then
    echo "== fuzz: findings (see above)"
    return 1
  fi
  echo "== fuzz: no findings"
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
  fuzz) shift; fuzz "$@" ;;
  faults) shift; faults "$@" ;;
  *) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac

#!/usr/bin/env bash
# The catalogue download (scripts/fetch-tycho2.sh) against the loopback server of
# tycho2_server.py, which serves the embedded catalogue written out as the public files.
#
#   bash fetch_cases.sh CASE
#
# The environment names the pieces (set by CMake): FETCH_SCRIPT, CONVERTER, SERVER,
# PUBLIC_DIR (the served files), EXPECTED_BLOB (the blob they were written from), WORK_DIR
# (this case's folder) and, for the second run, FETCHED_CACHE (the clean fetch's cache).
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf "$WORK_DIR"
mkdir -p "$WORK_DIR"
cache=$WORK_DIR/cache
log=$WORK_DIR/requests.log
: > "$log"

server_pid=
stop_server() { [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true; }
trap stop_server EXIT

# Starts the server with the given fault options; sets `port`.
start_server() {
  /usr/bin/python3 "$SERVER" --root "$PUBLIC_DIR" --port-file "$WORK_DIR/port" --log "$log" "$@" \
    2> "$WORK_DIR/server.err" &
  server_pid=$!
  for _ in $(seq 100); do [ -s "$WORK_DIR/port" ] && break; sleep 0.1; done
  [ -s "$WORK_DIR/port" ] || fail "the server did not start: $(cat "$WORK_DIR/server.err")"
  port=$(cat "$WORK_DIR/port")
}

# Runs the fetch with these base URLs into `cache`; sets `status`, output in fetch.out/.err.
fetch() {
  status=0
  MALVORAN_CACHE=$cache MALVORAN_TYCHO2_URL="$*" MALVORAN_FETCH_BACKOFF=0 \
    bash "$FETCH_SCRIPT" "$CONVERTER" > "$WORK_DIR/fetch.out" 2> "$WORK_DIR/fetch.err" || status=$?
  cat "$WORK_DIR/fetch.err" >&2
}

expect_success() {
  [ "$status" -eq 0 ] || fail "the fetch ended with status $status"
  [ "$(tail -n 1 "$WORK_DIR/fetch.out")" = "$cache" ] || fail "the fetch did not print its cache folder"
}

expect_stderr() {
  grep -qF -- "$1" "$WORK_DIR/fetch.err" || fail "no \"$1\" in the fetch's messages"
}

# Every file of the cache is the served one, byte for byte, and nothing else is there.
expect_cache_is_served_files() {
  for file in "$PUBLIC_DIR"/*; do
    cmp -s "$file" "$cache/$(basename "$file")" || fail "$(basename "$file") differs from the served file"
  done
  [ "$(ls -A "$cache" | wc -l)" -eq 21 ] || fail "the cache holds $(ls -A "$cache" | tr '\n' ' ')"
}

# What the build does next: the converter on the cache gives the blob the files came from.
expect_same_blob() {
  "$CONVERTER" "$cache" "$WORK_DIR/catalog.blob" > /dev/null 2>&1 || fail "the fetched files do not convert"
  cmp "$WORK_DIR/catalog.blob" "$EXPECTED_BLOB" || fail "the converted blob differs from $EXPECTED_BLOB"
}

# Requests in the log: count_requests PATH_REGEX [STATUS]
count_requests() {
  awk -F '\t' -v path="$1" -v status="${2:-}" \
    '$1 ~ path && (status == "" || $3 == status) { n++ } END { print n + 0 }' "$log"
}

size_of() { stat -c %s "$PUBLIC_DIR/$1"; }

# ---- cases ----

case_clean_fetch() {
  start_server
  fetch "http://127.0.0.1:$port/ok"
  expect_success
  expect_cache_is_served_files
  expect_same_blob
  # One whole transfer per file, nothing asked twice.
  [ "$(count_requests . 200)" -eq 21 ] || fail "expected 21 answered requests"
  [ "$(wc -l < "$log")" -eq 21 ] || fail "expected exactly 21 requests"
}

case_second_run_downloads_nothing() {
  cp -r "$FETCHED_CACHE" "$cache"
  start_server
  fetch "http://127.0.0.1:$port/ok"
  expect_success
  [ "$(wc -l < "$log")" -eq 0 ] || fail "a full cache still sent requests: $(cat "$log")"
  # With no server at all it still succeeds: nothing needs the network.
  fetch "http://127.0.0.1:$(/usr/bin/python3 "$SERVER" --free-port)/"
  expect_success
  expect_cache_is_served_files
}

case_resume_after_drop() {
  local name=tyc2.dat.07.gz
  start_server --drop "$name"
  fetch "http://127.0.0.1:$port/faulty"
  expect_success
  expect_stderr "$name: http://127.0.0.1:$port/faulty/$name: cut short"
  local size half
  size=$(size_of "$name")
  half=$((size / 2))
  # The first transfer stopped halfway; the second asked for the rest only.
  awk -F '\t' -v path="/faulty/$name" '$1 == path' "$log" > "$WORK_DIR/dropped.log"
  printf '/faulty/%s\t-\t200\t%s\n/faulty/%s\tbytes=%s-\t206\t%s\n' \
    "$name" "$half" "$name" "$half" "$((size - half))" | diff - "$WORK_DIR/dropped.log" \
    || fail "$name was not resumed from byte $half"
  expect_cache_is_served_files
  expect_same_blob
}

# A partial file left by an earlier run that does not belong to this copy (here: half of
# another file) is resumed, fails its checks, and is fetched again from the start.
case_foreign_part_is_fetched_again() {
  local name=tyc2.dat.00.gz half
  mkdir -p "$cache"
  half=$(($(size_of tyc2.dat.01.gz) / 2))
  head -c "$half" "$PUBLIC_DIR/tyc2.dat.01.gz" > "$cache/$name.part"
  start_server
  fetch "http://127.0.0.1:$port/ok"
  expect_success
  expect_stderr "$name: http://127.0.0.1:$port/ok/$name: refused:"
  awk -F '\t' -v path="/ok/$name" '$1 == path { print $2 "\t" $3 }' "$log" > "$WORK_DIR/requests"
  printf 'bytes=%s-\t206\n-\t200\n' "$half" | diff - "$WORK_DIR/requests" \
    || fail "$name was not resumed and then fetched from the start"
  expect_cache_is_served_files
}

# A whole file left as .part by a run stopped before its check: the server has nothing past its
# end (416), and the file is checked and kept without being fetched again.
case_whole_part_is_kept() {
  local name=tyc2.dat.05.gz
  mkdir -p "$cache"
  cp "$PUBLIC_DIR/$name" "$cache/$name.part"
  start_server
  fetch "http://127.0.0.1:$port/ok"
  expect_success
  awk -F '\t' -v path="/ok/$name" '$1 == path { print $2 "\t" $3 }' "$log" > "$WORK_DIR/requests"
  printf 'bytes=%s-\t416\n' "$(size_of "$name")" | diff - "$WORK_DIR/requests" \
    || fail "$name was asked for again"
  expect_cache_is_served_files
}

# The first base does not serve (404 for every file, or a port nobody listens on); every file
# comes from the second.
falls_through() {
  local first=$1
  fetch "$first" "http://127.0.0.1:$port/ok"
  expect_success
  expect_cache_is_served_files
  [ "$(count_requests '^/ok/' 200)" -eq 21 ] || fail "not every file came from the second base"
}

case_falls_through_after_404() {
  start_server
  falls_through "http://127.0.0.1:$port/missing"
  expect_stderr "ReadMe: http://127.0.0.1:$port/missing/ReadMe: not found (HTTP 404)"
  [ "$(count_requests '^/missing/' 404)" -eq 21 ] || fail "expected a 404 for each of the 21 files"
}

case_falls_through_after_refused() {
  start_server
  local closed
  closed=$(/usr/bin/python3 "$SERVER" --free-port)
  falls_through "http://127.0.0.1:$closed/I/259"
  expect_stderr "ReadMe: http://127.0.0.1:$closed/I/259/ReadMe: could not connect"
  # A base that cannot be reached is not asked again for the other 20 files.
  [ "$(grep -c 'could not connect' "$WORK_DIR/fetch.err")" -eq 1 ] || fail "the refused base was tried again"
}

# A damaged copy on every mirror: named, refused, and the run stops there.
refuses_file() {
  local expected=$1; shift
  local name=tyc2.dat.01.gz
  start_server "$@"
  fetch "http://127.0.0.1:$port/faulty" "http://127.0.0.1:$port/faulty/"
  [ "$status" -ne 0 ] || fail "a damaged $name was accepted"
  expect_stderr "could not get $name:"
  expect_stderr "  http://127.0.0.1:$port/faulty/$name: refused: $expected"
  expect_stderr "-DMALVORAN_TYCHO2_DIR="
  [ ! -e "$cache/$name" ] && [ ! -e "$cache/$name.part" ] || fail "the damaged $name was kept"
  [ "$(count_requests '/tyc2.dat.02.gz$')" -eq 0 ] || fail "the fetch went on after $name"
  [ ! -s "$WORK_DIR/fetch.out" ] || fail "a failed fetch printed a cache folder to use"
}

case_refuses_bad_crc() { refuses_file "bad CRC" --bad-crc tyc2.dat.01.gz; }
case_refuses_bad_line() {
  refuses_file 'tyc2.dat.01.gz:1234: field BTmag: expected a number with 3 decimals, found " 1.2e1"' \
    --bad-line tyc2.dat.01.gz:1234
}

# A damaged copy on the first mirror only: the second one's copy is taken.
case_bad_crc_then_good_mirror() {
  start_server --bad-crc tyc2.dat.01.gz
  fetch "http://127.0.0.1:$port/faulty" "http://127.0.0.1:$port/ok"
  expect_success
  expect_stderr "tyc2.dat.01.gz: http://127.0.0.1:$port/faulty/tyc2.dat.01.gz: refused: bad CRC"
  expect_cache_is_served_files
  [ "$(count_requests '^/ok/')" -eq 1 ] || fail "only tyc2.dat.01.gz should come from the second mirror"
}

"case_${1:?usage: fetch_cases.sh CASE}"
echo "PASS: $1"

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

# ReadMe, tyc2.dat.00.gz ... tyc2.dat.19.gz and suppl_1.dat.gz
file_count=22

rm -rf "$WORK_DIR"
mkdir -p "$WORK_DIR"
cache=$WORK_DIR/cache
log=$WORK_DIR/requests.log
: > "$log"

server_pids=()
stop_servers() { for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap stop_servers EXIT

# Starts the server with the given fault options; sets `port`. A first argument --host ADDRESS
# puts it on another loopback address.
start_server() {
  local host=127.0.0.1
  if [ "${1:-}" = --host ]; then host=$2; shift 2; fi
  local port_file=$WORK_DIR/port.${#server_pids[@]}
  /usr/bin/python3 "$SERVER" --root "$PUBLIC_DIR" --host "$host" --port-file "$port_file" --log "$log" "$@" \
    2>> "$WORK_DIR/server.err" &
  server_pids+=($!)
  for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.1; done
  [ -s "$port_file" ] || fail "the server did not start: $(cat "$WORK_DIR/server.err")"
  port=$(cat "$port_file")
}

# Runs the fetch with these base URLs into `cache`; sets `status`, output in fetch.out/.err.
fetch() {
  status=0
  MALVORAN_CACHE=$cache MALVORAN_TYCHO2_URL="$*" MALVORAN_FETCH_BACKOFF=0 \
    bash "$FETCH_SCRIPT" "$CONVERTER" "$SUPPLEMENT_CONVERTER" > "$WORK_DIR/fetch.out" 2> "$WORK_DIR/fetch.err" || status=$?
  cat "$WORK_DIR/fetch.err" >&2
}

expect_failure() {
  [ "$status" -ne 0 ] || fail "the fetch succeeded"
  [ ! -s "$WORK_DIR/fetch.out" ] || fail "a failed fetch printed a cache folder to use"
}

expect_success() {
  [ "$status" -eq 0 ] || fail "the fetch ended with status $status"
  [ "$(tail -n 1 "$WORK_DIR/fetch.out")" = "$cache" ] || fail "the fetch did not print its cache folder"
}

expect_stderr() {
  grep -qF -- "$1" "$WORK_DIR/fetch.err" || fail "no \"$1\" in the fetch's messages"
}

# Every file of the cache is the served one, byte for byte, a regular file, and nothing else
# is there but the lock of the fetches.
expect_cache_is_served_files() {
  for file in "$PUBLIC_DIR"/*; do
    cmp -s "$file" "$cache/$(basename "$file")" || fail "$(basename "$file") differs from the served file"
  done
  [ -z "$(find "$cache" -mindepth 1 ! -type f)" ] || fail "the cache holds what is not a file: $(find "$cache" -mindepth 1 ! -type f)"
  [ "$(ls -A "$cache" | grep -vcx .fetch.lock)" -eq "$file_count" ] || fail "the cache holds $(ls -A "$cache" | tr '\n' ' ')"
}

# What the build does next: the converters on the cache give the blobs the files came from.
expect_same_blob() {
  "$CONVERTER" "$cache" "$WORK_DIR/catalog.blob" > /dev/null 2>&1 || fail "the fetched files do not convert"
  cmp "$WORK_DIR/catalog.blob" "$EXPECTED_BLOB" || fail "the converted blob differs from $EXPECTED_BLOB"
  "$SUPPLEMENT_CONVERTER" "$cache/suppl_1.dat.gz" "$WORK_DIR/supplement.blob" > /dev/null 2>&1 ||
    fail "the fetched suppl_1.dat.gz does not convert"
  cmp "$WORK_DIR/supplement.blob" "$EXPECTED_SUPPLEMENT_BLOB" ||
    fail "the converted supplement differs from $EXPECTED_SUPPLEMENT_BLOB"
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
  # The files keep the archive's date, which the blob's provenance then names.
  for file in "$cache"/*; do
    [ "$(date -u -r "$file" '+%F %T')" = "2000-03-24 12:00:00" ] || fail "$(basename "$file") lost the server's date"
  done
  "$CMAKE_COMMAND" -DBLOB="$WORK_DIR/catalog.blob" -DORIGIN=tycho2 -DSOURCE_DIR="$cache" \
    -DOUTPUT="$WORK_DIR/catalog.blob.provenance" -P "$PROVENANCE_WRITER"
  grep -qx 'about: Tycho-2 main catalogue (CDS I/259), converted from files dated 2000-03-24' \
    "$WORK_DIR/catalog.blob.provenance" || fail "provenance: $(cat "$WORK_DIR/catalog.blob.provenance")"
  # One whole transfer per file, nothing asked twice.
  [ "$(count_requests . 200)" -eq "$file_count" ] || fail "expected $file_count answered requests"
  [ "$(wc -l < "$log")" -eq "$file_count" ] || fail "expected exactly $file_count requests"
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
  [ "$(count_requests '^/ok/' 200)" -eq "$file_count" ] || fail "not every file came from the second base"
}

case_falls_through_after_404() {
  start_server
  falls_through "http://127.0.0.1:$port/missing"
  expect_stderr "ReadMe: http://127.0.0.1:$port/missing/ReadMe: not found (HTTP 404)"
  [ "$(count_requests '^/missing/' 404)" -eq "$file_count" ] || fail "expected a 404 for each of the $file_count files"
}

case_falls_through_after_refused() {
  start_server
  local closed
  closed=$(/usr/bin/python3 "$SERVER" --free-port)
  falls_through "http://127.0.0.1:$closed/I/259"
  expect_stderr "ReadMe: http://127.0.0.1:$closed/I/259/ReadMe: could not connect"
  # A base that cannot be reached is not asked again for the other files.
  [ "$(grep -c 'could not connect' "$WORK_DIR/fetch.err")" -eq 1 ] || fail "the refused base was tried again"
}

# A damaged copy on every mirror: named, refused, and the run stops there.
refuses_file() {
  local expected=$1; shift
  local name=tyc2.dat.01.gz
  start_server "$@"
  fetch "http://127.0.0.1:$port/faulty" "http://127.0.0.1:$port/faulty/"
  expect_failure
  expect_stderr "could not get $name:"
  expect_stderr "  http://127.0.0.1:$port/faulty/$name: refused: $expected"
  expect_stderr "-DMALVORAN_TYCHO2_DIR="
  [ ! -e "$cache/$name" ] && [ ! -e "$cache/$name.part" ] || fail "the damaged $name was kept"
  [ "$(count_requests '/tyc2.dat.02.gz$')" -eq 0 ] || fail "the fetch went on after $name"
}

case_refuses_bad_crc() { refuses_file "bad CRC" --bad-crc tyc2.dat.01.gz; }
case_refuses_bad_line() {
  refuses_file 'tyc2.dat.01.gz:1234: field BTmag: expected a number with 3 decimals, found " 1.2e1"' \
    --bad-line tyc2.dat.01.gz:1234
}

# A small gzip that inflates to 1 GiB of zeros: refused at its first line, as it inflates.
case_refuses_gzip_bomb() {
  refuses_file "tyc2.dat.01.gz:1: line longer than 206 characters and its line end" --bomb tyc2.dat.01.gz
  local sent
  sent=$(awk -F '\t' '$1 == "/faulty/tyc2.dat.01.gz" { print $4; exit }' "$log")
  [ "$sent" -lt 2000000 ] || fail "the bomb was $sent bytes, not a small file"
}

# One valid line 2,000,000 times (400 MB inflated): refused at its second line.
case_refuses_repeated_line() {
  refuses_file "tyc2.dat.01.gz:2: field TYC1 TYC2 TYC3: TYC " --repeat-line tyc2.dat.01.gz:2000000
  expect_stderr " already read at tyc2.dat.01.gz:1"
}

# A body without end, announced or not, stops at the file's cap on disk; the ReadMe's cap is
# smaller. Each comes from the next mirror then.
case_endless_body_stops_at_the_cap() {
  start_server --endless ReadMe --endless tyc2.dat.02.gz --oversize tyc2.dat.03.gz
  fetch "http://127.0.0.1:$port/faulty" "http://127.0.0.1:$port/ok"
  expect_success
  expect_stderr "ReadMe: http://127.0.0.1:$port/faulty/ReadMe: larger than 1048576 bytes, more than the file can be: stopped there"
  expect_stderr "tyc2.dat.02.gz: http://127.0.0.1:$port/faulty/tyc2.dat.02.gz: larger than 33554432 bytes, more than the file can be: stopped there"
  expect_stderr "tyc2.dat.03.gz: http://127.0.0.1:$port/faulty/tyc2.dat.03.gz: larger than 33554432 bytes (so the server said)"
  expect_cache_is_served_files
  # The server saw the client go soon after the cap (socket buffers hold a few MB).
  awk -F '\t' '$1 ~ /^\/faulty\/(ReadMe|tyc2.dat.0[23].gz)$/ && $4 > 64 * 1048576 { bad = 1 } END { exit bad }' "$log" \
    || fail "a body went on far past the cap: $(cat "$log")"
  [ "$(count_requests '^/ok/')" -eq 3 ] || fail "expected three files from the second mirror"
}

# Names in the cache that are not regular files are removed, never written through: links to
# files outside the cache (a .part, a dangling .part, a final name), a folder as .part; and a
# .part larger than the file can be is not resumed.
case_links_and_odd_parts_are_removed() {
  mkdir -p "$cache" "$WORK_DIR/outside"
  head -c 1000 /dev/urandom > "$WORK_DIR/outside/part"
  head -c 1000 /dev/urandom > "$WORK_DIR/outside/final"
  cp -r "$WORK_DIR/outside" "$WORK_DIR/outside.before"
  ln -s "$WORK_DIR/outside/part" "$cache/tyc2.dat.04.gz.part"
  ln -s "$WORK_DIR/outside/nothing" "$cache/tyc2.dat.05.gz.part"
  ln -s "$WORK_DIR/outside/final" "$cache/tyc2.dat.06.gz"
  mkdir "$cache/tyc2.dat.07.gz.part"
  head -c $((33554432 + 1)) /dev/zero > "$cache/tyc2.dat.08.gz.part"
  ln -s "$WORK_DIR/outside/lock" "$cache/.fetch.lock"
  start_server
  fetch "http://127.0.0.1:$port/ok"
  expect_success
  diff -r "$WORK_DIR/outside.before" "$WORK_DIR/outside" || fail "a file outside the cache changed"
  [ ! -e "$WORK_DIR/outside/nothing" ] && [ ! -e "$WORK_DIR/outside/lock" ] || fail "a link's target was created"
  expect_stderr "$cache/tyc2.dat.04.gz.part is not a regular file: removed"
  expect_stderr "$cache/tyc2.dat.06.gz is not a regular file: removed"
  expect_stderr "$cache/tyc2.dat.07.gz.part is not a regular file: removed"
  expect_stderr "$cache/tyc2.dat.08.gz.part is larger than 33554432 bytes, more than the file can be: removed"
  expect_cache_is_served_files
  # Each was fetched whole, from its first byte.
  [ "$(count_requests '^/ok/' 200)" -eq "$file_count" ] && [ "$(wc -l < "$log")" -eq "$file_count" ] || fail "not one whole transfer per file"
}

# A transfer that fails for another reason than a cut connection leaves no .part behind.
case_failed_transfer_discards_its_part() {
  mkdir -p "$cache"
  head -c 5000 "$PUBLIC_DIR/ReadMe" > "$cache/ReadMe.part"
  start_server
  fetch "http://127.0.0.1:$port/missing"
  expect_failure
  expect_stderr "ReadMe: http://127.0.0.1:$port/missing/ReadMe: not found (HTTP 404)"
  [ ! -e "$cache/ReadMe.part" ] || fail "the .part outlived a 404"
}

# A redirect to ftp:// (or any scheme but HTTP and HTTPS) is not followed, and a base that is
# not http:// or https:// is not asked at all.
case_redirect_to_another_scheme() {
  start_server --redirect-to "ftp://127.0.0.1:{port}/ok"
  fetch "http://127.0.0.1:$port/redirect" "http://127.0.0.1:$port/ok"
  expect_success
  expect_stderr "ReadMe: http://127.0.0.1:$port/redirect/ReadMe: redirected to ftp://127.0.0.1:$port/ok/ReadMe: only http:// and https:// are followed"
  expect_cache_is_served_files
  [ "$(count_requests '^/redirect/' 302)" -eq "$file_count" ] && [ "$(count_requests '^/ok/' 200)" -eq "$file_count" ] \
    || fail "expected each file redirected once, then fetched from the second base"
  [ "$(wc -l < "$log")" -eq $((2 * file_count)) ] || fail "the ftp:// URL was asked: $(cat "$log")"

  rm -rf "$cache"
  fetch "file:///etc" "http://127.0.0.1:$port/ok"
  [ "$status" -eq 2 ] || fail "a file:// base was used (status $status)"
  expect_stderr "file:///etc: only http:// and https:// URLs are fetched"
  [ ! -e "$cache" ] || fail "the refused run made the cache"
}

# A redirect to another host is followed, and the messages name the URL that answered.
case_redirect_to_another_host() {
  start_server --host 127.0.0.2 --bad-crc tyc2.dat.01.gz
  local other=$port
  start_server --redirect-to "http://127.0.0.2:$other/faulty"
  fetch "http://127.0.0.1:$port/redirect" "http://127.0.0.1:$port/ok"
  expect_success
  expect_stderr "ReadMe: $(size_of ReadMe) bytes from http://127.0.0.2:$other/faulty/ReadMe (redirected from http://127.0.0.1:$port/redirect/ReadMe), checked"
  expect_stderr "tyc2.dat.01.gz: http://127.0.0.2:$other/faulty/tyc2.dat.01.gz (redirected from http://127.0.0.1:$port/redirect/tyc2.dat.01.gz): refused: bad CRC"
  expect_stderr "tyc2.dat.01.gz: $(size_of tyc2.dat.01.gz) bytes from http://127.0.0.1:$port/ok/tyc2.dat.01.gz, checked"
  expect_cache_is_served_files
  expect_same_blob
}

# The public files with LF line ends, as the archive's copies may be: the same blob.
case_lf_line_ends() {
  start_server --lf all
  fetch "http://127.0.0.1:$port/faulty"
  expect_success
  expect_same_blob
  local name line
  for name in tyc2.dat.00.gz tyc2.dat.19.gz; do
    line=$({ zcat "$cache/$name" || true; } | head -n 1 | od -An -c | tr -d ' \n')
    case $line in *'\r\n') fail "$name was served with CR LF" ;; *'\n') ;; *) fail "no line in $name" ;; esac
  done
}

# Two fetches into one cache: the second waits for the first, or says the cache is busy.
case_two_fetches_at_once() {
  mkdir -p "$cache"
  start_server --delay ReadMe:3
  local base="http://127.0.0.1:$port/faulty" first_pid first_status=0
  MALVORAN_CACHE=$cache MALVORAN_TYCHO2_URL=$base bash "$FETCH_SCRIPT" "$CONVERTER" "$SUPPLEMENT_CONVERTER" \
    > "$WORK_DIR/first.out" 2> "$WORK_DIR/first.err" &
  first_pid=$!
  for _ in $(seq 100); do
    [ -e "$cache/.fetch.lock" ] && ! flock -n "$cache/.fetch.lock" true && break
    sleep 0.05
  done
  MALVORAN_FETCH_LOCK_WAIT=0 fetch "$base"
  expect_failure
  expect_stderr "$cache is busy: another fetch is filling it (it holds $cache/.fetch.lock); nothing was done"
  fetch "$base"
  wait "$first_pid" || first_status=$?
  cat "$WORK_DIR/first.err" >&2
  [ "$first_status" -eq 0 ] || fail "the first fetch ended with status $first_status"
  expect_success
  expect_stderr "$cache is busy: another fetch is filling it; waiting for it"
  expect_stderr "all $file_count files are in $cache ($file_count were there already)"
  expect_cache_is_served_files
  [ "$(wc -l < "$log")" -eq "$file_count" ] || fail "a file was asked for twice: $(cat "$log")"
}

# Each file passes its own checks, the set does not: one record too many, or one TYC in two
# files. The message gives each file's count and how to fetch a file again; no folder is given.
case_set_with_a_record_too_many() {
  start_server --extra-line tyc2.dat.04.gz
  fetch "http://127.0.0.1:$port/faulty"
  expect_failure
  expect_stderr "fetch-tycho2: the files in $cache do not make up the catalogue:"
  expect_stderr "  read 2539914 records in $cache, expected 2539913"
  expect_stderr "    tyc2.dat.03.gz 127000"
  expect_stderr "    tyc2.dat.04.gz 127001"
  expect_stderr "    tyc2.dat.19.gz 126913"
  expect_stderr "    rm $cache/tyc2.dat.NN.gz"
}

case_set_with_a_tyc_in_two_files() {
  start_server --borrowed-line tyc2.dat.04.gz
  fetch "http://127.0.0.1:$port/faulty"
  expect_failure
  expect_stderr "fetch-tycho2: the files in $cache do not make up the catalogue:"
  expect_stderr "  tyc2.dat.04.gz:127000: field TYC1 TYC2 TYC3: TYC "
  expect_stderr " already read at tyc2.dat.03.gz:1"
  expect_stderr "    tyc2.dat.04.gz 127000"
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

# With one attempt a mirror, a file cut off halfway by the first mirror is asked of the second
# from its first byte: the half from the first is not its copy.
case_dropped_halfway_then_second_mirror() {
  local name=tyc2.dat.07.gz size half
  start_server --drop "$name"
  MALVORAN_FETCH_RETRIES=1 fetch "http://127.0.0.1:$port/faulty" "http://127.0.0.1:$port/ok"
  expect_success
  expect_stderr "$name: http://127.0.0.1:$port/faulty/$name: cut short"
  size=$(size_of "$name")
  half=$((size / 2))
  awk -F '\t' -v name="$name" '$1 ~ ("/" name "$")' "$log" > "$WORK_DIR/dropped.log"
  printf '/faulty/%s\t-\t200\t%s\n/ok/%s\t-\t200\t%s\n' "$name" "$half" "$name" "$size" \
    | diff - "$WORK_DIR/dropped.log" || fail "$name was not fetched whole from the second mirror"
  expect_cache_is_served_files
  expect_same_blob
}

# Supplement 1 goes through the same checks, with its own converter: a bad line on every mirror
# is named with its line and nothing is kept.
case_refuses_bad_supplement_line() {
  start_server --bad-line suppl_1.dat.gz:5
  fetch "http://127.0.0.1:$port/faulty"
  expect_failure
  expect_stderr "could not get suppl_1.dat.gz:"
  expect_stderr "http://127.0.0.1:$port/faulty/suppl_1.dat.gz: refused: suppl_1.dat.gz:5: "
  [ ! -e "$cache/suppl_1.dat.gz" ] && [ ! -e "$cache/suppl_1.dat.gz.part" ] || fail "the damaged suppl_1.dat.gz was kept"
}

"case_${1:?usage: fetch_cases.sh CASE}"
echo "PASS: $1"

#!/usr/bin/env bash
# Downloads the public Tycho-2 main catalogue (CDS I/259: ReadMe and tyc2.dat.00.gz ...
# tyc2.dat.19.gz) and its Supplement 1 (suppl_1.dat.gz) into the cache folder and checks every
# file before it counts, then the main files as one catalogue; prints the folder (an absolute
# path) on stdout when all are there. Used by scripts/catalogue.sh for build.sh --real.
#
#   bash scripts/fetch-tycho2.sh CONVERTER [SUPPLEMENT_CONVERTER]
#       the built malvoran-convert and malvoran-convert-supplement, for the line checks (the
#       second defaults to the one beside the first)
#
# Environment:
#   MALVORAN_CACHE            the cache folder (default ~/.cache/malvoran/tycho2)
#   MALVORAN_TYCHO2_URL       base URLs (http:// or https://), space-separated, tried in order
#                             instead of the built-in list; each file is fetched as BASE/NAME
#   MALVORAN_FETCH_RETRIES    attempts per mirror for a transfer cut short or timed out (4)
#   MALVORAN_FETCH_BACKOFF    seconds before the first retry, doubled each time (2)
#   MALVORAN_FETCH_LOCK_WAIT  seconds to wait for another fetch into the same cache (3600)
#
# What a server can make it do is bounded:
# - a file takes at most its cap on disk (1 MiB for ReadMe, 4 MiB for suppl_1.dat.gz, 32 MiB
#   for a tyc2.dat.NN.gz, whose public copies are 6 to 8 MB): curl refuses a larger announced length, and the kernel's file
#   size limit stops the writing of a body that never ends or never said its length;
# - only http:// and https:// are asked or followed, at most 5 redirects, and every message
#   names the URL that answered;
# - nothing is written through a link: a NAME or NAME.part that is not a regular file is
#   removed;
# - a file reaches its final name only after its checks (ReadMe: text naming the catalogue's
#   files; tyc2.dat.NN.gz: gzip data whose every line the converter reads as it inflates,
#   stopping at the first bad one, with at most 254,000 records; suppl_1.dat.gz: the same with
#   the supplement's converter, its 17,588 records); until then it grows as
#   NAME.part, which a later attempt resumes only after a cut connection or a timeout, and
#   which any other failure removes;
# - one fetch per cache at a time: a second one waits for the first, or says which cache is
#   busy;
# - when all files are there, the converter checks them as one catalogue: 2,539,913 records,
#   no TYC twice.
set -euo pipefail

converter=${1:?usage: fetch-tycho2.sh path/to/malvoran-convert [path/to/malvoran-convert-supplement]}
supplement_converter=${2:-$(dirname "$converter")/malvoran-convert-supplement}
cache=${MALVORAN_CACHE:-$HOME/.cache/malvoran/tycho2}
# The CDS archive first, then the VizieR mirror at the Harvard-Smithsonian CfA.
default_bases="https://cdsarc.cds.unistra.fr/ftp/I/259 https://vizier.cfa.harvard.edu/ftp/cats/I/259"
read -r -a bases <<< "${MALVORAN_TYCHO2_URL:-$default_bases}"
retries=${MALVORAN_FETCH_RETRIES:-4}
backoff=${MALVORAN_FETCH_BACKOFF:-2}
lock_wait=${MALVORAN_FETCH_LOCK_WAIT:-3600}
connect_timeout=20     # seconds to reach a server
max_time=1800          # seconds for one transfer at most
stall_time=60          # seconds below 1 KB/s before a transfer counts as stalled
readme_cap_kib=1024    # the most a file may take on disk, in KiB
supplement_cap_kib=4096
part_cap_kib=32768

files=(ReadMe)
for n in $(seq -w 0 19); do files+=("tyc2.dat.$n.gz"); done
files+=(suppl_1.dat.gz)

say() { echo "fetch-tycho2: $*" >&2; }

[ ${#bases[@]} -gt 0 ] || { say "MALVORAN_TYCHO2_URL names no base URL"; exit 2; }
for base in "${bases[@]}"; do
  case $base in
    http://*|https://*) ;;
    *) say "$base: only http:// and https:// URLs are fetched"; exit 2 ;;
  esac
done
[ -x "$converter" ] || { say "no converter at $converter (build malvoran-convert first)"; exit 2; }
[ -x "$supplement_converter" ] ||
  { say "no converter at $supplement_converter (build malvoran-convert-supplement first)"; exit 2; }
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)

# Removes PATH when it is anything but a regular file (a link, a folder, a device): it is
# never written through or into.
clear_odd() {
  if [ -L "$1" ] || { [ -e "$1" ] && [ ! -f "$1" ]; }; then
    say "$1 is not a regular file: removed"
    rm -rf -- "$1"
  fi
}

# One fetch per cache at a time: two would resume each other's files.
lock=$cache/.fetch.lock
clear_odd "$lock"
exec 9>> "$lock"
if ! flock -n 9; then
  if [ "$lock_wait" -gt 0 ]; then
    say "$cache is busy: another fetch is filling it; waiting for it (up to $lock_wait s)"
  fi
  if ! flock -w "$lock_wait" 9; then
    say "$cache is busy: another fetch is filling it (it holds $lock); nothing was done"
    exit 1
  fi
fi

hint() {
  cat >&2 <<HINT
fetch-tycho2: nothing was embedded. To use files you got another way, put ReadMe and
  tyc2.dat.00.gz ... tyc2.dat.19.gz (or the plain tyc2.dat.NN) and suppl_1.dat.gz in a folder and run
    bash scripts/build.sh -DMALVORAN_TYCHO2_DIR=/that/folder
  or copy them into $cache and run the --real command again: it fetches only what is missing.
  Other mirrors: MALVORAN_TYCHO2_URL="https://one/I/259 https://other/I/259".
HINT
}

cap_kib_of() {
  case $1 in
    ReadMe) echo "$readme_cap_kib" ;;
    suppl_1.dat.gz) echo "$supplement_cap_kib" ;;
    *) echo "$part_cap_kib" ;;
  esac
}

# Checks a downloaded file; on failure prints what is wrong with it on stdout.
check_file() {
  local name=$1 path=$2 out
  if [ "$name" = ReadMe ]; then
    # The archive's description of the catalogue: text that lists its files.
    if [ "$(tr -d '\000' < "$path" | wc -c)" -ne "$(stat -c %s "$path")" ] ||
       ! grep -q 'tyc2\.dat' "$path"; then
      echo "not the catalogue's ReadMe (no text naming tyc2.dat)"
      return 1
    fi
    return 0
  fi
  if [ "$(head -c 2 "$path" | od -An -tx1 | tr -d ' \n')" != 1f8b ]; then
    echo "not gzip data (perhaps an error page)"
    return 1
  fi
  # Inflated as a stream and read line by line, stopping at the first bad line.
  local check_with=$converter
  [ "$name" = suppl_1.dat.gz ] && check_with=$supplement_converter
  if ! out=$("$check_with" --check "$path" 2>&1 >/dev/null); then
    out=${out#malvoran-convert: }
    out=${out#malvoran-convert-supplement: }
    out=${out//$name.part/$name}
    case $out in
      *"incorrect data check"*|*"incorrect length check"*) echo "bad CRC: the gzip data is damaged" ;;
      *"cut short"*) echo "cut short: the gzip data ends early" ;;
      *) echo "$out" ;;
    esac
    return 1
  fi
}

declare -A dead=()  # bases that could not be reached: not asked again in this run
failures=()

# Fetches one file from one base into NAME.part, retrying and resuming. Sets `outcome`:
# done, next (try the next mirror) or fatal.
fetch_from() {
  local name=$1 base=$2 part=$3
  local url=${base%/}/$name attempt=1 delay=$backoff cap_kib cap
  cap_kib=$(cap_kib_of "$name")
  cap=$((cap_kib * 1024))
  while :; do
    clear_odd "$part"
    local had=0
    [ -f "$part" ] && had=$(stat -c %s "$part")
    if [ "$had" -gt "$cap" ]; then
      say "$name: $part is larger than $cap bytes, more than the file can be: removed"
      rm -f -- "$part"
      had=0
    fi
    local progress=(--silent)
    [ -t 2 ] && progress=(--progress-bar)
    local status=0 out code=000 got=0 answered=$url message=
    # The file size limit makes every write past the cap fail (curl then stops with status
    # 23), whether or not the server said how long its body is.
    out=$(trap '' XFSZ; ulimit -f "$cap_kib"
          exec curl "${progress[@]}" --fail --location --max-redirs 5 \
            --proto =http,https --proto-redir =http,https --max-filesize "$cap" \
            --continue-at - --output "$part" --remote-time \
            --connect-timeout "$connect_timeout" --max-time "$max_time" \
            --speed-limit 1024 --speed-time "$stall_time" \
            --write-out '%{http_code} %{size_download}\n%{url_effective}\n%{errormsg}\n' "$url") || status=$?
    { read -r code got; read -r answered; read -r message; } <<< "$out" || true
    : "${code:=000}" "${got:=0}" "${answered:=$url}"
    # Messages name the URL that answered, and the one asked when a redirect led there.
    local where=$answered
    [ "$answered" = "$url" ] || where="$answered (redirected from $url)"
    local retry=0 reason
    # A whole .part left by a run stopped before its check: nothing lies past its end to send,
    # so it is checked as it is (and fetched again from zero if it fails).
    [ "$status" = 22 ] && [ "$code" = 416 ] && [ "$had" -gt 0 ] && status=0
    local size=0
    [ -f "$part" ] && size=$(stat -c %s "$part")
    case $status in
      0)
        if reason=$(check_file "$name" "$part"); then
          clear_odd "$cache/$name"
          mv -f -T -- "$part" "$cache/$name"
          say "$name: $(stat -c %s "$cache/$name") bytes from $where, checked"
          outcome=done; return
        fi
        rm -f -- "$part"
        failures+=("$where: refused: $reason")
        say "$name: $where: refused: $reason"
        # Data resumed from an earlier attempt may be what is wrong: once more from zero.
        if [ "$had" -gt 0 ] && [ "$attempt" -lt "$retries" ]; then
          attempt=$((attempt + 1))
          continue
        fi
        outcome=next; return ;;
      63) reason="larger than $cap bytes (so the server said), more than the file can be" ;;
      23)
        if [ "$size" -ge "$cap" ]; then
          reason="larger than $cap bytes, more than the file can be: stopped there"
        else
          rm -f -- "$part"
          failures+=("$cache: cannot write ($message)"); outcome=fatal; return
        fi ;;
      1) where=$url; reason="redirected to $answered: only http:// and https:// are followed" ;;
      47) reason="more than 5 redirects" ;;
      6|7)
        dead[$base]=1; reason="could not connect ($message)" ;;
      28)
        if [ "$code" = 000 ] && [ "$got" = 0 ]; then
          dead[$base]=1; reason="no answer (the connection or the first byte timed out)"
        else
          retry=1; reason="timed out or stalled after $got more bytes"
        fi ;;
      22)
        case $code in
          404|410) reason="not found (HTTP $code)" ;;
          408|429|5??) retry=1; reason="server error (HTTP $code)" ;;
          *) reason="HTTP $code" ;;
        esac ;;
      18) retry=1; reason="cut short after $got more bytes ($message)" ;;
      52|55|56) retry=1; reason="connection broken ($message)" ;;
      33) retry=1; reason="the server cannot resume; starting again" ;;
      *) reason="curl error $status ($message)" ;;
    esac
    say "$name: $where: $reason"
    # Only a cut connection or a timeout leaves a .part worth resuming; anything else may
    # have written what is not the file.
    case $status in
      18|28|52|55|56) ;;
      *) rm -f -- "$part" ;;
    esac
    if [ "$retry" = 1 ] && [ "$attempt" -lt "$retries" ]; then
      sleep "$delay"
      delay=$((delay * 2)); attempt=$((attempt + 1))
      continue
    fi
    failures+=("$where: $reason")
    # A partial file belongs to this mirror's copy: the next one starts from zero.
    rm -f -- "$part"
    outcome=next; return
  done
}

cached=0
for name in "${files[@]}"; do
  clear_odd "$cache/$name"
  [ -f "$cache/$name" ] && { cached=$((cached + 1)); continue; }
  failures=()
  outcome=next
  for base in "${bases[@]}"; do
    [ -n "${dead[$base]:-}" ] && { failures+=("${base%/}/$name: skipped, could not connect before"); continue; }
    fetch_from "$name" "$base" "$cache/$name.part"
    [ "$outcome" = next ] || break
  done
  if [ "$outcome" != done ]; then
    say "could not get $name:"
    for f in "${failures[@]}"; do echo "  $f" >&2; done
    hint
    exit 1
  fi
done

# Each file passed its own checks; now the files as one catalogue. A file that holds too many
# or too few records, or records of another file, shows by its count or its lines.
if ! out=$("$converter" --check-set "$cache" 2>&1); then
  say "the files in $cache do not make up the catalogue:"
  echo "${out#malvoran-convert: }" | sed 's/^/  /' >&2
  cat >&2 <<HINT
  The files of the public catalogue hold 127,000 records or so each. To fetch a file named
  above, or one whose count stands out, again, delete it from the cache (NN its number):
    rm $cache/tyc2.dat.NN.gz
  and run the --real command again: it fetches only what is missing.
HINT
  exit 1
fi
say "all ${#files[@]} files are in $cache ($cached were there already); the main catalogue's files together hold its 2,539,913 records, no TYC twice"
echo "$cache"

#!/usr/bin/env bash
# Downloads the public Tycho-2 main catalogue (CDS I/259: ReadMe and tyc2.dat.00.gz ...
# tyc2.dat.19.gz) into the cache folder and checks every file before it counts; prints the
# folder on stdout when all are there. Used by build.sh --real.
#
#   bash scripts/fetch-tycho2.sh CONVERTER     (the built malvoran-convert, for the line checks)
#
# Environment:
#   MALVORAN_CACHE          the cache folder (default ~/.cache/malvoran/tycho2)
#   MALVORAN_TYCHO2_URL     base URLs, space-separated, tried in order instead of the built-in
#                           list; each file is fetched as BASE/NAME
#   MALVORAN_FETCH_RETRIES  attempts per mirror for a transfer cut short or timed out (4)
#   MALVORAN_FETCH_BACKOFF  seconds before the first retry, doubled each time (2)
#
# A file reaches its final name only after its checks: the gzip stream is intact (gzip -t)
# and every line passes the converter's checks. A file already under its final name is not
# fetched again. Until then it grows as NAME.part, which a later attempt or run resumes.
set -euo pipefail

converter=${1:?usage: fetch-tycho2.sh path/to/malvoran-convert}
cache=${MALVORAN_CACHE:-$HOME/.cache/malvoran/tycho2}
# The CDS archive first, then the VizieR mirror at the Harvard-Smithsonian CfA.
default_bases="https://cdsarc.cds.unistra.fr/ftp/I/259 https://vizier.cfa.harvard.edu/ftp/cats/I/259"
read -r -a bases <<< "${MALVORAN_TYCHO2_URL:-$default_bases}"
retries=${MALVORAN_FETCH_RETRIES:-4}
backoff=${MALVORAN_FETCH_BACKOFF:-2}
connect_timeout=20     # seconds to reach a server
max_time=1800          # seconds for one transfer at most
stall_time=60          # seconds below 1 KB/s before a transfer counts as stalled

files=(ReadMe)
for n in $(seq -w 0 19); do files+=("tyc2.dat.$n.gz"); done

say() { echo "fetch-tycho2: $*" >&2; }

[ ${#bases[@]} -gt 0 ] || { say "MALVORAN_TYCHO2_URL names no base URL"; exit 2; }
[ -x "$converter" ] || { say "no converter at $converter (build malvoran-convert first)"; exit 2; }
mkdir -p "$cache"

hint() {
  cat >&2 <<HINT
fetch-tycho2: nothing was embedded. To use files you got another way, put ReadMe and
  tyc2.dat.00.gz ... tyc2.dat.19.gz (or the plain tyc2.dat.NN) in a folder and run
    bash scripts/build.sh -DMALVORAN_TYCHO2_DIR=/that/folder
  or copy them into $cache and run the --real command again: it fetches only what is missing.
  Other mirrors: MALVORAN_TYCHO2_URL="https://one/I/259 https://other/I/259".
HINT
}

# Checks a downloaded file; on failure prints what is wrong with it on stdout.
check_file() {
  local name=$1 path=$2 out
  if [ "$name" = ReadMe ]; then
    [ -s "$path" ] || { echo "empty file"; return 1; }
    return 0
  fi
  if ! out=$(gzip -t "$path" 2>&1 | tail -n 1); then
    out=${out##*: }  # gzip's reason, without its path
    case $out in
      *crc*) echo "bad CRC: the gzip data is damaged" ;;
      *"unexpected end"*) echo "cut short: the gzip data ends early" ;;
      *"not in gzip format"*) echo "not gzip data (perhaps an error page)" ;;
      *) echo "damaged gzip data ($out)" ;;
    esac
    return 1
  fi
  if ! out=$("$converter" --check "$path" 2>&1 >/dev/null); then
    out=${out#malvoran-convert: }
    echo "${out//$name.part/$name}"
    return 1
  fi
}

declare -A dead=()  # bases that could not be reached: not asked again in this run
failures=()

# Fetches one file from one base into NAME.part, retrying and resuming. Sets `outcome`:
# done, next (try the next mirror) or fatal.
fetch_from() {
  local name=$1 base=$2 part=$3
  local url=${base%/}/$name attempt=1 delay=$backoff status out code message got
  while :; do
    local had=0
    [ -f "$part" ] && had=$(stat -c %s "$part")
    local progress=(--silent)
    [ -t 2 ] && progress=(--progress-bar)
    status=0
    out=$(curl "${progress[@]}" --fail --location --continue-at - --output "$part" \
            --connect-timeout "$connect_timeout" --max-time "$max_time" \
            --speed-limit 1024 --speed-time "$stall_time" \
            --write-out '%{http_code} %{size_download} %{errormsg}' "$url") || status=$?
    code=${out%% *}; out=${out#* }; got=${out%% *}; message=${out#* }
    local retry=0 reason
    # A whole .part left by a run stopped before its check: nothing lies past its end to send,
    # so it is checked as it is (and fetched again from zero if it fails).
    [ "$status" = 22 ] && [ "$code" = 416 ] && [ "$had" -gt 0 ] && status=0
    case $status in
      0)
        if reason=$(check_file "$name" "$part"); then
          mv -f "$part" "$cache/$name"
          say "$name: $(stat -c %s "$cache/$name") bytes from $url, checked"
          outcome=done; return
        fi
        rm -f "$part"
        failures+=("$url: refused: $reason")
        say "$name: $url: refused: $reason"
        # Data resumed from an earlier attempt may be what is wrong: once more from zero.
        if [ "$had" -gt 0 ] && [ "$attempt" -lt "$retries" ]; then
          attempt=$((attempt + 1))
          continue
        fi
        outcome=next; return ;;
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
      33) rm -f "$part"; retry=1; reason="the server cannot resume; starting again" ;;
      23) failures+=("$cache: cannot write ($message)"); outcome=fatal; return ;;
      *) reason="curl error $status ($message)" ;;
    esac
    say "$name: $url: $reason"
    if [ "$retry" = 1 ] && [ "$attempt" -lt "$retries" ]; then
      sleep "$delay"
      delay=$((delay * 2)); attempt=$((attempt + 1))
      continue
    fi
    failures+=("$url: $reason")
    # A partial file belongs to this mirror's copy: the next one starts from zero.
    rm -f "$part"
    outcome=next; return
  done
}

cached=0
for name in "${files[@]}"; do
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
say "all ${#files[@]} files are in $cache ($cached were there already)"
echo "$cache"

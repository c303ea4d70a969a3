#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; silent when all are present.
set -euo pipefail

packages=(
  cmake g++ make git zlib1g-dev            # native build and the converter's gzip input
  clang libclang-rt-dev                     # the sanitizer and fuzzing builds
  googletest libgtest-dev libbenchmark-dev  # core tests and benchmarks
  libnanoflann-dev                          # the benchmarks' KD-tree baseline
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64  # the Windows build
  wine wine64 xvfb xauth xdotool xclip imagemagick      # running and driving it on Linux
  locales-all                               # the user locales the language tests run in
  curl ca-certificates python3              # the catalogue download, its loopback test server, the release zip
  librsvg2-bin python3-pil                  # rsvg-convert renders the finder charts in tests, PIL reads the PNGs
  python3-astropy python3-erfa liberfa-dev stilts  # reference readers and matchers, tests and benchmarks only
  time                                      # /usr/bin/time: the benchmark's peak memory
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq "${missing[@]}" >/dev/null

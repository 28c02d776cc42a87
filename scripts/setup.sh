#!/usr/bin/env bash
# Installs the Debian packages the project needs and builds it.
#
#   scripts/setup.sh [--packages-only] [--target NAME]... [BUILD_DIR] [-- CMAKE_ARGS...]
#
# Without --packages-only the project is configured and built in BUILD_DIR
# (default: build): everything, or only the targets named.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config ccache binutils clang
  libmariadb-dev mariadb-server mariadb-client
  zlib1g-dev nlohmann-json3-dev systemd python3 zip
  libgtest-dev libgmock-dev libbenchmark-dev
)

packages_only=0
build_dir=build
cmake_args=()
targets=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --packages-only) packages_only=1 ;;
    --target) shift; targets+=(--target "$1") ;;
    --) shift; cmake_args=("$@"); break ;;
    *) build_dir=$1 ;;
  esac
  shift
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  # The packaged MariaDB service is not wanted: tests start a private server.
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

[[ $packages_only -eq 1 ]] && exit 0

jobs=$(nproc)
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_args[@]}" >/dev/null
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"

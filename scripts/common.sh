# Shared by scripts/run and scripts/test: install what is missing, then build.
# shellcheck shell=bash
set -euo pipefail

KESTRIO_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KESTRIO_BUILD=${KESTRIO_BUILD:-$KESTRIO_ROOT/build}

# Debian 12 packages the build, the game and the tests need.
KESTRIO_PACKAGES=(
  g++ cmake make pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libopenal-dev libopenal1
  libglm-dev nlohmann-json3-dev libsqlite3-dev
  libnotify-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core librsvg2-bin
  xvfb xauth
  dpkg-dev lintian desktop-file-utils appstream
)

kestrio_install_deps() {
  local missing=()
  local p
  for p in "${KESTRIO_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q || true
  apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# kestrio_build WERROR [TARGET]: without a target, everything (tests and benchmarks too).
kestrio_build() {
  local werror=${1:-OFF}
  local target=()
  [ -n "${2:-}" ] && target=(--target "$2")
  cmake -S "$KESTRIO_ROOT" -B "$KESTRIO_BUILD" -DCMAKE_BUILD_TYPE=Release -DKESTRIO_WERROR="$werror"
  cmake --build "$KESTRIO_BUILD" --parallel "$(nproc)" "${target[@]}"
}

#!/usr/bin/env bash
# Builds the two Debian packages from a full build and checks what a
# distribution would: the game in /usr/games from the architecture's package,
# its data in /usr/share/games/kestrio from the one for all architectures,
# both at one version, Depends from dpkg-shlibdeps, a copyright file in each,
# a game that races from the unpacked packages, and no error or warning from
# lintian (skipped when it is not installed).
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v dpkg-shlibdeps > /dev/null || { echo "dpkg-shlibdeps (dpkg-dev) not installed: packages not built"; exit 0; }
(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out") > "$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log"; fail "cpack"; }
shopt -s nullglob
game=("$tmp"/out/kestrio_*_*.deb)
data=("$tmp"/out/kestrio-data_*_all.deb)
[ ${#game[@]} -eq 1 ] && [ ${#data[@]} -eq 1 ] || fail "not the two packages: $(ls "$tmp/out")"

field() { dpkg-deb -f "$1" "$2"; }
version=$(field "$game" Version)
[ "$(field "$data" Version)" = "$version" ] || fail "the data package is at $(field "$data" Version), the game at $version"
[ "$(field "$data" Architecture)" = all ] || fail "kestrio-data is not Architecture: all"
[ "$(field "$game" Architecture)" != all ] || fail "kestrio is Architecture: all"
depends=$(field "$game" Depends)
for dep in "kestrio-data (= $version)" "libsdl2-2.0-0 (>= " "libstdc++6 (>= " fonts-dejavu-core libegl1; do
  grep -qF "$dep" <<< "$depends" || fail "Depends lacks $dep: $depends"
done

dpkg-deb -c "$game" | awk '{print $NF}' > "$tmp/game.files"
dpkg-deb -c "$data" | awk '{print $NF}' > "$tmp/data.files"
for f in ./usr/games/kestrio ./usr/share/applications/io.github.kestrio.Kestrio.desktop \
         ./usr/share/metainfo/io.github.kestrio.Kestrio.metainfo.xml ./usr/share/man/man6/kestrio.6.gz \
         ./usr/share/doc/kestrio/copyright; do
  grep -qxF "$f" "$tmp/game.files" || fail "kestrio lacks $f"
done
for f in ./usr/share/games/kestrio/catalogue.json ./usr/share/icons/hicolor/scalable/apps/kestrio.svg \
         ./usr/share/doc/kestrio-data/copyright; do
  grep -qxF "$f" "$tmp/data.files" || fail "kestrio-data lacks $f"
done
if grep -q '^./usr/share/games/' "$tmp/game.files"; then fail "game data in the architecture's package"; fi
dpkg-deb --fsys-tarfile "$game" | tar -xO ./usr/share/doc/kestrio/copyright | grep -q '^License: MIT$' ||
  fail "the copyright file names no MIT licence"

# The two packages unpacked together make a game that races.
dpkg-deb -x "$game" "$tmp/root"
dpkg-deb -x "$data" "$tmp/root"
out=$(cd "$tmp" && env -u KESTRIO_ASSETS KESTRIO_DATA_DIR="$tmp/saves" "$tmp/root/usr/games/kestrio" \
  --headless --race 1 --autopilot --seconds 1) || fail "the packaged game exited with $?: $out"
case $out in *'"outcome":"Running"'*) ;; *) fail "no race summary from the packaged game: $out" ;; esac

if command -v lintian > /dev/null; then
  status=0
  lintian --no-tag-display-limit "$game" "$data" > "$tmp/lintian.log" 2>&1 || status=$?
  if grep -E '^[EW]: ' "$tmp/lintian.log"; then fail "lintian reports errors or warnings"; fi
  [ "$status" -eq 0 ] || { cat "$tmp/lintian.log"; fail "lintian exited with $status"; }
else
  echo "lintian not installed: packages not checked with it"
fi
echo "packages $(basename "$game") and $(basename "$data") are clean"

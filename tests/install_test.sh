#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs a one-second headless
# race from there, from another working directory and without KESTRIO_ASSETS:
# the installed copy must find its own data and read nothing of the trees it
# was built from. Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp/prefix" > "$tmp/install.log" || { cat "$tmp/install.log"; fail "cmake --install"; }
bin=$tmp/prefix/games/kestrio
share=$tmp/prefix/share
for f in games/kestrio/catalogue.json games/kestrio/Sounds/engine_idle.wav applications/io.github.kestrio.Kestrio.desktop \
         metainfo/io.github.kestrio.Kestrio.metainfo.xml man/man6/kestrio.6.gz icons/hicolor/scalable/apps/kestrio.svg \
         icons/hicolor/48x48/apps/kestrio.png icons/hicolor/256x256/apps/kestrio.png doc/kestrio/copyright; do
  [ -f "$share/$f" ] || fail "not installed: share/$f"
done

cd "$tmp"
unset KESTRIO_ASSETS
export KESTRIO_DATA_DIR=$tmp/data
out=$("$bin" --headless --race 1 --autopilot --seconds 1) || fail "the installed race exited with $?: $out"
case $out in *'"outcome":"Running"'*) ;; *) fail "no race summary: $out" ;; esac
grep -q "game data from $share/games/kestrio\$" "$tmp/data/kestrio.log" || fail "data not read from the prefix: $(cat "$tmp/data/kestrio.log")"
if grep -e "$source" -e "$build" "$tmp/data/kestrio.log"; then fail "the installed copy reads the source or build tree"; fi
if grep -aq -e "$source" -e "$build" "$bin"; then fail "the installed binary names the source or build tree"; fi
# The launcher starts the installed game, wherever the prefix is.
grep -qx "Exec=$bin" "$share/applications/io.github.kestrio.Kestrio.desktop" || fail "the desktop entry does not run $bin"
"$bin" -V | grep -q "MIT" || fail "--version names no licence"

# The manual page comes from the same table as --help.
man=$(gzip -dc "$share/man/man6/kestrio.6.gz")
for opt in $("$bin" --help | grep -o -e '--[a-z][a-z-]*' | sort -u); do
  grep -qF -e "${opt//-/\\-}" <<< "$man" || fail "the manual page lacks $opt"
done

# Without its data the installed copy stops at once and says where it looked.
mv "$share/games/kestrio" "$tmp/moved"
status=0
msg=$("$bin" --headless 2>&1) || status=$?
[ "$status" -eq 1 ] || fail "missing data: exit status $status, not 1: $msg"
grep -qF "$share/games/kestrio" <<< "$msg" || fail "missing data: the message does not name $share/games/kestrio: $msg"
mv "$tmp/moved" "$share/games/kestrio"

# A player's own install (--prefix ~/.local) keeps the saves out of the data
# folder, where they have always been: removing the game leaves them.
home=$tmp/home
mkdir -p "$home"
cmake --install "$build" --prefix "$home/.local" > "$tmp/install-home.log" || { cat "$tmp/install-home.log"; fail "cmake --install --prefix ~/.local"; }
(
  export HOME=$home
  unset KESTRIO_DATA_DIR XDG_DATA_HOME
  out=$("$home/.local/games/kestrio" --headless --race 1 --autopilot --seconds 1) || fail "the race from ~/.local exited with $?: $out"
)
saves=$home/.local/share/kestrio/kestrio
[ -f "$saves/kestrio.db" ] || fail "the save is not in $saves: $(find "$home" -name kestrio.db)"
data=$home/.local/share/games/kestrio
[ -f "$data/catalogue.json" ] || fail "the data is not in $data"
if find "$data" -name 'kestrio.db*' -o -name 'kestrio.log*' | grep -q .; then fail "saves or logs inside the data folder $data"; fi
xargs rm -f < "$build/install_manifest.txt"
[ ! -e "$data/catalogue.json" ] || fail "the install manifest does not list the data"
[ -f "$saves/kestrio.db" ] || fail "removing the installed files removed the save"

# Validators are optional here; the packaging notes list the full checks.
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$share/applications/io.github.kestrio.Kestrio.desktop" || fail "desktop-file-validate"
else
  echo "desktop-file-validate not installed: desktop entry not validated"
fi
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --no-net --pedantic "$share/metainfo/io.github.kestrio.Kestrio.metainfo.xml" > "$tmp/as.log" 2>&1 ||
    { cat "$tmp/as.log"; fail "appstreamcli validate"; }
else
  echo "appstreamcli not installed: metainfo not validated"
fi
echo "installed copy runs from $tmp/prefix"

#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop needs: the program, its data, the menu
# entry, the icon, the metainfo and the man page; then runs the installed program from another directory.
# Usage: install_test.sh BUILD_DIR SCENARIO
set -euo pipefail
build="$1" scenario="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/pellomar share/pellomar/data/game.yaml share/pellomar/data/media_intro.webm \
            share/applications/pellomar.desktop share/icons/hicolor/scalable/apps/pellomar.svg \
            share/metainfo/pellomar.metainfo.xml share/man/man1/pellomar.1; do
  [ -e "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
[ ! -L "$prefix/share/pellomar/data" ] || { echo "the installed data is a link into the build tree"; exit 1; }
desktop-file-validate "$prefix/share/applications/pellomar.desktop"
# The component id is the program's own name rather than a reversed domain name.
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info \
  "$prefix/share/metainfo/pellomar.metainfo.xml" >/dev/null
grep -q '^Exec=pellomar$' "$prefix/share/applications/pellomar.desktop"
grep -q "^\.TH PELLOMAR 1 .*pellomar [0-9]" "$prefix/share/man/man1/pellomar.1"
# From any directory, with no --data: the program finds its installed data.
cd /
"$prefix/bin/pellomar" --headless --script "$scenario"

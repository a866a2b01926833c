#!/usr/bin/env bash
# Installs Ardel for this user from an unpacked release archive, without root:
#   ~/.local/lib/ardel/versions/<version>/   the release itself
#   ~/.local/lib/ardel/current               a link to the version in use (the updater switches it)
#   ~/.local/bin/ardel                       a link to current/bin/ardel
# plus the desktop entry and the icons under ~/.local/share.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
version="$(cat "$here/VERSION")"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
root="$HOME/.local/lib/ardel"

mkdir -p "$root/versions" "$HOME/.local/bin" "$data/applications" "$data/metainfo"
target="$root/versions/$version"
if [ ! -d "$target" ]; then
  incoming="$(mktemp -d "$root/versions/.incoming-XXXXXX")"
  cp -a "$here/bin" "$here/share" "$here/VERSION" "$incoming/"
  mv "$incoming" "$target"
fi
ln -sfn "versions/$version" "$root/current.new"
mv -T "$root/current.new" "$root/current"
ln -sfn "$root/current/bin/ardel" "$HOME/.local/bin/ardel"

sed "s|^Exec=ardel$|Exec=$root/current/bin/ardel|" \
  "$here/share/applications/app.ardel.study.desktop" > "$data/applications/app.ardel.study.desktop"
cp "$here/share/metainfo/app.ardel.study.metainfo.xml" "$data/metainfo/"
for size in 32x32 128x128 256x256; do
  mkdir -p "$data/icons/hicolor/$size/apps"
  cp "$here/share/icons/hicolor/$size/apps/app.ardel.study.png" "$data/icons/hicolor/$size/apps/"
done
echo "Installed Ardel $version. Start it from your applications menu or with ~/.local/bin/ardel."

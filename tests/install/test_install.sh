#!/bin/sh
# Installs the build in $1 into a temporary prefix and checks what a person
# gets: the programs, the demo game they play, readable manual pages, the
# desktop entry with its file type and icons; then removes every installed
# file by the install manifest and checks that nothing is left.
set -eu
build=$1
root=$(mktemp -d "${TMPDIR:-/tmp}/vdinstall-XXXXXX")
trap 'rm -rf "$root"' EXIT
prefix=$root/prefix
manifest=$root/manifest.txt
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$root/install.log" || { cat "$root/install.log"; fail "cmake --install failed"; }
cp "$build/install_manifest.txt" "$manifest"

for f in bin/veldante bin/vdkit share/veldante/demo.rpg share/man/man6/veldante.6 share/man/man1/vdkit.1 \
         share/applications/veldante.desktop share/mime/packages/veldante.xml \
         share/icons/hicolor/48x48/apps/veldante.png \
         share/icons/hicolor/48x48/mimetypes/application-x-veldante-game.png; do
  [ -f "$prefix/$f" ] || fail "$f was not installed"
  grep -qx "$prefix/$f" "$manifest" || fail "$f is missing from the install manifest"
done

# The installed player plays the installed demo (headless, to the end of start-up).
mkdir "$root/cwd" "$root/tmp"
( cd "$root/cwd" && TEMP="$root/tmp" SDL_AUDIODRIVER=dummy "$prefix/bin/veldante" --headless --frames 0 \
    --dump-state state.json "$prefix/share/veldante/demo.rpg" ) || fail "the installed player failed on the installed demo"
grep -q '"gen"' "$root/cwd/state.json" || fail "the installed player wrote no game state"
"$prefix/bin/vdkit" list "$prefix/share/veldante/demo.rpg" | grep -qi 'archinym.lmp' || fail "vdkit does not list the demo"

# The manual pages render without a warning and carry their sections.
if command -v man >/dev/null 2>&1; then
  for page in man6/veldante.6 man1/vdkit.1; do
    out=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$prefix/share/man/$page" 2>"$root/man.err") || fail "man -l $page failed"
    [ -s "$root/man.err" ] && { cat "$root/man.err"; fail "man -l $page warns"; }
    for section in NAME SYNOPSIS OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES; do
      case $page in man1/*) [ "$section" = OPTIONS ] && section=COMMANDS ;; esac
      printf '%s\n' "$out" | grep -q "^$section" || fail "$page has no $section section"
    done
  done
else
  echo "install test: man is not installed; the manual pages were not rendered"
fi

# The desktop entry opens .rpg files through their MIME type, with our icon.
desktop=$prefix/share/applications/veldante.desktop
grep -qx 'Exec=veldante %f' "$desktop" || fail "the desktop entry does not hand the file to veldante"
grep -qx 'MimeType=application/x-veldante-game;' "$desktop" || fail "the desktop entry names no MIME type"
grep -qx 'Icon=veldante' "$desktop" || fail "the desktop entry names no icon"
mime=$prefix/share/mime/packages/veldante.xml
grep -q 'type="application/x-veldante-game"' "$mime" || fail "the MIME file does not define the type"
grep -q 'pattern="\*.rpg"' "$mime" || fail "the MIME file does not match .rpg"
if command -v xmllint >/dev/null 2>&1; then xmllint --noout "$mime" || fail "the MIME file is not well-formed XML"; fi
for icon in "$prefix"/share/icons/hicolor/48x48/*/*.png; do
  head -c 8 "$icon" | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || fail "$icon is not a PNG"
done

# Everything installed goes with the manifest, as make uninstall does it.
xargs -d '\n' rm -f <"$manifest"
left=$(find "$prefix" -type f)
[ -z "$left" ] || fail "files left after removing the manifest: $left"
echo "install test: passed"

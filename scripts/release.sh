#!/usr/bin/env bash
# Builds the Windows programs and packs them for release:
#   build/release/Padlume-<version>.zip        portable: both programs and ReadMe.txt
#   build/release/Padlume-Setup-<version>.exe  installer (NSIS, installer/padlume.nsi)
# The version is PADLUME_VERSION_STR of resources/version.rc.inc, the same
# text the programs carry in their version resource.
#
#   scripts/release.sh                          build, then pack into build/release
#   scripts/release.sh --no-build --bin DIR --out DIR
#                                               pack programs already built in DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PADLUME_BUILD:-$root/build}
bin="" out="" do_build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) do_build=0 ;;
    --bin) bin=$2; shift ;;
    --out) out=$2; shift ;;
    *) echo "release: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
bin=${bin:-$build/windows/bin}
out=${out:-$build/release}

version=$(sed -n 's/^#define PADLUME_VERSION_STR "\([0-9][0-9.]*\)"$/\1/p' "$root/resources/version.rc.inc")
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "release: no version x.y.z in resources/version.rc.inc" >&2
  exit 1
fi
cmake_version=$(sed -n 's/^project(Padlume VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
if [ -n "$cmake_version" ] && [ "$cmake_version" != "$version" ]; then
  echo "release: CMakeLists.txt says $cmake_version, resources/version.rc.inc says $version" >&2
  exit 1
fi
command -v makensis >/dev/null || { echo "release: makensis is missing (scripts/setup.sh installs nsis)" >&2; exit 1; }
command -v zip >/dev/null || { echo "release: zip is missing (scripts/setup.sh installs it)" >&2; exit 1; }

if [ "$do_build" = 1 ]; then
  "$root/scripts/build.sh" windows
fi
for f in Padlume.exe PadlumeTool.exe; do
  [ -f "$bin/$f" ] || { echo "release: $bin/$f is missing" >&2; exit 1; }
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# ReadMe.txt with the version filled in, CR LF line ends and a UTF-8 byte
# order mark, so that Notepad shows the Chinese text on every Windows.
readme="$stage/ReadMe.txt"
printf '\xEF\xBB\xBF' >"$readme"
sed -e "s/\${VERSION}/$version/g" -e 's/$/\r/' "$root/installer/ReadMe.txt" >>"$readme"

# Portable zip: one folder holding the two programs and the read-me.
name="Padlume-$version"
mkdir -p "$stage/$name"
cp "$bin/Padlume.exe" "$bin/PadlumeTool.exe" "$readme" "$stage/$name/"
touch -d "@$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)" "$stage/$name" "$stage/$name"/*
rm -f "$out/$name.zip"
(cd "$stage" && zip -q -X -r "$out/$name.zip" "$name")

# Installer.
setup="$out/Padlume-Setup-$version.exe"
rm -f "$setup"
makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DSRCDIR="$root" -DBINDIR="$bin" -DREADME="$readme" -DOUTFILE="$setup" \
  "$root/installer/padlume.nsi"

echo "release: $out/$name.zip"
unzip -l "$out/$name.zip" | sed 's/^/  /'
echo "release: $setup ($(stat -c %s "$setup") bytes)"

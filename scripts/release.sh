#!/usr/bin/env bash
# Builds the 32-bit release and packs it for Windows users:
#   dist/曜衡江苏快3全能版-VERSION-win32.zip   the stripped program and a read-me in Chinese,
#                                              in a folder of the same name
#   dist/曜衡江苏快3全能版-VERSION-win32.zip.sha256
# The zip is the same, byte for byte, whenever it is built from the same commit and key: no
# link time in the program, entries in a fixed order, every entry dated at the commit.
# The program's updater installs only releases signed with the publisher's key; the build
# carries its public half:
#   K3_RELEASE_PUBLIC_KEY=publisher-public.pem release.sh   build with that key and pack
#   release.sh                  build with the key build/win32 was configured with and pack;
#                               refused when that is the tests' key, which anyone can sign with
#   release.sh --with-test-key  pack a build with the tests' key all the same (CI: never published)
#   release.sh --verify         also link the program again, pack again and check that the bytes agree
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

verify=0 test_key=0
for argument in "$@"; do
  case $argument in
    --verify) verify=1 ;;
    --with-test-key) test_key=1 ;;
    *) echo "usage: release.sh [--verify] [--with-test-key]" >&2; exit 2 ;;
  esac
done

readonly product='曜衡江苏快3全能版' program='曜衡江苏快3计划全能版.exe' readme='使用说明.txt'
tree=build/win32

if [[ -n ${K3_RELEASE_PUBLIC_KEY:-} ]]; then
  key=$(realpath -e "$K3_RELEASE_PUBLIC_KEY") || { echo "release: no key file $K3_RELEASE_PUBLIC_KEY" >&2; exit 1; }
  cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake \
    -DK3_RELEASE_PUBLIC_KEY="$key" >/dev/null
fi
bash scripts/build.sh win32 >/dev/null

# The version the program reports: the build's override, or the one in its sources.
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$tree/CMakeCache.txt"; }
version=$(cache_value K3_VERSION_OVERRIDE)
[[ -n $version ]] || version=$(sed -n 's/^#define K3_VERSION_TEXT "\([0-9.]*\)"$/\1/p' settings/AppInfo.cpp)
[[ $version =~ ^[0-9]+(\.[0-9]+)*$ ]] || { echo "release: no version found in settings/AppInfo.cpp" >&2; exit 1; }
init_url=$(cache_value K3_INIT_URL)
[[ -n $init_url ]] || { echo "release: $tree has no K3_INIT_URL" >&2; exit 1; }
release_key=$(cache_value K3_RELEASE_PUBLIC_KEY)
if cmp -s "$release_key" tests/fixtures/release-signing/TEST-ONLY-release-public.pem; then
  if [[ $test_key -eq 0 ]]; then
    echo "release: $tree trusts the tests' signing key, whose private half is in the repository: anyone" \
      "could sign updates for it.  Build with your own: K3_RELEASE_PUBLIC_KEY=your-public.pem bash scripts/release.sh" \
      "(deploy/release-signing.md); --with-test-key packs it all the same, never to be published" >&2
    exit 1
  fi
  echo "release: WARNING: this zip trusts the tests' signing key; never publish it" >&2
fi
# Every entry carries the commit's time (outside a git checkout: SOURCE_DATE_EPOCH, or 1980).
stamp=$(git log -1 --format=%ct 2>/dev/null || echo "${SOURCE_DATE_EPOCH:-315532800}")

name="$product-$version-win32"
zip="dist/$name.zip"

pack() {
  local stage
  stage=$(mktemp -d)
  mkdir -p "$stage/$name" dist
  # strip writes a header time of its own; this one is the commit's.
  SOURCE_DATE_EPOCH=$stamp i686-w64-mingw32-strip --strip-all -o "$stage/$name/$program" "$tree/bin/$program"
  # Notepad reads UTF-8 with a byte-order mark on any system locale; lines end in CR LF.
  {
    printf '\xef\xbb\xbf'
    sed -e "s|@VERSION@|$version|g" -e "s|@INIT_URL@|$init_url|g" -e 's/$/\r/' "resources/release/$readme"
  } >"$stage/$name/$readme"
  python3 - "$stage" "$name" "$zip" "$stamp" <<'PY'
import os, sys, time, zipfile
stage, name, target, stamp = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
when = time.gmtime(max(stamp, 315532800))[:6]  # a zip date starts in 1980
with zipfile.ZipFile(target + ".part", "w") as archive:
    entries = [name + "/"] + [name + "/" + f for f in sorted(os.listdir(os.path.join(stage, name)))]
    for entry in entries:
        info = zipfile.ZipInfo(entry, when)
        info.create_system = 0  # MS-DOS: no Unix owner or mode bits
        if entry.endswith("/"):
            info.external_attr = 0x10  # a folder
            archive.writestr(info, b"")
        else:
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(stage, entry), "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)
os.replace(target + ".part", target)
PY
  rm -rf "$stage"
  (cd dist && sha256sum "$name.zip" >"$name.zip.sha256")
}

pack
echo "release: $zip ($(stat -c %s "$zip") bytes; the program $(stat -c %s "$tree/bin/$program") bytes before stripping)"
cat "$zip.sha256"

if [[ $verify -eq 1 ]]; then
  first=$(cut -d' ' -f1 "$zip.sha256")
  # The program and the updater inside it linked again, a moment later.
  rm -f "$tree/bin/$program" "$tree/updater/更新器.exe"
  sleep 1
  bash scripts/build.sh win32 >/dev/null
  pack
  second=$(cut -d' ' -f1 "$zip.sha256")
  if [[ $first != "$second" ]]; then
    echo "release: FAIL: linked and packed again, the zip differs ($first, then $second)" >&2
    exit 1
  fi
  echo "release: linked and packed again: the same bytes"
fi

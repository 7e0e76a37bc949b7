#!/usr/bin/env bash
# Builds the Debian packages of a build folder (cpack -G DEB) and checks them:
# their files are those of the installation list (plus copyright and
# changelog), dpkg-shlibdeps filled in Depends, lintian reports no error,
# and the programs unpacked with dpkg -x find their libraries and run.
#
# usage: check-deb.sh BUILD_DIR   (configured with -DCMAKE_INSTALL_PREFIX=/usr)
# Prints the packages' paths last. Exit status 77 (skipped) when dpkg-deb,
# dpkg-shlibdeps or lintian is missing, except under CI=true.
set -euo pipefail

[ $# -eq 1 ] || { echo "usage: check-deb.sh BUILD_DIR" >&2; exit 2; }
build="$(cd "$1" && pwd)"
for tool in dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-deb: $tool is not installed (Debian packages dpkg-dev, lintian)"
    [ "${CI:-}" = "true" ] && exit 1
    exit 77
  fi
done
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

out="$build/packages"
rm -rf "$out"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$build/cpack.log" 2>&1 || {
  cat "$build/cpack.log"; echo "check-deb: cpack failed" >&2; exit 1
}
rm -rf "$out/_CPack_Packages"
list="$build/packaging/installed-files.txt"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for deb in "$out"/*.deb; do
  package="$(dpkg-deb -f "$deb" Package)"
  case "$package" in
    twinscope-cli) component=cli ;;
    twinscope) component=gui ;;
    *) fail "$deb: unexpected package $package"; continue ;;
  esac
  echo "== $(basename "$deb")"
  dpkg-deb -f "$deb" Package Version Architecture Depends Recommends Suggests Installed-Size

  # Files (directories aside), against the installation list under /usr.
  expected="$( (awk -v c="$component" '$1 == c { print "/usr/" $2 }' "$list"
               echo "/usr/share/doc/$package/copyright"
               echo "/usr/share/doc/$package/changelog.gz") | sort)"
  contents="$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\.||' | sort)"
  [ "$contents" = "$expected" ] ||
    fail "$package holds other files than listed: $(diff <(echo "$expected") <(echo "$contents") | grep '^[<>]' | tr '\n' ' ')"
  case "$(dpkg-deb -f "$deb" Depends)" in
    *libc6*) ;;
    *) fail "$package: Depends has no libc6, so dpkg-shlibdeps did not run" ;;
  esac

  # lintian: every tag shown, errors fail.
  lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors for $package"

  dpkg-deb -x "$deb" "$work/root"
done
[ -f "$work/root/usr/bin/twinscope-cli" ] || fail "no package holds twinscope-cli"

# Unpacked: every library found, and the command line runs on its example.
for program in "$work"/root/usr/bin/*; do
  if grep -q "not found" <<<"$(ldd "$program")"; then
    fail "$(basename "$program") misses libraries: $(ldd "$program" | grep 'not found' | tr '\n' ' ')"
  fi
done
result="$("$work/root/usr/bin/twinscope-cli" -q --no-settings --format matches \
           "$work/root/usr/share/twinscope/examples/example.c")" || fail "the unpacked twinscope-cli failed"
case "$result" in
  "Matched "*) ;;
  *) fail "the unpacked twinscope-cli printed: $result" ;;
esac
[ "$("$work/root/usr/bin/twinscope-cli" --version)" = "twinscope-cli $(dpkg-deb -f "$out"/twinscope-cli_*.deb Version)" ] ||
  fail "twinscope-cli --version differs from the package's version"

[ "$failures" -eq 0 ] || exit 1
echo "check-deb: ok"
ls -1 "$out"/*.deb

#!/usr/bin/env bash
# Installs the Debian packages that building and testing Twinscope needs.
# Runs apt-get only when something is missing; uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev
  libxxhash-dev nlohmann-json3-dev libtomlplusplus-dev
  python3 python3-jsonschema python3-yaml git
  libxml2-utils
  clang-format
  clang libclang-rt-dev
  xvfb xauth
  chromium
  mandoc zsh fish
  lintian pre-commit
  neovim
)

missing=()
for p in "${packages[@]}"; do
  [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" = "install ok installed" ] || missing+=("$p")
done
# npm fetches the SARIF and CPD report schemas for the tests; a Node.js installed from
# elsewhere brings its own npm, so Debian's is taken only when none is there.
command -v npm >/dev/null || missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null

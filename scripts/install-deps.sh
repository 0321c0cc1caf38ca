#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; only what is missing.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  libsqlite3-dev nlohmann-json3-dev libzip-dev libssl-dev libicu-dev libbrotli-dev
  libspdlog-dev libfmt-dev libglib2.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev
  libcpp-httplib-dev libgtest-dev libgmock-dev
  xvfb xauth chromium
  zip unzip ca-certificates
  sqlite3 librsvg2-bin webp
)
# Node.js may come from another packaging that bundles npm (and conflicts with
# Debian's npm package): ask for Debian's only when the commands are missing.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

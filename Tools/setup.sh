#!/usr/bin/env bash
# Installs the Debian packages the build needs that are not on this machine yet, and the debug-draw
# viewer's npm packages (pinned in its package-lock.json). Safe to run again: it only asks apt for what
# is missing and npm only when the installed packages differ from the lock.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev nlohmann-json3-dev libfmt-dev libstb-dev libzstd-dev libcli11-dev
  ccache mold
  librecast-dev
  clang-19 libclang-rt-19-dev
  chromium
)
# The viewer runs on Node.js. A machine may carry another build of it that brings its own npm (and
# conflicts with Debian's npm package): Debian's are installed only where node or npm is missing.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [[ "$(id -u)" != "0" ]]; then
    sudo_cmd=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  echo "setup: done"
fi

# The viewer's packages, exactly as locked (integrity-checked by npm; no install scripts run).
viewer=Programs/DebugDrawViewer
if ! cmp -s "$viewer/package-lock.json" "$viewer/node_modules/.package-lock.json.installed" 2>/dev/null; then
  echo "setup: installing the debug-draw viewer's npm packages"
  (cd "$viewer" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
  cp "$viewer/package-lock.json" "$viewer/node_modules/.package-lock.json.installed"
fi

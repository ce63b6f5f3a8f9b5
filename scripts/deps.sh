#!/usr/bin/env bash
# Installs, with apt-get, whatever the build and the tests need that this machine lacks.
set -euo pipefail
# qt6-charts-dev (the trend plot) needs libqt6opengl6-dev, which qt6-base-dev only recommends.
packages=(cmake make g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
          socat python3-serial python3-jsonschema fonts-dejavu-core desktop-file-utils
          clang-14 libclang-rt-14-dev
          qt6-translations-l10n dpkg-dev lintian man-db qt6-charts-dev libqt6opengl6-dev
          fp-utils libchm-bin qt6-httpserver-dev ccache clang-format-14)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi

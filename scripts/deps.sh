#!/usr/bin/env bash
# Installs everything the build, the plug-ins and the test suite need on Debian 12.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config git python3
    juce-modules-source juce-modules-source-data
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev libxtst-dev libgl-dev libpng-dev libjpeg-dev zlib1g-dev
    lv2-dev libgtest-dev libgmock-dev googletest libbenchmark-dev libfftw3-dev
    xvfb xauth qemu-user clang libclang-rt-14-dev fonts-dejavu-extra jackd2
    openbox x11-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Builds Zarn, installs the plug-in bundle into ~/.vst3 and plays a short demo
# phrase through the installed module into a WAV file.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$(nproc)" --target Zarn zarn-host

install_dir="$HOME/.vst3"
mkdir -p "$install_dir"
rm -rf "$install_dir/Zarn.vst3"
cp -r build/Zarn.vst3 "$install_dir/"
echo "Installed $install_dir/Zarn.vst3"

mkdir -p out
wav="$root/out/zarn-demo.wav"
build/tools/zarn-host --plugin "$install_dir/Zarn.vst3" --output "$wav"
echo "Demo written to $wav"

#!/usr/bin/env bash
# Installs the Debian 12 packages that the build, the tests and `make run` need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ ccache pkg-config make
  qt6-base-dev qt6-base-dev-tools qt6-pdf-dev qt6-multimedia-dev qt6-svg-dev qt6-networkauth-dev
  qt6-image-formats-plugins libqt6sql6-sqlite libgl-dev
  qcoro-qt6-dev qtkeychain-qt6-dev
  nlohmann-json3-dev libsimdjson-dev libssl-dev libsqlite3-dev libexiv2-dev libzip-dev libexpat1-dev libmpv-dev
  libavcodec-dev libavformat-dev libavutil-dev libswresample-dev
  libpocketsphinx-dev pocketsphinx-en-us libwebrtc-audio-processing-dev
  libcpp-httplib-dev libcurl4-openssl-dev libpoppler-cpp-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev lld
  libxcb1-dev
  xvfb xauth x11-apps x11-utils imagemagick xcompmgr xdotool ffmpeg fonts-material-design-icons-iconfont fonts-inter python3 openssl
  gnome-keyring dbus
)

# One query for all of them (a query per package cost seconds on a busy machine).
declare -A installed=()
while read -r name want ok state; do
  [ "$want $ok $state" = "install ok installed" ] && installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
# The downloaded packages are not needed once installed (about 1.5 GB), and the build needs the room.
$SUDO apt-get clean

# Sourced by the set-up scripts: installs the Debian packages given as
# arguments that are not installed yet (apt-get update only when needed).
ensure_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "missing packages (need root): ${missing[*]}" >&2; return 1; }
    sudo=sudo
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What configuring and building the whole project needs.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
                libsndfile1-dev libsmf-dev libcli11-dev libx11-dev libxrandr-dev libxtst-dev libcairo2-dev
                libexpat1-dev libpng-dev fonts-liberation2)
# What the editor tests need beyond the build: a virtual X server, the editor's font and the
# family fontconfig falls back to without it (the text tests measure with both).
X11_TEST_PACKAGES=(xvfb xauth fonts-liberation2 fonts-dejavu-core)

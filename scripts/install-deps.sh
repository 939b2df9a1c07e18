# Sourced by the build scripts: installs the Debian packages Ordovis needs when they are
# missing. `source scripts/install-deps.sh run` installs what building and running the programs
# needs; `source scripts/install-deps.sh test` (or no argument) adds what the tests, benchmarks,
# fuzzers and screenshots use. Needs root (or sudo) on a fresh Debian 12 machine; does nothing
# when all are there.
ordovis_packages=(cmake g++ make pkg-config libfox-1.6-dev libzip-dev)
if [ "${1:-test}" != run ]; then
  ordovis_packages+=(libgtest-dev libbenchmark-dev zip unzip xvfb xdotool xclip imagemagick
    clang libclang-rt-14-dev desktop-file-utils appstream dpkg-dev man-db x11-utils openbox
    locales lintian)
fi
ordovis_missing=()
for p in "${ordovis_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || ordovis_missing+=("$p")
done
if [ ${#ordovis_missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${ordovis_missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then ordovis_sudo=(); else ordovis_sudo=(sudo); fi
  "${ordovis_sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${ordovis_sudo[@]}" apt-get install -y -qq "${ordovis_missing[@]}"
fi

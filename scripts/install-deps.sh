# Sourced by the build scripts: installs the Debian packages Ordovis needs when they are
# missing. Needs root (or sudo) on a fresh Debian 12 machine; does nothing when all are there.
ordovis_packages=(cmake g++ make pkg-config libgtest-dev libbenchmark-dev libfox-1.6-dev
  libzip-dev zip unzip xvfb xdotool xclip x11-utils openbox imagemagick clang libclang-rt-14-dev)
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

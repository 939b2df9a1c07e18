#!/usr/bin/env bash
# Holds the package and its metainfo to the checkers Debian and the software centres use:
#   package_lint_test.sh lintian CPACK BUILD_DIR
#   package_lint_test.sh appstream CMAKE SOURCE_DIR BUILD_DIR
#
# lintian: the Debian package of the build, made with cpack, has no error and no warning; what is
# overridden on purpose is in packaging/debian/lintian-overrides, each with its reason.
# appstream: the build's metainfo validates pedantically; made with a screenshot URL it names that
# screenshot, and without one (the default) it names none rather than a placeholder.
# Exits 77 (a skip for CTest) when the checker is not installed.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

checker=$1
shift
command -v "${checker/appstream/appstreamcli}" >/dev/null || {
  echo "skipped: $checker is not installed"
  exit 77
}
work=$(mktemp -d /tmp/ordovis-lint-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

case $checker in
  lintian)
    cpack=$1 build=$2
    "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
      fail "cpack: $(cat "$work/cpack.log")"
    debs=("$work/"ordovis_*.deb)
    [ -f "${debs[0]}" ] || fail "cpack made no package: $(ls "$work")"
    # Info tags are shown, not failed on (one: the compiler's .comment section).
    lintian --fail-on error,warning --display-info --pedantic "${debs[0]}" ||
      fail "lintian found errors or warnings in ${debs[0]##*/}"
    ;;
  appstream)
    cmake=$1 source=$2 build=$3
    metainfo=$build/packaging/de.morvane.ordovis.metainfo.xml
    appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli validate $metainfo"
    make() {  # output, [URL]
      "$cmake" -DTEMPLATE="$source/packaging/de.morvane.ordovis.metainfo.xml.in" \
        -DSCREENSHOTS="$source/packaging/metainfo-screenshots.xml.in" -DSCREENSHOT_URL="${2:-}" \
        -DOUTPUT="$1" -P "$source/packaging/make-metainfo.cmake"
    }
    url=https://example.org/ordovis/main-window.png
    make "$work/with.metainfo.xml" "$url"
    make "$work/without.metainfo.xml"
    appstreamcli validate --pedantic --no-net "$work/with.metainfo.xml" ||
      fail "the metainfo with a screenshot does not validate"
    appstreamcli validate --pedantic --no-net "$work/without.metainfo.xml" ||
      fail "the metainfo without a screenshot does not validate"
    grep -qF "<image>$url</image>" "$work/with.metainfo.xml" || fail "the screenshot URL is not named"
    ! grep -q '<screenshot\|@' "$work/without.metainfo.xml" ||
      fail "the metainfo without a URL names a screenshot or keeps a placeholder"
    ;;
  *) fail "unknown checker $checker" ;;
esac
echo "$checker: clean"

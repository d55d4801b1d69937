#!/bin/sh
# Run by the packaging.lintian test:
#   check_package.sh CPACK BUILD_DIR SOURCE_DIR SCRATCH_DIR MAINTAINER_SET
# Builds the Debian package from the built tree into SCRATCH_DIR and fails on
# any error (E:) or warning (W:) from lintian; informational tags are shown
# but pass. The maintainer is the one cpack takes (CHISQUARE_MAINTAINER,
# else DEBFULLNAME and DEBEMAIL); when neither is set, the git identity of
# whoever runs the tests stands in. MAINTAINER_SET is "yes" when the build
# was configured with CHISQUARE_MAINTAINER. Exit status 77 (skipped) without lintian
# or without any of these.
set -u
cpack=$1 build=$2 source=$3 scratch=$4 maintainer_set=$5

if ! command -v lintian >/dev/null 2>&1; then
    echo "skipped: lintian is not installed"
    exit 77
fi

if [ "$maintainer_set" != yes ] && [ -z "${DEBEMAIL:-}" ]; then
    email=$(git -C "$source" config user.email 2>/dev/null)
    name=${DEBFULLNAME:-$(git -C "$source" config user.name 2>/dev/null)}
    if [ -z "$email" ] || [ -z "$name" ]; then
        echo "skipped: no maintainer for the package; set DEBFULLNAME and DEBEMAIL," \
            "or a git user.name and user.email"
        exit 77
    fi
    DEBFULLNAME=$name DEBEMAIL=$email
    export DEBFULLNAME DEBEMAIL
fi

rm -rf "$scratch"
mkdir -p "$scratch"
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    echo "cpack failed"
    exit 1
fi
set -- "$scratch"/chisquare_*.deb
if [ ! -f "$1" ]; then
    cat "$scratch/cpack.log"
    echo "cpack made no package"
    exit 1
fi

# --fail-on none: a non-zero status then means lintian itself failed.
if ! lintian --fail-on none --display-info "$1" >"$scratch/lintian.log" 2>&1; then
    cat "$scratch/lintian.log"
    echo "lintian failed to run"
    exit 1
fi
cat "$scratch/lintian.log"
if grep -q '^[EW]: ' "$scratch/lintian.log"; then
    echo "lintian reports errors or warnings for $1"
    exit 1
fi
echo "lintian accepts $1"
rm -rf "$scratch"

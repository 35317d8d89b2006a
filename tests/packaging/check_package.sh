#!/usr/bin/env bash
# Makes the Debian package from a built tree, into a folder of its own, and checks it as a
# distribution would: lintian without an error or a warning, the desktop entry and the
# AppStream metadata without a remark, the pattern file type known to the MIME database, one
# version throughout, and the shell completion where bash-completion finds it.
#   check_package.sh BUILD_DIR
set -u
build=$(realpath "$1")

missing=()
for tool in cpack dpkg-deb dpkg-parsechangelog lintian desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
bash_completion=/usr/share/bash-completion/bash_completion
[ -r "$bash_completion" ] || missing+=(bash-completion)
if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIP: not installed: ${missing[*]} (scripts/install-deps.sh installs them)"
    exit 77
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/mirelo-package-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0
fail()
{
    echo "FAIL: $*"
    failed=$((failed + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    echo "FAIL: cpack could not make the package"
    exit 1
fi
debs=("$tmp"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: cpack made ${#debs[@]} packages, not one: ${debs[*]}"
    exit 1
fi
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Every tag is printed; errors and warnings fail.
lintian --display-info --fail-on error,warning "$deb" 2>&1 |
    grep -v '^running with root privileges is not recommended!$' | tee "$tmp/lintian.log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
    fail "lintian reports errors or warnings (status $status)"
fi

root=$tmp/root
dpkg-deb -x "$deb" "$root"

desktop=("$root"/usr/share/applications/*.desktop)
[ -f "${desktop[0]}" ] || fail "no desktop entry in the package"
for file in "${desktop[@]}"; do
    [ -f "$file" ] || continue
    if ! out=$(desktop-file-validate "$file" 2>&1) || [ -n "$out" ]; then
        echo "$out"
        fail "desktop-file-validate: ${file#"$root"}"
    fi
done

# The pattern file type: the database the system's trigger builds from it maps *.eep to it, the
# desktop entry opens it with the file's name, and the metadata says so.
mime=$root/usr/share/mime/packages/org.mirelo.mirelo.xml
if [ ! -f "$mime" ]; then
    fail "no shared-mime-info entry in the package"
elif command -v update-mime-database >/dev/null 2>&1; then
    mkdir -p "$tmp/mime/packages"
    cp "$mime" "$tmp/mime/packages/"
    # A data folder for the run, or the tool remarks that it searches no such folder.
    if ! out=$(XDG_DATA_HOME=$tmp XDG_DATA_DIRS=$tmp update-mime-database "$tmp/mime" 2>&1) ||
        [ -n "$out" ]; then
        echo "$out"
        fail "update-mime-database has remarks on the pattern file type"
    fi
    grep -qx '50:application/x-mirelo-pattern:\*.eep' "$tmp/mime/globs2" ||
        fail "the MIME database does not map *.eep to application/x-mirelo-pattern"
fi
for file in "${desktop[@]}"; do
    [ -f "$file" ] || continue
    grep -qx 'Exec=mirelo %f' "$file" || fail "the desktop entry does not pass the file (%f)"
    grep -qx 'MimeType=application/x-mirelo-pattern;' "$file" ||
        fail "the desktop entry does not name the pattern file type"
done

metainfo=("$root"/usr/share/metainfo/*.metainfo.xml)
[ -f "${metainfo[0]}" ] || fail "no AppStream metadata in the package"
# The network is not the test's: the screenshots' addresses are checked for form only.
for check in "validate --pedantic --no-net ${metainfo[0]}" "validate-tree --pedantic --no-net $root"; do
    # shellcheck disable=SC2086
    if ! out=$(appstreamcli $check 2>&1) || grep -Eq '^ *[EWIP]: ' <<<"$out"; then
        echo "$out"
        fail "appstreamcli ${check%% *} has remarks"
    fi
done
for needed in '<screenshot type="default">' '<content_rating type="oars-1.1"' '<release version='; do
    grep -qF "$needed" "${metainfo[0]}" || fail "the metadata has no $needed"
done

# One version: the package's, the changelog's newest entry and the metadata's newest release.
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/mirelo/changelog.gz" >"$tmp/changelog"
changelog=$(dpkg-parsechangelog -l "$tmp/changelog" -S Version 2>&1)
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "${metainfo[0]}" | head -n 1)
[ "$changelog" = "$version" ] ||
    fail "the changelog's newest entry is $changelog, the package is $version"
[ "$release" = "$version" ] ||
    fail "the metadata's newest release is $release, the package is $version"

# The completion, from the package's tree only: bash-completion looks there by the command's
# name when the command is first completed.
if ! spec=$(BASH_COMPLETION_USER_DIR=$tmp/none XDG_DATA_DIRS=$root/usr/share bash -c '
        . "$1" && __load_completion mirelo-cli && complete -p mirelo-cli' _ "$bash_completion" 2>&1) ||
    [[ $spec != *" mirelo-cli" ]]; then
    echo "$spec"
    fail "bash-completion does not find mirelo-cli's completion in the package"
fi

if [ "$failed" -eq 0 ]; then
    echo "the package passes lintian, desktop-file-validate and appstreamcli"
fi
[ "$failed" -eq 0 ]

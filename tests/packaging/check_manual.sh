#!/usr/bin/env bash
# A manual page renders without a warning, as man shows it; given the program, the page and the
# program's --help name the same options.
#   check_manual.sh PAGE [PROGRAM]
set -u
page=$1
program=${2:-}
if ! command -v groff >/dev/null 2>&1; then
    echo "SKIP: groff is not installed"
    exit 77
fi
if ! out=$(groff -man -Tutf8 -ww -z "$page" 2>&1) || [ -n "$out" ]; then
    echo "$out"
    echo "FAIL: $page does not render cleanly"
    exit 1
fi
[ -z "$program" ] && exit 0

options()
{
    grep -oE -- '--[a-z][a-z-]*[a-z]' | sort -u
}
in_help=$("$program" --help | options)
in_page=$(sed 's/\\-/-/g' "$page" | options)
if [ "$in_help" != "$in_page" ]; then
    echo "FAIL: $page and $program --help name different options"
    diff <(echo "$in_help") <(echo "$in_page") | sed -n 's/^< /  only in --help: /p; s/^> /  only in the page: /p'
    exit 1
fi
echo "$page: renders cleanly and names the $(wc -l <<<"$in_help") options of --help"

#!/usr/bin/env bash
# Bash completion of mirelo-cli, driven as readline drives it: bash-completion loads the file
# from a completions folder the way it loads an installed one, and the completion function is
# called with the words of a command line. Then the completion is held against mirelo-cli's own
# help: every command, every option of its synopsis and its number of files.
#   test_completion.sh COMPLETION_FILE MIRELO_CLI
set -u
completion=$1
cli=$(realpath "$2")
bash_completion=/usr/share/bash-completion/bash_completion
if [ ! -r "$bash_completion" ]; then
    echo "SKIP: bash-completion is not installed ($bash_completion)"
    exit 77
fi

tmp=$(mktemp -d "${TMPDIR:-/tmp}/mirelo-completion-XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/share/bash-completion/completions" "$tmp/user" "$tmp/work/sub" \
    "$tmp/dev/serial/by-id"
ln -s "$(realpath "$completion")" "$tmp/share/bash-completion/completions/mirelo-cli"
touch "$tmp/work/a.eep" "$tmp/work/b.BIN" "$tmp/work/c.csv" "$tmp/work/notes.txt"
# Serial adapters, an on-board UART that is always there, and something that is no serial line.
touch "$tmp/dev/ttyUSB0" "$tmp/dev/ttyACM1" "$tmp/dev/ttyS0" "$tmp/dev/null" \
    "$tmp/dev/serial/by-id/usb-kit-if00-port0"
dev=$tmp/dev

# Only the test's own completions folders: none of the user's, none of the machine's.
export BASH_COMPLETION_USER_DIR=$tmp/user XDG_DATA_DIRS=$tmp/share
# shellcheck disable=SC1090
. "$bash_completion"
if ! __load_completion mirelo-cli; then
    echo "FAIL: bash-completion does not load the completion from $completion"
    exit 1
fi
spec=$(complete -p mirelo-cli 2>/dev/null)
function=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<<"$spec")
if [ -z "$function" ]; then
    echo "FAIL: loading it registers no completion function for mirelo-cli: '$spec'"
    exit 1
fi
# The machine's serial devices are not the test's: the same places, under the test's folder.
_mirelo_cli_device_patterns=("${_mirelo_cli_device_patterns[@]/#\/dev/$dev}")
cd "$tmp/work" || exit 1

# The completions for LINE (the cursor at its end), one a line, sorted. Readline splits the
# words at blanks and makes "=" and ":" words of their own.
complete_line()
{
    local line=$1 word
    COMP_WORDS=()
    for word in $line; do
        while [[ $word =~ ^([^=:]*)([=:])(.*)$ ]]; do
            [ -n "${BASH_REMATCH[1]}" ] && COMP_WORDS+=("${BASH_REMATCH[1]}")
            COMP_WORDS+=("${BASH_REMATCH[2]}")
            word=${BASH_REMATCH[3]}
        done
        [ -n "$word" ] && COMP_WORDS+=("$word")
    done
    [[ $line == *' ' || ${line: -1} == [=:] ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    "$function" mirelo-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort
}

passed=0
failed=0
check()
{
    local name=$1 line=$2 expected=$3 got want
    got=$(complete_line "$line")
    want=$(tr ' ' '\n' <<<"$expected" | sed '/^$/d' | sort)
    if [ "$got" = "$want" ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $name"
        echo "  line:     '$line'"
        echo "  expected: $(echo $want)"
        echo "  got:      $(echo $got)"
    fi
}

commands="ports info read write verify restore show convert"
files="a.eep b.BIN c.csv sub"
ports="COM1 COM2 COM3 COM4 all $dev/ttyUSB0 $dev/ttyACM1 $dev/serial/by-id/usb-kit-if00-port0"

# name | line | what it completes to
while IFS='|' read -r name line expected; do
    [ -z "$name" ] && continue
    check "$name" "${line//@DEV@/$dev}" "${expected//@DEV@/$dev}"
done <<EOF
the commands, and help and version before any|mirelo-cli |$commands help --help --version
a command from its first letters|mirelo-cli ve|verify
help: the commands|mirelo-cli help |$commands
help: one command only|mirelo-cli help read |
an unknown command: nothing|mirelo-cli frobnicate |
write: pattern files by extension, and folders|mirelo-cli write |$files
write: its options once it has its file|mirelo-cli write a.eep |--port --no-verify --lenient --watch --quiet --json --help
write: its options after a dash, file or not|mirelo-cli write --|--port --no-verify --lenient --watch --quiet --json --help
an option given is not offered again; --port is|mirelo-cli write --quiet --port COM1 --|--port --no-verify --lenient --watch --json --help
short forms count as given|mirelo-cli read -q -o k.csv --|--port --json --help
--output=FILE counts as given|mirelo-cli read --output=k.csv --|--port --quiet --json --help
verify: a file, then its options|mirelo-cli verify --port COM2 x.eep |--port --lenient --quiet --json --help
show: pattern files|mirelo-cli show |$files
convert: two files|mirelo-cli convert a.eep |$files
convert: options once it has both|mirelo-cli convert a.eep c.csv |--lenient --quiet --json --help
ports: no port, no file|mirelo-cli ports |--probe --json --help
ports: --probe once|mirelo-cli ports --probe |--json --help
info: options, no file|mirelo-cli info |--port --quiet --json --help
restore: options, no file|mirelo-cli restore |--port --quiet --json --help
--port: COM1 to COM4 and the serial adapters present|mirelo-cli write --port |$ports
-p: the same|mirelo-cli info -p |$ports
--port=: the same|mirelo-cli info --port=|$ports
a COM name in any case|mirelo-cli info --port co|COM1 COM2 COM3 COM4
a device path: the adapters under it|mirelo-cli info --port @DEV@/tty|@DEV@/ttyUSB0 @DEV@/ttyACM1
a path no adapter is under: any file|mirelo-cli info --port @DEV@/nu|@DEV@/null
--port again after a port|mirelo-cli info --port COM1 --port COM|COM1 COM2 COM3 COM4
--port all: every kit found, in any case|mirelo-cli write --port AL|all
read -o: pattern files|mirelo-cli read --port COM1 -o |$files
read --output=: pattern files|mirelo-cli read --output=|$files
pattern files from part of a name|mirelo-cli show c|c.csv
show: --lenient once|mirelo-cli show --lenient --|--json --help
EOF

# Against mirelo-cli's own help: the commands it lists, each command's options (short forms
# named by their long ones) and the number of files after them.
listed=$("$cli" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\).*/\1/p' | tr '\n' ' ')
check "the commands mirelo-cli --help lists" "mirelo-cli " "$listed help --help --version"
declare -A long_of takes_value
while read -r short long value; do
    long_of[$short]=$long
    [ -n "$value" ] && takes_value[$long]=1
done < <("$cli" --help | sed -n 's/^  \(-[a-z]\), \(--[a-z-]*\)\( [A-Z]*\)\?.*/\1 \2\3/p')
for command in $listed; do
    synopsis=$("$cli" help "$command" | sed -n 's/^Usage: mirelo-cli //p')
    options=() count=0 previous=none
    for word in $synopsis; do
        word=${word//[\[\]]/}
        word=${word%...}
        [ -n "${long_of[$word]:-}" ] && word=${long_of[$word]}
        if [[ $word == --* ]]; then
            options+=("$word")
        elif [[ $word =~ ^(FILE|IN|OUT)$ && -z ${takes_value[$previous]:-} ]]; then
            count=$((count + 1))
        fi
        previous=$word
    done
    offered=$(complete_line "mirelo-cli $command --")
    for option in "${options[@]}"; do
        if ! grep -qx -- "$option" <<<"$offered"; then
            failed=$((failed + 1))
            echo "FAIL: $command: its synopsis has $option, its completion does not: $synopsis"
        fi
    done
    given=""
    for ((i = 1; i < count; i++)); do given+="a.eep "; done
    if ((count > 0)); then
        check "$command: a file in place $count of $count" "mirelo-cli $command $given" "$files"
        given+="a.eep "
    fi
    after=$(complete_line "mirelo-cli $command $given")
    if grep -qx 'a.eep' <<<"$after"; then
        failed=$((failed + 1))
        echo "FAIL: $command: takes $count files, but files are offered after $count"
    fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

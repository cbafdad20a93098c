#!/usr/bin/env bash
# Windows hold no SQL of the books: every statement on a jxc_ table is a core
# routine. This check reads the sources of the given folders and fails on any
# call that runs a statement (execSql, openQuerySelect, getSqlValue,
# Db::exists, Db::Statement, DataGrid::open) or any `.sql =` whose statement
# names a jxc_ table. A statement is followed from the call to its end (its
# parentheses closed, or the ';'), so one written over several lines is read
# whole. Comment lines are not statements.
#
# Usage: book_sql_in_windows.sh <source root> <folder>...
# Prints each offending statement with its file and line; exit 1 when any.
set -u
export LC_ALL=C

root=${1:?usage: $0 <source root> <folder>...}
shift
if [ $# -eq 0 ]; then
    echo "$0: no folders given" >&2
    exit 2
fi

call='(execSql|openQuerySelect|getSqlValue|Db::exists|Db::Statement|DataGrid::open|\.sql *=)'
comment='^[[:space:]]*(//|\*|/\*)'
longest=12   # lines one statement may span

cd "$root" || exit 2
for folder in "$@"; do
    if [ ! -d "$folder" ]; then
        echo "$0: no folder $root/$folder" >&2
        exit 2
    fi
done

found=0
while IFS= read -r file; do
    mapfile -t lines < "$file"
    count=${#lines[@]}
    for ((i = 0; i < count; i++)); do
        line=${lines[i]}
        [[ $line =~ $call ]] || continue
        matched=${BASH_REMATCH[1]}
        [[ $line =~ $comment ]] && continue
        # From the call on: the rest of its line, then the next lines until
        # its parentheses close or a ';' ends it.
        rest=${line#*"$matched"}
        text=$rest
        opened=${rest//[^(]/}
        closed=${rest//[^)]/}
        depth=$((${#opened} - ${#closed}))
        last=$i
        while ((last + 1 < count && last - i < longest)); do
            if [[ $text == *";"* ]] || { ((${#opened} > 0)) && ((depth <= 0)); }; then
                break
            fi
            last=$((last + 1))
            next=${lines[last]}
            text+=$'\n'$next
            more=${next//[^(]/}
            less=${next//[^)]/}
            opened+=$more
            depth=$((depth + ${#more} - ${#less}))
        done
        if [[ $text == *jxc_* ]]; then
            found=$((found + 1))
            for ((k = i; k <= last; k++)); do
                echo "$file:$((k + 1)): ${lines[k]}"
            done
            echo
        fi
    done
done < <(grep -rlE --include='*.cpp' --include='*.h' "$call" "$@")

if ((found > 0)); then
    echo "found $found statement(s) on jxc_ tables in $*: move each into a core routine"
    exit 1
fi
echo "no statement on a jxc_ table in $*"

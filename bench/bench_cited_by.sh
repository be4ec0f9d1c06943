#!/bin/sh
# bench_cited_by.sh PELK-TOOL DIR NUMBER [RUNS]: pelk-tool cited-by beside
# pelk-tool search for the same number (its code and serial as the words),
# each as a whole process, RUNS times in turn after one warm-up. Prints the
# median wall time of each and their ratio. Make DIR with
#   pelk-tool generate-catalogue DIR/data/data.dat [--books N --pages M]
# and a pelk.conf beside data/ (copy the build's).
set -eu
tool=$1 dir=$2 number=$3 runs=${4:-5}
words=$(printf '%s' "$number" | sed 's/-[0-9]*$//; s|/T||')
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
time_of() { /usr/bin/time -f %e "$@" >/dev/null 2>>"$timefile"; }
timefile=$(mktemp)
"$tool" cited-by "$dir" "$number" >/dev/null
"$tool" search "$dir" --all "$words" >/dev/null
a=$(mktemp) b=$(mktemp)
i=0
while [ $i -lt "$runs" ]; do
    : >"$timefile"; time_of "$tool" cited-by "$dir" "$number"; tail -1 "$timefile" >>"$a"
    : >"$timefile"; time_of "$tool" search "$dir" --all "$words"; tail -1 "$timefile" >>"$b"
    i=$((i + 1))
done
ma=$(median <"$a") mb=$(median <"$b")
echo "cited-by $ma s, search $mb s, ratio $(echo "$ma $mb" | awk '{printf "%.2f", $1 / $2}')"
rm -f "$a" "$b" "$timefile"

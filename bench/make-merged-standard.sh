#!/bin/sh
# make-merged-standard.sh [PDF [TIMES [OUT]]]
#
# A long standard for bench_pdf_viewer: PDF (the 300-page standard the
# benchmark typesets, /tmp/pelk-bench-standard.pdf, by default) merged
# TIMES (10) times into OUT (/tmp/pelk-bench-merged.pdf): 3,000 pages of
# about 300 MB. Needs mutool (Debian package mupdf-tools, in scripts/deps.sh).
set -eu
pdf=${1:-/tmp/pelk-bench-standard.pdf}
times=${2:-10}
out=${3:-/tmp/pelk-bench-merged.pdf}
if [ ! -f "$pdf" ]; then
    echo "no $pdf: run bench_pdf_viewer once without a PDF to typeset it" >&2
    exit 1
fi
set --
i=0
while [ "$i" -lt "$times" ]; do
    set -- "$@" "$pdf"
    i=$((i + 1))
done
mutool merge -o "$out" "$@"
ls -l "$out"
mutool info "$out" | grep -i '^Pages' || true

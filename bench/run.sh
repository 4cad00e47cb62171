#!/usr/bin/env bash
# Runs every benchmark of the release build; each prints its own ratios last.
set -u
dir=${BENCHBUILD:-build/bench-release}
status=0
for b in "$dir"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" || status=1
done
exit $status

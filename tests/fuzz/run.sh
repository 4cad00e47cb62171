#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time on a copy of its seed corpus.
set -u
dir=${FUZZBUILD:-build/fuzz}
secs=${FUZZ_SECONDS:-30}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for f in "$dir"/tests/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  work="$dir/corpus-$name"
  mkdir -p "$work"
  cp -n "$here/corpus/$name"/* "$work"/ 2>/dev/null || true
  echo "== $name ($secs s)"
  "$f" -max_total_time="$secs" -rss_limit_mb=2048 -artifact_prefix="$dir/" "$work" 2>&1 | tail -n 3
  [ "${PIPESTATUS[0]}" -eq 0 ] || { echo "$name found a problem: see $dir/crash-* or $dir/timeout-*"; status=1; }
done
exit $status

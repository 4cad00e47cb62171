#!/usr/bin/env bash
# Runs each libFuzzer target on a working copy of its seed corpus and prints
# one line per target: executions, coverage of the corpus afterwards, and
# findings (files in $FUZZBUILD/findings/TARGET).
#   FUZZ_SECONDS  time cap per target (default 30)
#   FUZZ_JOBS     worker processes per target (default 4)
#   FUZZ_RUNS     executions per target, shared by the workers (default 0: no cap)
#   FUZZ_TARGETS  names to run, in that order (default every built target)
#   FUZZ_REPORT   file that receives the table as well (default none)
#   FUZZ_RELOAD   seconds between a worker's reads of the shared corpus (default 30)
# A target's flags come from tests/fuzz/TARGET.options (one or more lines of
# libFuzzer flags) and its dictionary from tests/fuzz/TARGET.dict.
set -u
dir=$(mkdir -p "${FUZZBUILD:-build/fuzz}" && cd "${FUZZBUILD:-build/fuzz}" && pwd)
secs=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-4}
runs=${FUZZ_RUNS:-0}
report=${FUZZ_REPORT:-}
reload=${FUZZ_RELOAD:-30}
here=$(cd "$(dirname "$0")" && pwd)

targets=${FUZZ_TARGETS:-}
if [ -z "$targets" ]; then
  for f in "$dir"/tests/fuzz_*; do [ -x "$f" ] && targets="$targets $(basename "$f")"; done
fi

table=$(mktemp)
trap 'rm -f "$table"' EXIT
printf '%-18s %12s %9s %7s %7s %8s  %s\n' target executions exec/s cov ft seconds findings >"$table"
status=0
for name in $targets; do
  f="$dir/tests/$name"
  [ -x "$f" ] || { echo "$name: not built"; status=1; continue; }
  work="$dir/run/$name"
  found="$dir/findings/$name"
  rm -rf "$work/logs"
  mkdir -p "$work/corpus" "$work/logs" "$found"
  cp -n "$here/corpus/$name"/* "$work/corpus"/ 2>/dev/null || true
  opts=()
  [ -f "$here/$name.options" ] && read -r -a opts < <(grep -v '^#' "$here/$name.options" | tr '\n' ' ')
  [ -f "$here/$name.dict" ] && opts+=("-dict=$here/$name.dict")
  limit=()
  [ "$runs" -gt 0 ] && limit=("-runs=$(( (runs + jobs - 1) / jobs ))")
  # Findings: crashes, leaks, time-outs and memory blow-ups (a slow unit is
  # the same input as its time-out).
  count() { ls "$found" | grep -cE '^(crash|leak|timeout|oom)-'; }
  before=$(count)
  echo "== $name: $jobs workers, at most $secs s${limit:+, ${limit[0]#-runs=} executions each}"
  start=$(date +%s)
  # Each worker writes fuzz-N.log in the current directory; the debug log
  # goes to the targets' sink in memory, never to a file. The player's own
  # error lines on stderr (a fatal error says itself there, on nearly every
  # input of some targets) and on stdout (the line a fatal error's Escape
  # prints as the program ends) go nowhere: -close_fd_mask=3 gives libFuzzer
  # and the sanitizers' reports a copy of stderr and closes the player's.
  # Workers share one corpus directory and read it again for each other's
  # finds every $reload seconds: libFuzzer's default of one second lists and
  # stats every file each time, which on a corpus grown to tens of thousands
  # of inputs took a fifth of a worker's time.
  (cd "$work/logs" && "$f" "${opts[@]}" "${limit[@]}" -max_total_time="$secs" -jobs="$jobs" -workers="$jobs" \
      -reload="$reload" -close_fd_mask=3 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 -artifact_prefix="$found/" "$work/corpus" \
      >parent.log 2>&1)
  took=$(( $(date +%s) - start ))
  execs=0
  for log in "$work/logs"/fuzz-*.log; do
    [ -f "$log" ] || continue
    n=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*$')
    [ -n "$n" ] || n=$(grep -o '^#[0-9]*' "$log" | tail -n 1 | tr -d '#')
    execs=$(( execs + ${n:-0} ))
  done
  # Coverage of the whole corpus the workers built: its last line on loading.
  last=$( (cd "$work/logs" && "$f" "${opts[@]}" -runs=0 "$work/corpus" 2>&1) | grep -E '^#[0-9]+.*cov:' | tail -n 1)
  cov=$(echo "$last" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*')
  ft=$(echo "$last" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*')
  after=$(count)
  new=$(( after - before ))
  what=$new
  if [ "$new" -gt 0 ]; then
    status=1
    what="$new: $(ls -t "$found" | grep -E '^(crash|leak|timeout|oom)-' | head -n "$new" | tr '\n' ' ')"
  fi
  rate=$(( took > 0 ? execs / took : execs ))
  printf '%-18s %12s %9s %7s %7s %8s  %s\n' "$name" "$execs" "$rate" "${cov:-?}" "${ft:-?}" "$took" "$what" >>"$table"
done
echo
cat "$table"
if [ -n "$report" ]; then
  mkdir -p "$(dirname "$report")"
  { echo "# $(date -u '+%Y-%m-%d %H:%M UTC'): FUZZ_JOBS=$jobs FUZZ_SECONDS=$secs FUZZ_RUNS=$runs"; cat "$table"; } >"$report"
  echo "table written to $report"
fi
exit $status

#!/usr/bin/env bash
# The check of a map against the conversion that made it, side by side in one run: wall
# time (medians of alternating runs), instructions (callgrind, the figure that does not
# depend on the machine or its load) and peak resident memory (/usr/bin/time -v) of
#   - the conversion of the bundled sample, and cavmap-check of its map;
#   - the same for TABLE, when given (e.g. the largest real table you have);
#   - a Python check, when PYTHON_CHECK names one, for comparison.
#
#   bench/check_speed.sh [path/to/cavmap [path/to/cavmap-check]]
#   RUNS=21 PYTHON_RUNS=5 SIDE=-1 by default.
#   FREQUENCY=3023.7   the frequency (MHz) the sample's map is checked at (empty: none)
#   TABLE=path         another field table, converted with SIDE and checked at
#                      TABLE_FREQUENCY (MHz; empty by default: a T7 file's own)
#   PYTHON_CHECK=path  a Python check of a map (a program taking MAP.bfm [--frequency MHZ])
#                      to run beside them
#   BASELINE_CHECK=path another cavmap-check (e.g. one built from an earlier commit), timed
#                      in the same alternating runs, for a before-and-after in one run
#   PARTICLE_RUNS=3    runs of each check with a particle (the sample's map, and TABLE's):
#                      each must end within a few seconds, however slow the particle or high
#                      the frequency, as the tracking's step budget bounds it
#
# Wall time is the median of the runs; CPU time (user + system, from the shell's `times`)
# the median too.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cavmap=$(realpath "${1:-$root/build/cavmap}")
check=$(realpath "${2:-$(dirname "$cavmap")/cavmap-check}")
runs=${RUNS:-21}
python_runs=${PYTHON_RUNS:-5}
side=${SIDE:--1}
frequency=${FREQUENCY-3023.7}
table=${TABLE:+$(realpath "$TABLE")}
table_frequency=${TABLE_FREQUENCY:-}
baseline=${BASELINE_CHECK:+$(realpath "$BASELINE_CHECK")}
for program in "$cavmap" "$check"; do
  [[ -x "$program" ]] || { echo "no program $program (build it first)" >&2; exit 64; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The Python check, when one is given.
python_check=()
python_origin=""
if [[ -n "${PYTHON_CHECK:-}" ]]; then
  python_check=("$(realpath "$PYTHON_CHECK")")
  python_origin="PYTHON_CHECK"
fi

now() { echo "${EPOCHREALTIME/./}"; }
# cpu_now VAR: sets VAR to the CPU time (user + system, microseconds) of the children that
# have ended so far (`times` in this shell, not in a subshell, which has no children).
cpu_now() {
  local line total=0 part
  times >"$work/times"
  { read -r line; read -r line; } <"$work/times"
  for part in $line; do  # e.g. 0m0.123s
    [[ "$part" =~ ^([0-9]+)m([0-9]+)\.([0-9]{3})s$ ]] || continue
    total=$((total + (BASH_REMATCH[1] * 60 + 10#${BASH_REMATCH[2]}) * 1000000 + 10#${BASH_REMATCH[3]} * 1000))
  done
  printf -v "$1" '%d' "$total"
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
milliseconds() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }
peak_kb() {  # peak_kb COMMAND...: the peak resident memory of one run, in KB
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident set size/ {print $2}'
}
instructions() {  # instructions COMMAND...: callgrind's instruction count of one run
  if ! command -v valgrind >/dev/null 2>&1; then
    echo "-"
    return
  fi
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null 2>callgrind.log || true
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' callgrind.log
}

# bench_table TABLE FREQUENCY: converts the table in a folder of its own, then times the
# conversion and the check of its map alternately, and the Python check where there is one.
bench_table() {
  local source=$1 at=$2
  local name
  name=$(basename "$source")
  local dir=$work/$name.d
  mkdir -p "$dir"
  cp "$source" "$dir/$name"
  cd "$dir"
  local convert=("$cavmap" "$name" --side "$side")
  local checking=("$check" "$name.bfm" ${at:+--frequency "$at"})
  "${convert[@]}" >/dev/null || { echo "the conversion of $name failed" >&2; return 1; }
  local status=0
  "${checking[@]}" >check.out 2>&1 || status=$?
  if ((status != 0 && status != 3)); then
    echo "the check of $name.bfm ended with status $status: $(tail -1 check.out)" >&2
    return 1
  fi

  local baseline_checking=()
  [[ -z "$baseline" ]] || baseline_checking=("$baseline" "$name.bfm" ${at:+--frequency "$at"})
  local convert_times=() check_times=() baseline_times=() python_times=() t0 t1 t2 i
  local convert_cpu=() check_cpu=() baseline_cpu=() c0 c1 c2
  for ((i = 0; i < runs; i++)); do
    cpu_now c0
    t0=$(now)
    "${convert[@]}" >/dev/null
    t1=$(now)
    cpu_now c1
    "${checking[@]}" >/dev/null || true
    t2=$(now)
    cpu_now c2
    convert_times+=($((t1 - t0)))
    check_times+=($((t2 - t1)))
    convert_cpu+=($((c1 - c0)))
    check_cpu+=($((c2 - c1)))
    if ((${#baseline_checking[@]} > 0)); then
      cpu_now c0
      t0=$(now)
      "${baseline_checking[@]}" >/dev/null || true
      t1=$(now)
      cpu_now c1
      baseline_times+=($((t1 - t0)))
      baseline_cpu+=($((c1 - c0)))
    fi
  done
  local python_line=""
  if ((${#python_check[@]} > 0)); then
    local python_command=("${python_check[@]}" "$name.bfm" ${at:+--frequency "$at"})
    for ((i = 0; i < python_runs; i++)); do
      t0=$(now)
      "${python_command[@]}" >/dev/null || true
      t1=$(now)
      python_times+=($((t1 - t0)))
    done
    python_line=$(printf '%-14s %12s %12s %16s %10s' "python check" \
      "$(milliseconds "$(median "${python_times[@]}")")" "-" "-" "$(peak_kb "${python_command[@]}")")
  fi

  local convert_median check_median
  convert_median=$(median "${convert_times[@]}")
  check_median=$(median "${check_times[@]}")
  local convert_peak check_peak convert_count check_count
  convert_peak=$(peak_kb "${convert[@]}")
  check_peak=$(peak_kb "${checking[@]}")
  convert_count=$(instructions "${convert[@]}")
  check_count=$(instructions "${checking[@]}")

  echo
  echo "== $name (verdict of the check: $(grep '^verdict' check.out | tail -1))"
  echo "conversion:   ${convert[*]}"
  echo "check:        ${checking[*]}"
  if [[ -n "$python_line" ]]; then
    echo "python check: ${python_command[*]}   ($python_origin)"
  fi
  if ((${#baseline_checking[@]} > 0)); then
    echo "baseline:     ${baseline_checking[*]}"
  fi
  echo "runs: $runs alternating (python check: $python_runs); callgrind and /usr/bin/time -v: one run each"
  printf '%-14s %12s %12s %16s %10s\n' "" "median ms" "CPU ms" "instructions" "peak KB"
  printf '%-14s %12s %12s %16s %10s\n' conversion "$(milliseconds "$convert_median")" \
    "$(milliseconds "$(median "${convert_cpu[@]}")")" "$convert_count" "$convert_peak"
  printf '%-14s %12s %12s %16s %10s\n' check "$(milliseconds "$check_median")" \
    "$(milliseconds "$(median "${check_cpu[@]}")")" "$check_count" "$check_peak"
  if ((${#baseline_checking[@]} > 0)); then
    printf '%-14s %12s %12s %16s %10s\n' "baseline check" \
      "$(milliseconds "$(median "${baseline_times[@]}")")" \
      "$(milliseconds "$(median "${baseline_cpu[@]}")")" "$(instructions "${baseline_checking[@]}")" \
      "$(peak_kb "${baseline_checking[@]}")"
  fi
  [[ -z "$python_line" ]] || echo "$python_line"
  awk -v a="$check_median" -v b="$convert_median" \
    'BEGIN {printf "check / conversion, wall time: %.2f (at most 1; goal 0.5)\n", a / b}'
  awk -v a="$(median "${check_cpu[@]}")" -v b="$(median "${convert_cpu[@]}")" \
    'BEGIN {if (b > 0) printf "check / conversion, CPU time: %.2f\n", a / b}'
  if [[ "$check_count" =~ ^[0-9]+$ && "$convert_count" =~ ^[0-9]+$ ]]; then
    awk -v a="$check_count" -v b="$convert_count" \
      'BEGIN {printf "check / conversion, instructions: %.2f\n", a / b}'
  fi
  if [[ -n "$python_line" ]]; then
    awk -v a="$(median "${python_times[@]}")" -v b="$check_median" \
      'BEGIN {printf "python check / check, wall time: %.1f\n", a / b}'
  fi
  cd "$work"
}

# bench_particles TABLE FREQUENCY: the check of the table's map with particles, each case the
# median wall time of PARTICLE_RUNS runs against the bound of a few seconds (5 s here).
particle_runs=${PARTICLE_RUNS:-3}
bench_particles() {
  local source=$1 at=$2
  local name
  name=$(basename "$source")
  cd "$work/$name.d"
  echo
  echo "== $name with a particle: median wall time of $particle_runs runs (bound: 5 s)"
  local cases=(
    "${at:+--frequency $at} --particle e --energy 1"
    "${at:+--frequency $at} --particle p --energy 2.5"
    "${at:+--frequency $at} --particle e --energy 0"
    "${at:+--frequency $at} --particle 1e6 --energy 1e-6"
    "--frequency 1e6 --particle e --energy 1"
    "--frequency 1e7 --particle e --energy 1"
    "--frequency 1e10 --particle e --energy 1"
  )
  local options times t0 t1 i median_time worst=0
  for options in "${cases[@]}"; do
    times=()
    for ((i = 0; i < particle_runs; i++)); do
      t0=$(now)
      # shellcheck disable=SC2086
      "$check" "$name.bfm" $options >particle.out 2>&1 || true
      t1=$(now)
      times+=($((t1 - t0)))
    done
    median_time=$(median "${times[@]}")
    ((median_time > worst)) && worst=$median_time
    printf '%10s ms  %s %s %s\n' "$(milliseconds "$median_time")" "$(basename "$check")" "$name.bfm" \
      "$options"
  done
  awk -v a="$worst" 'BEGIN {printf "longest: %.2f s (%s)\n", a / 1e6, a <= 5e6 ? "within 5 s" : "OVER 5 s"}'
  cd "$work"
}

echo "bench/check_speed.sh: $cavmap and $check${baseline:+ (baseline: $baseline)}"
bench_table "$root/samples/tm011.txt" "$frequency"
echo "peak memory of the sample's check: at most 32768 KB"
bench_particles "$root/samples/tm011.txt" "$frequency"
if [[ -n "$table" ]]; then
  bench_table "$table" "$table_frequency"
  bench_particles "$table" "$table_frequency"
fi

# The comparison of another build of cavmap (the Windows program under Wine, the browser's
# module under node) with the Linux program of the same sources, case by case: for the same
# table and answers, the same transcript, the same report on standard error, the same exit
# status and the same maps and record, byte for byte. Sourced by the sets of tests/windows/
# and tests/web/, which set linux_cavmap, fieldgen, sample and other_label ("Windows", "node")
# first, define run_other, and give each case its two folders with new_case.

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
failures=0

# run_linux DIR INPUT ARGS...: the Linux program in DIR with standard input from the file
# INPUT ("" for none), leaving DIR/.out, DIR/.err and DIR/.status. Each set defines
# run_other DIR INPUT ARGS..., which runs its own program the same way.
run_linux() {
  local dir=$1 input=$2
  shift 2
  (cd "$dir" && "$linux_cavmap" "$@" <"${input:-/dev/null}" >.out 2>.err)
  echo $? >"$dir/.status"
}

# Every map and every maps' record of the two runs, compared byte for byte.
same_maps() {
  local linux_dir=$1 other_dir=$2
  local linux_maps other_maps
  linux_maps=$(cd "$linux_dir" && find . -name '*.bfm' -o -name '*.asc' -o -name '*.bfm.json' | sort)
  other_maps=$(cd "$other_dir" && find . -name '*.bfm' -o -name '*.asc' -o -name '*.bfm.json' | sort)
  [[ "$linux_maps" == "$other_maps" ]] ||
    fail "different maps: Linux [$linux_maps] $other_label [$other_maps]"
  local map
  while IFS= read -r map; do
    [[ -z "$map" ]] || cmp -s "$linux_dir/$map" "$other_dir/$map" || fail "map $map differs"
  done <<<"$linux_maps"
}

same_status() {
  local linux_status other_status
  linux_status=$(cat "$1/.status")
  other_status=$(cat "$2/.status")
  [[ "$linux_status" == "$other_status" ]] ||
    fail "exit status: Linux $linux_status, $other_label $other_status"
}

# The whole run compared: transcript, standard error, status, maps.
same_run() {
  local linux_dir=$1 other_dir=$2
  cmp -s "$linux_dir/.out" "$other_dir/.out" || {
    fail "transcripts differ"
    diff "$linux_dir/.out" "$other_dir/.out" | head -20 >&2
  }
  cmp -s "$linux_dir/.err" "$other_dir/.err" || {
    fail "standard error differs"
    diff "$linux_dir/.err" "$other_dir/.err" | head -20 >&2
  }
  same_status "$linux_dir" "$other_dir"
  same_maps "$linux_dir" "$other_dir"
}

expect_status() {
  local dir=$1 status=$2
  [[ "$(cat "$dir/.status")" == "$status" ]] || fail "exit status $(cat "$dir/.status"), not $status"
}

# A folder for each program, each holding a copy of the case's files: $linux, and $other
# (the sets name it after their system too).
new_case_folders() {  # new_case_folders CASE OTHER_FOLDER
  case_dir=$STATE_DIR/cases/$1
  rm -rf "$case_dir"
  mkdir -p "$case_dir/linux" "$case_dir/$2"
  linux=$case_dir/linux
  other=$case_dir/$2
}

put_in_both() {  # put_in_both SOURCE NAME
  cp "$1" "$linux/$2"
  cp "$1" "$other/$2"
}

# Old maps of the table's name and their record in both folders, to be replaced whole or
# kept as they are.
put_old_maps() {  # put_old_maps TABLE
  local dir
  for dir in "$linux" "$other"; do
    printf 'an old binary map, longer than nothing\n' >"$dir/$1.bfm"
    printf 'an old text map\n' >"$dir/$1.asc"
    printf '{"program": "an old record"}\n' >"$dir/$1.bfm.json"
  done
}

# No new map is left under the name it was written under before it took the map's name.
no_new_maps_left() {
  local left
  left=$(find "$linux" "$other" -name '*.cavmap-*')
  [[ -z "$left" ]] || fail "new maps left behind: $left"
}

# --- Cases both sets run ---

case_sample_by_dialog() {
  new_case sample_by_dialog
  put_in_both "$sample" tm011.txt
  printf 'tm011.txt\n-1\n0\n' >"$case_dir/answers"
  run_linux "$linux" "$case_dir/answers"
  run_other "$other" "$case_dir/answers"
  expect_status "$other" 0
  same_run "$linux" "$other"
}

# Over old maps of the same names, which the new maps replace whole.
case_sample_by_command_line() {
  new_case sample_by_command_line
  put_in_both "$sample" tm011.txt
  put_old_maps tm011.txt
  run_linux "$linux" "" tm011.txt --side 1 --offset 0.25
  run_other "$other" "" tm011.txt --side 1 --offset 0.25
  expect_status "$other" 0
  same_run "$linux" "$other"
  no_new_maps_left
}

case_sf7_in_mm_with_crlf() {
  new_case sf7_in_mm_with_crlf
  "$fieldgen" --format sf7 --units mm --crlf --nr 31 --nz 121 --output "$case_dir/OUTSF7.TXT" ||
    fail "fieldgen"
  grep -q $'\r$' "$case_dir/OUTSF7.TXT" || fail "the table has no CR LF line ends"
  put_in_both "$case_dir/OUTSF7.TXT" OUTSF7.TXT
  printf 'OUTSF7.TXT\r\n-1\r\n0\r\n' >"$case_dir/answers"
  run_linux "$linux" "$case_dir/answers"
  run_other "$other" "$case_dir/answers"
  expect_status "$other" 0
  same_run "$linux" "$other"
}

case_t7_file() {
  new_case t7_file
  "$fieldgen" --format t7 --output "$case_dir/CAV.T7" || fail "fieldgen"
  put_in_both "$case_dir/CAV.T7" CAV.T7
  run_linux "$linux" "" CAV.T7 --side -1
  run_other "$other" "" CAV.T7 --side -1
  expect_status "$other" 0
  same_run "$linux" "$other"
}

# Generated T7 and SF7 tables of several small sizes, on both sides. Few nodes put most map
# points far from them, where the interpolation's fused multiply-adds meet results next to a
# midpoint between two floats, which a fused multiply-add that does not round once gets
# wrong; every run of the set is compared byte for byte, and its folders go once it passes.
case_generated_tables() {
  local format size nr nz side table tables=0
  for format in t7 sf7; do
    for size in 2x2 2x3 3x2 3x60 7x3 7x60; do
      nr=${size%x*}
      nz=${size#*x}
      table=${nr}x${nz}.$format
      tables=$((tables + 1))
      for side in 1 -1; do
        local failures_before=$failures
        new_case "generated_tables/$table/side$side"
        "$fieldgen" --format "$format" --nr "$nr" --nz "$nz" --output "$case_dir/$table" ||
          fail "fieldgen $table"
        put_in_both "$case_dir/$table" "$table"
        run_linux "$linux" "" "$table" --side "$side"
        run_other "$other" "" "$table" --side "$side"
        expect_status "$other" 0
        same_run "$linux" "$other"
        if ((failures > failures_before)); then
          echo "FAIL: $table --side $side (kept in $case_dir)" >&2
        else
          rm -rf "$case_dir"
        fi
      done
    done
  done
  echo "generated tables compared: $tables, each on both sides"
}

# --- The check: cavmap-check of another build against the Linux one (begin) ---
# Each set that compares the check defines linux_check (build/cavmap-check) and
# run_other_check DIR ARGS..., which runs its own check the same way as run_linux_check.

# run_linux_check DIR ARGS...: the Linux check in DIR, leaving DIR/.out, DIR/.err, DIR/.status.
run_linux_check() {
  local dir=$1
  shift
  (cd "$dir" && "$linux_check" "$@" </dev/null >.out 2>.err)
  echo $? >"$dir/.status"
}

# Two JSON texts of the check: the same keys, strings and structure, and numbers equal to
# within 1e-9 of their size. The check computes in double precision with each system's own
# sin, cos and exp, whose last digits may differ; its report rounds them to a few digits.
same_json() {  # same_json LINUX_FILE OTHER_FILE
  /usr/bin/python3 - "$1" "$2" <<'PYTHON' || fail "the check's JSON differs: $(basename "$2")"
import json, math, sys
def same(a, b, where):
    if isinstance(a, bool) or isinstance(b, bool) or not isinstance(a, (int, float)) \
            or not isinstance(b, (int, float)):
        if type(a) is not type(b):
            sys.exit(f"{where}: {a!r} against {b!r}")
        if isinstance(a, dict):
            if list(a) != list(b):
                sys.exit(f"{where}: keys {list(a)} against {list(b)}")
            for key in a:
                same(a[key], b[key], f"{where}.{key}")
        elif isinstance(a, list):
            if len(a) != len(b):
                sys.exit(f"{where}: {len(a)} items against {len(b)}")
            for n, (x, y) in enumerate(zip(a, b)):
                same(x, y, f"{where}[{n}]")
        elif a != b:
            sys.exit(f"{where}: {a!r} against {b!r}")
    elif not math.isclose(a, b, rel_tol=1e-9, abs_tol=1e-12):
        sys.exit(f"{where}: {a!r} against {b!r}")
with open(sys.argv[1]) as linux, open(sys.argv[2]) as other:
    same(json.load(linux), json.load(other), "json")
PYTHON
}

# The two checks' reports (standard output) and standard error byte for byte, and their exit
# statuses; with JSON, the JSON on standard output and the file that --json-file wrote are
# compared as same_json does.
same_report() {  # same_report LINUX_DIR OTHER_DIR [JSON_FILE] [json]
  local linux_dir=$1 other_dir=$2 json=${3:-} output=${4:-text}
  if [[ "$output" == json ]]; then
    same_json "$linux_dir/.out" "$other_dir/.out"
  else
    cmp -s "$linux_dir/.out" "$other_dir/.out" || {
      fail "the check's reports differ"
      diff "$linux_dir/.out" "$other_dir/.out" | head -20 >&2
    }
  fi
  cmp -s "$linux_dir/.err" "$other_dir/.err" || {
    fail "the check's standard error differs"
    diff "$linux_dir/.err" "$other_dir/.err" | head -20 >&2
  }
  same_status "$linux_dir" "$other_dir"
  if [[ -n "$json" ]]; then
    [[ -s "$other_dir/$json" ]] || fail "$other_label wrote no $json"
    same_json "$linux_dir/$json" "$other_dir/$json"
  fi
}
# --- The check: cavmap-check of another build against the Linux one (end) ---

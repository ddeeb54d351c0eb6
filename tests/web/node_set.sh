#!/usr/bin/env bash
# The WebAssembly module under node, case by case against the Linux program of the same
# sources: for the same table and answers, the same transcript, the same report on standard
# error, the same exit status and the same maps, byte for byte.
#
#   node_set.sh setup|CASE
#
# Environment (set by tests/web/CMakeLists.txt): NODE, CAVMAP_JS (the module), FAR_READ_CHECK
# (a check of far reads), SOURCE_DIR,
# STATE_DIR (where the cases' folders go). setup builds the Linux program and the table
# generator in SOURCE_DIR/build (the default preset, configured when it is not).
set -uo pipefail

: "${NODE:?}" "${CAVMAP_JS:?}" "${SOURCE_DIR:?}" "${STATE_DIR:?}"
linux_build=$SOURCE_DIR/build
linux_cavmap=$linux_build/cavmap
fieldgen=$linux_build/samples/cavmap_fieldgen
sample=$SOURCE_DIR/samples/tm011.txt

other_label=node
# shellcheck source=../same_as_linux.sh
source "$SOURCE_DIR/tests/same_as_linux.sh"

run_node() {
  local dir=$1 input=$2
  shift 2
  (cd "$dir" && "$NODE" "$CAVMAP_JS" "$@" <"${input:-/dev/null}" >.out 2>.err)
  echo $? >"$dir/.status"
}

old_maps_kept() {  # old_maps_kept TABLE
  grep -q 'old binary map' "$web/$1.bfm" || fail "the old binary map was changed"
  grep -q 'old text map' "$web/$1.asc" || fail "the old text map was changed"
  grep -q 'an old record' "$web/$1.bfm.json" || fail "the old record was changed"
}

run_other() { run_node "$@"; }

new_case() {
  new_case_folders "$1" web
  web=$other
}

# --- Cases ---

# Beyond the default grid of 80 x 500 nodes: the grid grows with the table in both.
case_table_beyond_the_default_grid() {
  new_case table_beyond_the_default_grid
  "$fieldgen" --format sf7 --nr 90 --nz 640 --output "$case_dir/big.sf7" || fail "fieldgen"
  put_in_both "$case_dir/big.sf7" big.sf7
  run_linux "$linux" "" big.sf7 --side -1
  run_node "$web" "" big.sf7 --side -1
  expect_status "$linux" 0
  same_run "$linux" "$web"
}

# Blanks in the folders and in the table's name: the maps go beside the table under its
# whole name, whether it is typed in the dialog or given on the command line.
case_names_with_blanks() {
  new_case names_with_blanks
  local dir
  for dir in "$linux" "$web"; do
    mkdir -p "$dir/my cells/buncher 2" "$dir/other"
    cp "$sample" "$dir/my cells/buncher 2/OUT SF7.TXT"
  done
  printf 'other/../my cells/buncher 2/OUT SF7.TXT\n-1\n0\n' >"$case_dir/answers"
  run_linux "$linux" "$case_dir/answers"
  run_node "$web" "$case_dir/answers"
  expect_status "$web" 0
  same_run "$linux" "$web"
  [[ -z "$(ls -A "$web/other")" ]] || fail "something was written in other/"

  rm -f "$linux/my cells/buncher 2/"*.bfm "$linux/my cells/buncher 2/"*.asc \
    "$web/my cells/buncher 2/"*.bfm "$web/my cells/buncher 2/"*.asc
  run_linux "$linux/other" "" "$linux/my cells/buncher 2/OUT SF7.TXT" --side 1
  run_node "$web/other" "" "$web/my cells/buncher 2/OUT SF7.TXT" --side 1
  expect_status "$web/other" 0
  same_status "$linux/other" "$web/other"
  # The transcripts name the table by its whole path, which differs between the folders.
  cmp -s <(sed "s|$linux|DIR|g" "$linux/other/.out") <(sed "s|$web|DIR|g" "$web/other/.out") ||
    fail "transcripts differ"
  same_maps "$linux" "$web"
}

# Maps named with --output: into another folder with blanks, and through a linked folder;
# the record names the table by a path from its own folder. A missing folder and the table
# as its own map are refused the same way.
case_named_maps() {
  new_case named_maps
  local dir
  for dir in "$linux" "$web"; do
    mkdir -p "$dir/tables" "$dir/maps out" "$dir/real"
    ln -s real "$dir/linked"
    cp "$sample" "$dir/tables/cell.txt"
  done
  local output
  for output in "../maps out/cell up.bfm" "../linked/down" "cell.txt.bfm" "../no such/x" "cell"; do
    rm -f "$linux/tables/.status" "$web/tables/.status"
    run_linux "$linux/tables" "" cell.txt --side -1 --output "$output"
    run_node "$web/tables" "" cell.txt --side -1 --output "$output"
    same_status "$linux/tables" "$web/tables"
    cmp -s "$linux/tables/.out" "$web/tables/.out" || fail "transcripts differ for --output $output"
    cmp -s "$linux/tables/.err" "$web/tables/.err" || fail "standard error differs for --output $output"
  done
  cp "$web/tables/cell.txt" "$web/tables/cell.asc"
  cp "$linux/tables/cell.txt" "$linux/tables/cell.asc"
  run_linux "$linux/tables" "" cell.asc --side 1 --output cell
  run_node "$web/tables" "" cell.asc --side 1 --output cell
  expect_status "$web/tables" 2
  same_run "$linux/tables" "$web/tables"
  grep -q '"name": "../tables/cell.txt"' "$web/maps out/cell up.bfm.json" ||
    fail "the record in maps out/ does not name ../tables/cell.txt"
  grep -q '"name": "../tables/cell.txt"' "$web/real/down.bfm.json" ||
    fail "the record reached through linked/ does not name ../tables/cell.txt"
  same_maps "$linux" "$web"
}

# Every kind of stop, with its status, over old maps: the same words, and the old maps kept.
case_stops() {
  local name input args
  while IFS='|' read -r name input args; do
    new_case "stops/$name"
    put_in_both "$sample" tm011.txt
    printf 'no table here\n' >"$case_dir/notes.txt"
    put_in_both "$case_dir/notes.txt" notes.txt
    # A node record of the sample with a word where a number belongs.
    sed '39s/1\.97119E+01/abc/' "$sample" >"$case_dir/bad.txt"
    put_in_both "$case_dir/bad.txt" bad.txt
    "$fieldgen" --format sf7 --nr 11 --nz 21 --output "$case_dir/full.sf7" || fail "fieldgen"
    head -n 60 "$case_dir/full.sf7" >"$case_dir/short.sf7"
    put_in_both "$case_dir/short.sf7" short.sf7
    # A file that never ends its line: 2 MB of one.
    head -c 2000000 /dev/zero | tr '\0' x >"$case_dir/no_line_end.txt"
    put_in_both "$case_dir/no_line_end.txt" no_line_end.txt
    put_old_maps tm011.txt
    put_old_maps bad.txt
    put_old_maps short.sf7
    printf '%b' "$input" >"$case_dir/answers"
    # shellcheck disable=SC2086 # the arguments are split on purpose
    run_linux "$linux" "$case_dir/answers" $args
    # shellcheck disable=SC2086
    run_node "$web" "$case_dir/answers" $args
    same_run "$linux" "$web"
    [[ "$(cat "$web/.status")" != 0 ]] || fail "$name ended with status 0"
    old_maps_kept tm011.txt
    old_maps_kept bad.txt
    old_maps_kept short.sf7
    no_new_maps_left
  done <<'EOF'
missing_table|missing.txt\n-1\n|
missing_folder||no_such_folder/tm011.txt --side -1
side_refused|tm011.txt\n2\n|
not_a_field_table|notes.txt\n-1\n|
bad_record||bad.txt --side -1
table_ends_early||short.sf7 --side 1
side_not_a_number|tm011.txt\nabc\n|
end_of_answers|tm011.txt\n|
end_of_answers_at_the_offset|tm011.txt\n-1\n|
bad_command_line||tm011.txt --side 3
offset_not_a_number||tm011.txt --side -1 --offset 1e
no_line_end||no_line_end.txt --side -1
device_without_line_ends||/dev/zero --side -1
EOF
}

# A write that fails (the file size limit stands for a full disk): the failure report, the
# old maps left as they were and no new map left behind, as on Linux.
case_failed_write() {
  new_case failed_write
  put_in_both "$sample" tm011.txt
  put_old_maps tm011.txt
  (trap '' XFSZ; ulimit -f 2048; run_linux "$linux" "" tm011.txt --side -1)
  (trap '' XFSZ; ulimit -f 2048; run_node "$web" "" tm011.txt --side -1)
  expect_status "$web" 1
  grep -q '^write: ' "$web/.err" || fail "no failure report"
  same_run "$linux" "$web"
  old_maps_kept tm011.txt
  no_new_maps_left
}

# The scratch file lies in the folder named by TMPDIR and is gone after the run; a folder
# that does not exist is the failure report that names the file.
case_scratch_in_tmpdir() {
  new_case scratch_in_tmpdir
  put_in_both "$sample" tm011.txt
  mkdir -p "$case_dir/scratch"
  (TMPDIR=$case_dir/scratch run_linux "$linux" "" tm011.txt --side -1)
  (TMPDIR=$case_dir/scratch run_node "$web" "" tm011.txt --side -1)
  expect_status "$web" 0
  same_run "$linux" "$web"
  [[ -z "$(ls -A "$case_dir/scratch")" ]] || fail "left in the scratch folder: $(ls -A "$case_dir/scratch")"

  rm -f "$linux"/*.bfm "$linux"/*.asc "$web"/*.bfm "$web"/*.asc
  (TMPDIR=$case_dir/scratch/missing run_linux "$linux" "" tm011.txt --side -1)
  (TMPDIR=$case_dir/scratch/missing run_node "$web" "" tm011.txt --side -1)
  expect_status "$web" 1
  grep -qF "apparent state: unit 60 named $case_dir/scratch/missing/cavmap" "$web/.err" ||
    fail "the report does not name the scratch file in TMPDIR: $(cat "$web/.err")"
  same_run "$linux" "$web"
}

# The words of --help and --version, and the usage of a command line without a table.
case_help_and_version() {
  local args
  for args in --help --version "--side -1"; do
    new_case "help_and_version/${args// /_}"
    # shellcheck disable=SC2086
    run_linux "$linux" "" $args
    # shellcheck disable=SC2086
    run_node "$web" "" $args
    same_run "$linux" "$web"
  done
}

# Names the system refuses: a table whose record name (247 bytes and ".bfm.json") or whose
# map names (252 bytes and ".bfm") are longer than a name may be. The failure report and
# status of the Linux program, nothing written, and nothing written under a cut name: a file
# that has the binary map's name cut to 255 bytes stays as it was. The C library's words for
# the error differ (musl's "Filename too long", glibc's "File name too long").
case_long_names() {
  local length table cut dir
  for length in 247 252; do
    new_case "long_names/$length"
    table=$(printf 't%.0s' $(seq 5 "$length")).txt
    put_in_both "$sample" "$table"
    cut=${table}.bf
    for dir in "$linux" "$web"; do printf 'unrelated\n' >"$dir/$cut"; done
    run_linux "$linux" "" "$table" --side 1
    run_node "$web" "" "$table" --side 1
    expect_status "$web" 1
    same_status "$linux" "$web"
    cmp -s "$linux/.out" "$web/.out" || fail "$length: transcripts differ"
    cmp -s <(sed 's/File name too long/Filename too long/' "$linux/.err") "$web/.err" || {
      fail "$length: standard error differs"
      diff "$linux/.err" "$web/.err" | head -5 >&2
    }
    [[ "$(ls -A "$web")" == "$(ls -A "$linux")" ]] ||
      fail "$length: files differ: Linux [$(ls -A "$linux")] node [$(ls -A "$web")]"
    [[ "$(cat "$web/$cut")" == unrelated ]] || fail "$length: the file under the cut name changed"
  done
}

# A table name that is not UTF-8 (typed in the dialog, as node hands the module its command
# line only as text): emscripten reads every name as UTF-8, so the module says that it
# cannot open it, never that the file does not exist. The Linux program converts it.
case_name_not_utf8() {
  new_case name_not_utf8
  local table=$'caf\xe9.txt'
  put_in_both "$sample" "$table"
  printf '%s\n-1\n0\n' "$table" >"$case_dir/answers"
  run_linux "$linux" "$case_dir/answers"
  run_node "$web" "$case_dir/answers"
  expect_status "$linux" 0
  expect_status "$web" 2
  grep -qa 'only file names in UTF-8' "$web/.out" || fail "no plain line: $(tail -2 "$web/.out")"
  ! grep -qa 'does not exist' "$web/.out" || fail "the table is said not to exist"
}

# The ends of a run as the Linux program's: standard output on /dev/null opened for reading
# and writing (as a shell's 1<>/dev/null and Python's subprocess.DEVNULL open it) is written
# to, the same run; on a full device it is a failed write (status 1, and the same failure
# report for a conversion); standard input on /dev/null so opened ends the dialog's input as
# natively; a FIFO as the table is read in sequence, and ends as the Linux program ends it.
# (A channel closed before node starts is one node itself opens on /dev/null so: it cannot be
# told apart, and is written to.)
case_ends_as_native() {
  local name
  while IFS='|' read -r name args; do
    new_case "ends_as_native/$name"
    put_in_both "$sample" tm011.txt
    # shellcheck disable=SC2086 # the arguments are split on purpose
    (cd "$linux" && "$linux_cavmap" $args </dev/null 1<>/dev/null 2>.err; echo $? >.status)
    # shellcheck disable=SC2086
    (cd "$web" && "$NODE" "$CAVMAP_JS" $args </dev/null 1<>/dev/null 2>.err; echo $? >.status)
    expect_status "$web" 0
    same_status "$linux" "$web"
    cmp -s "$linux/.err" "$web/.err" || fail "$name, output on /dev/null: standard error differs"
    [[ $name != conversion ]] || same_maps "$linux" "$web"
    # shellcheck disable=SC2086
    (cd "$linux" && "$linux_cavmap" $args </dev/null >/dev/full 2>.err; echo $? >.status)
    # shellcheck disable=SC2086
    (cd "$web" && "$NODE" "$CAVMAP_JS" $args </dev/null >/dev/full 2>.err; echo $? >.status)
    expect_status "$web" 1
    same_status "$linux" "$web"
  done <<'EOF2'
help|--help
version|--version
conversion|tm011.txt --side -1
EOF2

  new_case ends_as_native/input_on_dev_null
  put_in_both "$sample" tm011.txt
  (cd "$linux" && "$linux_cavmap" 0<>/dev/null >.out 2>.err; echo $? >.status)
  (cd "$web" && "$NODE" "$CAVMAP_JS" 0<>/dev/null >.out 2>.err; echo $? >.status)
  expect_status "$web" 1
  same_run "$linux" "$web"

  new_case ends_as_native/fifo
  local dir
  for dir in "$linux" "$web"; do mkfifo "$dir/cav.txt"; done
  (cat "$sample" >"$linux/cav.txt" &)
  run_linux "$linux" "" cav.txt --side 1
  (cat "$sample" >"$web/cav.txt" &)
  run_node "$web" "" cav.txt --side 1
  same_run "$linux" "$web"
  ! grep -q 'is empty' "$web/.err" || fail "a FIFO is said to be empty"
}

# Reads far into a large (sparse) file go to their offsets: emscripten's own pread would
# keep only the low 32 bits of the offset and read elsewhere.
case_far_reads() {
  new_case far_reads
  local file=$case_dir/sparse
  truncate -s 5G "$file" || fail "no sparse file"
  printf A | dd of="$file" bs=1 seek=$((2 ** 31 + 5)) conv=notrunc status=none
  printf B | dd of="$file" bs=1 seek=$((2 ** 32 + 7)) conv=notrunc status=none
  "$NODE" "${FAR_READ_CHECK:?}" "$file" || fail "a far read went elsewhere"
  rm -f "$file"
}

# --- The check: cavmap-check.js against build/cavmap-check (begin) ---
# The same maps, record and table in both folders (the Linux program's maps, copied), the
# two checks run over them with the same arguments: the same report, standard error and exit
# status, byte for byte, and the same JSON to the last digits that the systems' sin, cos and
# exp leave alike.

linux_check=$linux_build/cavmap-check

run_node_check() {
  local dir=$1
  shift
  (cd "$dir" && "$NODE" "${CAVMAP_CHECK_JS:?}" "$@" </dev/null >.out 2>.err)
  echo $? >"$dir/.status"
}
run_other_check() { run_node_check "$@"; }

# Converts TABLE (already in both folders) with the Linux program and copies its maps and
# record into the node folder.
maps_in_both() {  # maps_in_both TABLE ARGS...
  local table=$1
  shift
  run_linux "$linux" "" "$table" "$@"
  expect_status "$linux" 0
  cp "$linux/$table.bfm" "$linux/$table.bfm.json" "$web/"
}

# Runs both checks for each line NAME|ARGS|STATUS of standard input, in a folder of its own
# holding FILES (the case's files), and compares them; STATUS is the Linux check's expected
# status. JSON, on standard output or in the file given with --json-file, is compared too.
compare_checks() {  # compare_checks FILES...
  local name args status
  while IFS='|' read -r name args status; do
    local sub=$case_dir/$name
    mkdir -p "$sub/linux" "$sub/web"
    cp "${@/#/$linux/}" "$sub/linux/"
    cp "${@/#/$web/}" "$sub/web/"
    # shellcheck disable=SC2086 # the arguments are split on purpose
    run_linux_check "$sub/linux" $args
    # shellcheck disable=SC2086
    run_other_check "$sub/web" $args
    [[ "$(cat "$sub/linux/.status")" == "$status" ]] ||
      fail "$name: the Linux check ended with status $(cat "$sub/linux/.status"), not $status"
    local json='' output=text
    [[ "$args" =~ --json-file\ ([^ ]+) ]] && json=${BASH_REMATCH[1]}
    [[ " $args " == *" --json "* ]] && output=json
    same_report "$sub/linux" "$sub/web" "$json" "$output"
  done
}

# The sample's map: consistent, with and without a frequency, as text, JSON and the
# structure check; with electrons from rest, H- ions, a particle named by its rest energy
# and charge, electrons at v = c, and with a particle too slow for the tracking's step budget
# (not tracked, among what was not verified).
case_check_sample() {
  new_case check_sample
  put_in_both "$sample" tm011.txt
  maps_in_both tm011.txt --side 1
  compare_checks tm011.txt tm011.txt.bfm tm011.txt.bfm.json <<'EOF'
plain|tm011.txt.bfm|0
frequency|tm011.txt.bfm --frequency 3023.3|0
json|tm011.txt.bfm --json --frequency 3023.3|0
json_file|tm011.txt.bfm --frequency 3023.3 --json-file report.json|0
structure|tm011.txt.bfm --structure|0
from_rest|tm011.txt.bfm --frequency 3023.3 --particle e --energy 0|0
h_minus|tm011.txt.bfm --frequency 3023.3 --particle H- --energy 2.5 --json|0
mass_charge|tm011.txt.bfm --frequency 3023.3 --particle 3727.379:+2 --energy 10|0
light_charge|tm011.txt.bfm --frequency 3023.3 --particle e|0
not_tracked|tm011.txt.bfm --frequency 3023.3 --particle 1e6 --energy 1e-6 --json|0
EOF
}

# A generated table's map checked as what it is not, a table changed after its map was
# made, and what the check cannot read or refuses: findings (3), bad input (2), usage (64).
case_check_findings() {
  new_case check_findings
  "$fieldgen" --format sf7 --nr 31 --nz 121 --output "$case_dir/cell.sf7" || fail "fieldgen"
  put_in_both "$case_dir/cell.sf7" cell.sf7
  maps_in_both cell.sf7 --side -1
  # The same table with Ez 1 % stronger at one node of the axis, under another name.
  sed '40s/1\.618034E+01  0/1.634214E+01  0/' "$case_dir/cell.sf7" >"$case_dir/edited.sf7"
  ! cmp -s "$case_dir/cell.sf7" "$case_dir/edited.sf7" || fail "the table was not edited"
  put_in_both "$case_dir/edited.sf7" edited.sf7
  printf 'not a map\n' >"$case_dir/short.bfm"
  put_in_both "$case_dir/short.bfm" short.bfm
  compare_checks cell.sf7 cell.sf7.bfm cell.sf7.bfm.json edited.sf7 short.bfm <<'EOF'
other_side|cell.sf7.bfm --side 1|3
other_offset|cell.sf7.bfm --offset 0.5 --json-file report.json|3
changed_table|cell.sf7.bfm --table edited.sf7|3
missing_map|missing.bfm|2
missing_table|cell.sf7.bfm --table missing.sf7|2
not_a_map|short.bfm --table cell.sf7 --side -1|2
table_as_map|cell.sf7|2
record_as_map|cell.sf7.bfm.json|2
no_map||64
unknown_option|cell.sf7.bfm --colour blue|64
EOF
}
# A record written natively for a table whose name is not UTF-8 (its bytes kept as JSON's
# surrogate escapes): the module reads it, and answers in one line that it opens only names
# in UTF-8, the name shown as text; the Linux check finds the table. With --table naming it
# otherwise, both give the same report. A map named so on the command line is refused in
# one line too.
case_check_record_of_a_name_not_utf8() {
  new_case check_record_of_a_name_not_utf8
  local table=$'caf\xe9.txt'
  put_in_both "$sample" "$table"
  put_in_both "$sample" cafe.txt
  maps_in_both "$table" --side -1
  local dir
  for dir in "$linux" "$web"; do
    mv "$dir/$table.bfm" "$dir/cell.bfm"
    mv "$dir/$table.bfm.json" "$dir/cell.bfm.json"
  done
  grep -qF '"name": "caf\udce9.txt"' "$web/cell.bfm.json" || fail "the record does not escape the byte"
  run_linux_check "$linux" cell.bfm
  run_node_check "$web" cell.bfm
  expect_status "$linux" 0
  expect_status "$web" 2
  local expected='cavmap-check: caf\xE9.txt: this build opens only file names in UTF-8, and this name is not (the table its record names; give --table)'
  [[ "$(cat "$web/.err")" == "$expected" ]] || fail "standard error: $(cat "$web/.err")"
  [[ ! -s "$web/.out" ]] || fail "something on standard output"

  compare_checks cafe.txt cell.bfm cell.bfm.json <<'EOF'
table_given|cell.bfm --table cafe.txt|0
json_table_given|cell.bfm --table cafe.txt --json|0
EOF

  cp "$web/cell.bfm" "$web/$table.bfm"
  run_node_check "$web" "$table.bfm"
  expect_status "$web" 2
  expected='cavmap-check: the argument "caf\xE9.txt.bfm" is not UTF-8, and the module under node takes only names in UTF-8 (the Linux program takes it)'
  [[ "$(cat "$web/.err")" == "$expected" ]] || fail "standard error: $(cat "$web/.err")"
}

# What a record may name: a regular file, relative to the map's folder or absolute. A record
# naming a device or a FIFO is refused in one line, as by the Linux check; with
# --table the user names any file, and one that never ends a line ends the reading.
case_check_record_names() {
  new_case check_record_names
  put_in_both "$sample" tm011.txt
  maps_in_both tm011.txt --side -1
  local dir name
  for dir in "$linux" "$web"; do
    ln -s /dev/zero "$dir/zero"
    mkfifo "$dir/fifo"
    for name in zero fifo /etc/passwd; do
      cp "$dir/tm011.txt.bfm" "$dir/${name##*/}.bfm"
      sed "s|\"name\": \"tm011.txt\"|\"name\": \"$name\"|" "$dir/tm011.txt.bfm.json" \
        >"$dir/${name##*/}.bfm.json"
    done
  done
  local args
  for args in zero.bfm fifo.bfm passwd.bfm 'tm011.txt.bfm --table /dev/zero'; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    run_linux_check "$linux" $args
    # shellcheck disable=SC2086
    (cd "$web" && timeout 60 "$NODE" "${CAVMAP_CHECK_JS:?}" $args </dev/null >.out 2>.err)
    echo $? >"$web/.status"
    expect_status "$linux" 2
    same_report "$linux" "$web"
  done
}

# The side 1 and side -1 maps of a generated half cell (two copies of its table under two
# names: the pair is matched by the table's digest, not its name) checked as one cell.
case_check_cell_pair() {
  new_case check_cell_pair
  "$fieldgen" --half --output "$case_dir/half.txt" || fail "fieldgen"
  put_in_both "$case_dir/half.txt" up.txt
  put_in_both "$case_dir/half.txt" down.txt
  maps_in_both up.txt --side 1 --no-asc
  maps_in_both down.txt --side -1 --no-asc
  compare_checks up.txt down.txt up.txt.bfm up.txt.bfm.json down.txt.bfm down.txt.bfm.json <<'EOF'
text|down.txt.bfm up.txt.bfm --frequency 3023.7 --particle p --energy 2.5 --gain 0.1|0
json|up.txt.bfm down.txt.bfm --frequency 3023.7 --json|0
EOF
  grep -q '^9\. the cell of two maps' "$case_dir/text/web/.out" || fail "no section of the cell of two maps"
}
# --- The check: cavmap-check.js against build/cavmap-check (end) ---

# --- Set-up ---

setup() {
  mkdir -p "$STATE_DIR"
  # Always built (at once when it is up to date), so it is the program of these sources.
  echo "Building the Linux program for the comparisons in $linux_build"
  (cd "$SOURCE_DIR" && { [[ -f build/CMakeCache.txt ]] || cmake --preset default >/dev/null; } &&
    cmake --build build -j2 --target cavmap cavmap_fieldgen cavmap-check >/dev/null)
}

action=${1:?setup or a case}
case $action in
  setup) setup ;;
  *)
    "case_$action"
    status=$?
    ((failures == 0 && status == 0)) || exit 1
    echo "passed: $action"
    ;;
esac

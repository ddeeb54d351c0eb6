#!/usr/bin/env bash
# The Windows program under Wine, case by case against the Linux program of the same
# sources: for the same table and answers, the same transcript, the same report on standard
# error, the same exit status and the same maps and record, byte for byte.
#
#   wine_set.sh setup|cleanup|CASE
#
# The check, cavmap-check.exe, likewise against the Linux cavmap-check: the same reports,
# summaries and CSV files (line ends aside), and the same exit statuses.
#
# Environment (set by tests/windows/CMakeLists.txt): CAVMAP_EXE (cavmap.exe), CHECK_EXE
# (cavmap-check.exe), KERNEL_CHECK (kernel_check.exe), PLATFORM_CHECK (platform_check.exe),
# FMAF_CHECK (fmaf_check.exe), SPAWN_WIDE (spawn_wide.exe), CAVMAP_PAGE (the page the zip
# carries when it exists), WINE64,
# WINESERVER, SOURCE_DIR, STATE_DIR (where the set keeps the name of its Wine prefix and
# the cases' folders). setup makes a Wine prefix in a temporary folder, starts its server
# and builds the Linux programs and table generator in SOURCE_DIR/build (the default preset,
# configured when it is not); cleanup stops the server and removes the prefix.
set -uo pipefail

: "${CAVMAP_EXE:?}" "${WINE64:?}" "${WINESERVER:?}" "${SOURCE_DIR:?}" "${STATE_DIR:?}"
linux_build=$SOURCE_DIR/build
linux_cavmap=$linux_build/cavmap
linux_check=$linux_build/cavmap-check
fieldgen=$linux_build/samples/cavmap_fieldgen
sample=$SOURCE_DIR/samples/tm011.txt
export WINEDEBUG=-all

other_label=Windows
# shellcheck source=../same_as_linux.sh
source "$SOURCE_DIR/tests/same_as_linux.sh"

prefix_of_set() {
  cat "$STATE_DIR/prefix" 2>/dev/null
}

# The Windows name of a Linux path: Wine's drive Z: is the Linux root.
windows_path() {
  local path=$1
  printf 'Z:%s' "${path//\//\\}"
}

run_windows() {
  local dir=$1 input=$2
  shift 2
  (cd "$dir" && "$WINE64" "$CAVMAP_EXE" "$@" <"${input:-/dev/null}" >.out 2>.err)
  echo $? >"$dir/.status"
}

run_other() { run_windows "$@"; }

new_case() {
  new_case_folders "$1" windows
  windows=$other
}

# --- Cases ---

# Beyond the default grid of 80 x 500 nodes: the grid grows with the table where the build
# allows it. Skipped (77) while the table generator refuses the size.
case_table_beyond_the_default_grid() {
  new_case table_beyond_the_default_grid
  if ! "$fieldgen" --format sf7 --nr 90 --nz 640 --output "$case_dir/big.sf7" 2>"$case_dir/why"; then
    echo "SKIP: the generator makes no table of 90 x 640 nodes: $(cat "$case_dir/why")"
    return 77
  fi
  put_in_both "$case_dir/big.sf7" big.sf7
  run_linux "$linux" "" big.sf7 --side -1
  run_windows "$windows" "" big.sf7 --side -1
  expect_status "$linux" 0
  same_run "$linux" "$windows"
}

# Blanks, backslashes, a drive letter and "..": the maps go beside the table under its
# whole name, the same maps as Linux makes for the same table.
case_name_with_blanks_and_backslashes() {
  new_case name_with_blanks_and_backslashes
  mkdir -p "$linux/my cells/buncher 2" "$windows/my cells/buncher 2" "$windows/other"
  cp "$sample" "$linux/my cells/buncher 2/OUT SF7.TXT"
  cp "$sample" "$windows/my cells/buncher 2/OUT SF7.TXT"
  run_linux "$linux" "" "my cells/buncher 2/OUT SF7.TXT" --side -1
  expect_status "$linux" 0

  # Relative, with backslashes and "..", typed in the dialog.
  printf 'other\\..\\my cells\\buncher 2\\OUT SF7.TXT\n-1\n0\n' >"$case_dir/answers"
  run_windows "$windows" "$case_dir/answers"
  expect_status "$windows" 0
  grep -qF ' >>> Binary output file:  other\..\my cells\buncher 2\OUT SF7.TXT.bfm' \
    "$windows/.out" || fail "the transcript does not name the binary map by the whole name"
  same_maps "$linux" "$windows"
  [[ -z "$(ls -A "$windows/other")" ]] || fail "something was written in other/"

  # Whole, with its drive letter, given on the command line from another folder.
  rm -f "$windows/my cells/buncher 2/"*.bfm "$windows/my cells/buncher 2/"*.asc \
    "$windows/my cells/buncher 2/"*.bfm.json
  local table
  table=$(windows_path "$windows/my cells/buncher 2/OUT SF7.TXT")
  run_windows "$windows/other" "" "$table" --side -1
  expect_status "$windows/other" 0
  grep -qF " >>> ASCII output file :  $table.asc" "$windows/other/.out" ||
    fail "the transcript does not name the text map by the whole name"
  same_maps "$linux" "$windows"
}

# Names beyond ASCII on the command line (Latin letters and the euro sign, which code page
# 1252 has, and Greek and Japanese, which it has not): the program reads the wide command
# line, so the transcript, the maps, the record and the check's report are the same bytes
# as on Linux, and the check finds the table its record names. A word with half of a UTF-16
# surrogate pair (given through spawn_wide, as no shell under Wine gives one) is refused in
# one line, status 64, by both programs.
case_non_ascii_names_on_the_command_line() {
  new_case non_ascii_names_on_the_command_line
  local name
  for name in 'cäv €.txt' 'κοιλότητα.txt' 'セル 1.txt'; do
    put_in_both "$sample" "$name"
    run_linux "$linux" "" "$name" --side -1
    run_windows "$windows" "" "$name" --side -1
    expect_status "$windows" 0
    same_run "$linux" "$windows"
    grep -qF " Input file:  $name" "$windows/.out" || fail "$name: not in the transcript as UTF-8"
    run_check linux "$linux" "$name.bfm"
    run_check windows "$windows" "$name.bfm"
    expect_status "$windows" 0
    same_check "$linux" "$windows"
    grep -qF "table $name (record)" "$windows/.out" || fail "$name: the check did not find its table"
  done

  local program words expected
  for program in "$CAVMAP_EXE" "${CHECK_EXE:?}"; do
    if [[ $program == "$CAVMAP_EXE" ]]; then
      words=('a<D800>b.txt' --side -1)
      expected='cavmap: argument 1 is no name the program can take: it holds half of a UTF-16 surrogate pair without the other half, which no name in UTF-8 holds (usage: cavmap TABLE --side 1|-1 [--offset Y] [--output NAME] [--no-asc]; cavmap --help tells more)'
    else
      words=(x.bfm --table 'a<DC00>b.txt')
      expected='cavmap-check: argument 3 is no name the program can take: it holds half of a UTF-16 surrogate pair without the other half, which no name in UTF-8 holds (see cavmap-check --help)'
    fi
    (cd "$windows" && "$WINE64" "${SPAWN_WIDE:?}" "$(windows_path "$program")" "${words[@]}" \
      </dev/null >.out 2>.err)
    echo $? >"$windows/.status"
    expect_status "$windows" 64
    [[ "$(cat "$windows/.err")" == "$expected" ]] ||
      fail "a lone surrogate: standard error is [$(cat "$windows/.err")]"
    [[ ! -s "$windows/.out" ]] || fail "a lone surrogate: something on standard output"
  done
}

# Maps named with --output into another folder, given with backslashes: the same maps and
# the same record as on Linux, the record naming the table by a path with "/" from its own
# folder, which the Windows check follows from a third folder. A table on another drive than
# the maps is named by its absolute path.
case_named_maps() {
  new_case named_maps
  local dir
  for dir in "$linux" "$windows"; do
    mkdir -p "$dir/tables" "$dir/maps out" "$dir/away"
    cp "$sample" "$dir/tables/cell.txt"
  done
  run_linux "$linux/tables" "" cell.txt --side -1 --output "../maps out/cell up.bfm"
  run_windows "$windows/tables" "" cell.txt --side -1 --output '..\maps out\cell up.bfm'
  expect_status "$windows/tables" 0
  same_maps "$linux" "$windows"
  grep -q '"name": "../tables/cell.txt"' "$windows/maps out/cell up.bfm.json" ||
    fail "the record does not name ../tables/cell.txt"
  run_check linux "$linux/away" "../maps out/cell up.bfm"
  run_check windows "$windows/away" '..\maps out\cell up.bfm'
  expect_status "$windows/away" 0
  grep -q 'not checked against its table' "$windows/away/.out" && fail "the check did not find the table"

  # The table on drive C: (the prefix's own), the maps on Z:.
  local prefix drive_c
  prefix=$(prefix_of_set)
  drive_c=${WINEPREFIX:-$prefix}/drive_c
  if [[ -d "$drive_c" ]]; then
    rm -rf "$drive_c/cavmap-named"
    mkdir -p "$drive_c/cavmap-named"
    cp "$sample" "$drive_c/cavmap-named/cell.txt"
    run_windows "$windows/away" "" 'C:\cavmap-named\cell.txt' --side 1 -o far
    expect_status "$windows/away" 0
    grep -q '"name": "C:/cavmap-named/cell.txt"' "$windows/away/far.bfm.json" ||
      fail "the record names $(grep -m1 '"name"' "$windows/away/far.bfm.json")"
    run_check windows "$windows/away" far.bfm
    expect_status "$windows/away" 0
    grep -q 'not checked against its table' "$windows/away/.out" && fail "the check did not find the table on C:"
    rm -rf "$drive_c/cavmap-named"
  fi
}

# Every kind of stop, with its status: the same words, the same maps (none) as on Linux.
case_stops() {
  local name input args
  while IFS='|' read -r name input args; do
    new_case "stops/$name"
    put_in_both "$sample" tm011.txt
    printf 'no table here\n' >"$case_dir/notes.txt"
    put_in_both "$case_dir/notes.txt" notes.txt
    printf '\030\0\0\0%024d\030\0\0\0' 0 >"$case_dir/cell.T7.bfm"
    put_in_both "$case_dir/cell.T7.bfm" cell.T7.bfm
    printf '0 2 2 2\n2856\n0 2 2\n1 2 3 4\n' >"$case_dir/typo.T7"
    put_in_both "$case_dir/typo.T7" typo.T7
    # A file that never ends its line: 2 MB of one.
    head -c 2000000 /dev/zero | tr '\0' x >"$case_dir/no_line_end.txt"
    put_in_both "$case_dir/no_line_end.txt" no_line_end.txt
    printf '%b' "$input" >"$case_dir/answers"
    # shellcheck disable=SC2086 # the arguments are split on purpose
    run_linux "$linux" "$case_dir/answers" $args
    # shellcheck disable=SC2086
    run_windows "$windows" "$case_dir/answers" $args
    same_run "$linux" "$windows"
    [[ "$(cat "$windows/.status")" != 0 ]] || fail "$name ended with status 0"
  done <<'EOF'
missing_table|missing.txt\n-1\n|
missing_folder||no_such_folder/tm011.txt --side -1
side_refused|tm011.txt\n2\n|
not_a_field_table|notes.txt\n-1\n|
map_given_as_the_table||cell.T7.bfm --side -1
t7_header_with_a_typo||typo.T7 --side -1
side_not_a_number|tm011.txt\nabc\n|
end_of_answers|tm011.txt\n|
bad_command_line||tm011.txt --side 3
no_line_end||no_line_end.txt --side -1
EOF
}

# Names that Windows refuses: a table named by one is missing, with the stop of a missing
# table; a map name that is a device's is the failure report, not a map that vanished.
case_names_windows_refuses() {
  new_case names_windows_refuses
  local name
  for name in 'a:b' CON 'NUL'; do
    run_windows "$windows" "" "$name" --side -1
    expect_status "$windows" 2
    grep -qF " File $name" "$windows/.out" || fail "$name: no missing-table message"
  done
  cp "$sample" "$windows/tm011.txt"
  ln -s /dev/null "$windows/tm011.txt.asc"  # a device to Windows
  run_windows "$windows" "" tm011.txt --side -1
  expect_status "$windows" 1
  grep -q '^open: ' "$windows/.err" || fail "no failure report for a device as a map"
  grep -qF 'apparent state: unit 45 named tm011.txt.asc' "$windows/.err" ||
    fail "the report does not name the text map"
}

# A write that fails (the file size limit stands for a full disk): the failure report, the
# old maps left as they were and no new map left behind, as on Linux. Only the system's
# reason differs (Wine reports the limit as a general failure), and so the plain words
# after the report.
case_failed_write() {
  new_case failed_write
  put_in_both "$sample" tm011.txt
  put_old_maps tm011.txt
  (trap '' XFSZ; ulimit -f 2048; run_linux "$linux" "" tm011.txt --side -1)
  (trap '' XFSZ; ulimit -f 2048; run_windows "$windows" "" tm011.txt --side -1)
  expect_status "$windows" 1
  same_status "$linux" "$windows"
  cmp -s "$linux/.out" "$windows/.out" || fail "transcripts differ"
  grep -q '^write: ' "$windows/.err" || fail "no failure report"
  cmp -s <(sed -n 2,4p "$linux/.err") <(sed -n 2,4p "$windows/.err") || {
    fail "reports differ"
    diff "$linux/.err" "$windows/.err" >&2
  }
  same_maps "$linux" "$windows"
  grep -q 'old text map' "$windows/tm011.txt.asc" || fail "the old text map was changed"
  grep -q 'an old record' "$windows/tm011.txt.bfm.json" || fail "the old record was changed"
  no_new_maps_left
}

# The scratch file lies in the folder of TMP (TMPDIR unset), and is gone after the run.
# Wine gives a program its own TMP and TEMP, so they are set inside Windows, by cmd (whose
# set takes the value up to the "&&", so the path has no blank).
case_scratch_in_tmp() {
  new_case scratch_in_tmp
  cp "$sample" "$windows/tm011.txt"
  mkdir -p "$case_dir/scratch"
  local scratch exe
  scratch=$(windows_path "$case_dir/scratch")
  exe=$(windows_path "$CAVMAP_EXE")
  (cd "$windows" && "$WINE64" cmd /c "set TMPDIR=&& set TMP=$scratch&& set TEMP=$scratch&& $exe tm011.txt --side -1" \
    </dev/null >.out 2>.err)
  echo $? >"$windows/.status"
  expect_status "$windows" 0
  cp "$sample" "$linux/tm011.txt"
  run_linux "$linux" "" tm011.txt --side -1
  same_run "$linux" "$windows"
  [[ -z "$(ls -A "$case_dir/scratch")" ]] || fail "left in the scratch folder: $(ls -A "$case_dir/scratch")"

  # A scratch folder that does not exist is the failure report that names the file.
  (cd "$windows" && "$WINE64" cmd /c "set TMPDIR=&& set TMP=$scratch\\missing&& set TEMP=$scratch\\missing&& $exe tm011.txt --side -1" \
    </dev/null >.out 2>.err)
  echo $? >"$windows/.status"
  expect_status "$windows" 1
  grep -q '^open: ' "$windows/.err" || fail "no failure report for a missing scratch folder"
  grep -qF "apparent state: unit 60 named $scratch\\missing\\cavmap" "$windows/.err" ||
    fail "the report does not name the scratch file in TMP: $(cat "$windows/.err")"
  grep -qF 'in the folder named by TMPDIR, or else TMP or TEMP: set TMPDIR' "$windows/.err" ||
    fail "the plain words do not name the Windows settings"
}

# A TMPDIR of about 263 characters that exists is used as it stands, as on Linux: the
# scratch file's name is too long, the same failure report (its path with Windows'
# separator before the file's name) and status as on Linux. One that is not a folder is the
# system's failure to open, as on Linux.
case_overlong_tmpdir() {
  new_case overlong_tmpdir
  put_in_both "$sample" tm011.txt
  local long=$case_dir/scratch
  while ((${#long} < 263)); do long=$long/$(printf 'd%.0s' {1..40}); done
  long=${long:0:263}
  long=${long%/}
  mkdir -p "$long"
  ((${#long} >= 260)) || fail "the folder's path has only ${#long} characters"
  TMPDIR=$long run_linux "$linux" "" tm011.txt --side -1
  TMPDIR=$long run_windows "$windows" "" tm011.txt --side -1
  expect_status "$linux" 1
  same_status "$linux" "$windows"
  [[ "$(head -1 "$windows/.err")" == 'open: Temporary file name (TMPDIR?) too long' ]] ||
    fail "Windows: $(head -1 "$windows/.err")"
  cmp -s <(head -1 "$linux/.err") <(head -1 "$windows/.err") || fail "first lines differ"
  [[ "$(sed -n 2p "$linux/.err")" == "apparent state: unit 60 named $long/cavmapXXXXXX" ]] ||
    fail "Linux: $(sed -n 2p "$linux/.err")"
  [[ "$(sed -n 2p "$windows/.err")" == "apparent state: unit 60 named $long\\cavmapXXXXXX" ]] ||
    fail "Windows: $(sed -n 2p "$windows/.err")"
  cmp -s <(sed -n 3,4p "$linux/.err") <(sed -n 3,4p "$windows/.err") || fail "reports differ"
  grep -qF "would be longer than 255 bytes: set TMPDIR to a folder with a shorter path." \
    "$windows/.err" || fail "no plain words for the long name: $(tail -1 "$windows/.err")"
  cmp -s "$linux/.out" "$windows/.out" || fail "transcripts differ"
  # Wine keeps a folder of its own in TMPDIR; the program leaves nothing there.
  [[ -z "$(ls -A "$long" | grep -v '^wine-')" ]] || fail "left in the scratch folder: $(ls -A "$long")"
  no_new_maps_left

  # A file as TMPDIR, set inside Windows (Wine itself would not start with it).
  printf 'a file\n' >"$case_dir/not_a_folder"
  local file exe
  file=$(windows_path "$case_dir/not_a_folder")
  exe=$(windows_path "$CAVMAP_EXE")
  TMPDIR=$case_dir/not_a_folder run_linux "$linux" "" tm011.txt --side -1
  (cd "$windows" && "$WINE64" cmd /c "set TMPDIR=$file&& $exe tm011.txt --side -1" \
    </dev/null >.out 2>.err)
  echo $? >"$windows/.status"
  expect_status "$windows" 1
  same_status "$linux" "$windows"
  grep -q '^open: ' "$windows/.err" || fail "no failure report for a file as TMPDIR"
  grep -qF "apparent state: unit 60 named $file\\cavmap" "$windows/.err" ||
    fail "the report does not name the scratch file in TMPDIR: $(cat "$windows/.err")"
}

# Ctrl-C (Wine hands the interrupt signal to the program as Ctrl-C) while the run waits for
# the offset: "Interrupt", status 1, the scratch file gone, as on Linux. TMPDIR passes
# through Wine; Wine keeps a folder of its own there, which is not the program's.
case_interrupt() {
  new_case interrupt
  put_in_both "$sample" tm011.txt
  put_old_maps tm011.txt
  local system dir program pid feeder
  for system in linux windows; do
    dir=$case_dir/$system
    mkdir -p "$dir/scratch"
    mkfifo "$dir/answers"
    (printf 'tm011.txt\n-1\n'; sleep 30) >"$dir/answers" &
    feeder=$!
    if [[ $system == linux ]]; then
      (cd "$dir" && TMPDIR=$dir/scratch exec "$linux_cavmap" <answers >.out 2>.err) &
    else
      (cd "$dir" && TMPDIR=$dir/scratch exec "$WINE64" "$CAVMAP_EXE" <answers >.out 2>.err) &
    fi
    pid=$!
    # Waits for the offset question, when the maps and the scratch file are open.
    for _ in $(seq 1 300); do
      grep -q 'Enter dipole offset' "$dir/.out" 2>/dev/null && break
      sleep 0.1
    done
    sleep 0.5
    # On Linux the scratch file has no name from the start; on Windows it has one until
    # the system deletes it.
    if [[ $system == windows ]]; then
      ls "$dir/scratch" | grep -q '^cavmap' || fail "no scratch file in TMPDIR while running"
    fi
    kill -INT "$pid"
    wait "$pid"
    echo $? >"$dir/.status"
    kill "$feeder" 2>/dev/null
    wait "$feeder" 2>/dev/null
    ! ls "$dir/scratch" | grep -q '^cavmap' || fail "$system: the scratch file was left behind"
    rm -rf "$dir/scratch" "$dir/answers"
  done
  expect_status "$windows" 1
  same_run "$linux" "$windows"
  no_new_maps_left
}

# The hidden new files of the table's maps and record in a folder, one name a line.
new_files_in() {
  (cd "$1" && find . -maxdepth 1 -name '.tm011.txt.*.cavmap-*' | sort)
}

# A run killed outright (the wine process gets SIGKILL) leaves its hidden new maps and
# record; the next run that completes the same maps removes them, but not those of a run that is still
# running, whose handles keep them in use. That run completes too, with whole maps.
case_killed_run_leftovers() {
  new_case killed_run_leftovers
  put_in_both "$sample" tm011.txt
  run_linux "$linux" "" tm011.txt --side -1
  local dir=$windows pid waiting before after
  mkfifo "$dir/answers"
  start_waiting_run() {  # leaves the run waiting for the offset, its input on descriptor 7
    (cd "$dir" && exec "$WINE64" "$CAVMAP_EXE" <answers >.waiting.out 2>.waiting.err) &
    pid=$!
    exec 7>"$dir/answers"
    printf 'tm011.txt\n-1\n' >&7
    for _ in $(seq 1 300); do
      grep -q 'Enter dipole offset' "$dir/.waiting.out" 2>/dev/null && break
      sleep 0.1
    done
  }
  start_waiting_run
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  exec 7>&-
  before=$(new_files_in "$dir")
  [[ $(wc -l <<<"$before") == 3 ]] ||
    fail "the killed run left [$before], not three new files (maps and record)"

  start_waiting_run
  waiting=$(comm -13 <(echo "$before") <(new_files_in "$dir"))
  [[ $(wc -l <<<"$waiting") == 3 ]] ||
    fail "the waiting run has [$waiting], not three new files (maps and record)"
  run_windows "$dir" "" tm011.txt --side -1
  expect_status "$dir" 0
  after=$(new_files_in "$dir")
  [[ "$after" == "$waiting" ]] || fail "left after the second run: [$after], not [$waiting]"

  printf '0\n' >&7
  exec 7>&-
  wait "$pid"
  [[ $? == 0 ]] || fail "the waiting run did not complete: $(cat "$dir/.waiting.err")"
  rm -f "$dir/answers" "$dir/.waiting.out" "$dir/.waiting.err"
  no_new_maps_left
  same_maps "$linux" "$windows"
}

# Without the text map: the same transcript, binary map and record as on Linux, and the old text
# map removed.
case_without_text_map() {
  new_case without_text_map
  put_in_both "$sample" tm011.txt
  put_old_maps tm011.txt
  run_linux "$linux" "" tm011.txt --side -1 --no-asc
  run_windows "$windows" "" tm011.txt --side -1 --no-asc
  expect_status "$windows" 0
  same_run "$linux" "$windows"
  [[ ! -e "$windows/tm011.txt.asc" ]] || fail "the old text map is still there"
  no_new_maps_left
}

# The library's fused multiply-add and both interpolation kernels, checked bit for bit.
case_fused_multiply_add() {
  "$WINE64" "${KERNEL_CHECK:?}" </dev/null
}

# The halfway cases of the fmaf the Windows build links in place of the runtime's, against
# their exact results; unlike the comparison above they need no instruction to compare with.
case_fmaf_halfway_cases() {
  "$WINE64" "${FMAF_CHECK:?}" </dev/null
}

# The file operations of the Windows platform layer, in a folder whose name holds a blank.
case_platform_files() {
  new_case platform_files
  mkdir -p "$windows/my cells"
  "$WINE64" "${PLATFORM_CHECK:?}" "$(windows_path "$windows/my cells")" </dev/null
}

# The Windows release archive: the program converts the sample it comes with, the check
# beside it finds the map consistent, and the package beside them reads the map with
# python -m cavmap_plot. The zip's README is the one written for Windows users. The page
# cavmap.html lies beside the programs when the web build has made it (CAVMAP_PAGE), and the
# packing says whether it does.
case_release_archive() {
  new_case release_archive
  local windows_build version
  windows_build=$(dirname "$CAVMAP_EXE")
  version=$("$linux_cavmap" --version | awk '{print $2; exit}')
  (cd "$windows_build" && cpack -B "$case_dir/packages" >"$case_dir/packing" 2>&1) || fail "cpack"
  local zip=$case_dir/packages/cavmap-$version-win64.zip
  [[ -f "$zip" ]] || {
    fail "no zip: $(ls "$case_dir/packages")"
    return 1
  }
  (cd "$windows" && unzip -q "$zip") || fail "unzip"
  local folder=$windows/cavmap-$version-win64
  local file
  for file in cavmap.exe cavmap-check.exe README.txt docs/windows.md docs/check.md tm011.txt \
    cavmap_plot/__main__.py; do
    [[ -f "$folder/$file" ]] || fail "$file is not in the zip"
  done
  # Nothing but Windows' own DLLs: the kernel and the C runtime.
  local objdump dlls
  objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)
  for file in cavmap.exe cavmap-check.exe; do
    dlls=$("$objdump" -p "$folder/$file" | awk '/DLL Name:/ {print $3}' | sort | tr '\n' ' ')
    [[ "$dlls" == "KERNEL32.dll msvcrt.dll " ]] || fail "$file needs the DLLs $dlls"
  done
  # packaging/windows/README.txt with CR LF line ends, for every Notepad.
  cmp -s <(sed 's/$/\r/' "$SOURCE_DIR/packaging/windows/README.txt") "$folder/README.txt" ||
    fail "README.txt in the zip is not packaging/windows/README.txt with CR LF line ends"
  [[ ! -e "$folder/README.md" ]] || fail "the zip has the repository's README.md"
  if [[ -f "${CAVMAP_PAGE:-}" ]]; then
    grep -qF "The page cavmap.html is included" "$case_dir/packing" ||
      fail "the packing does not say that the page is included"
    cmp -s "$CAVMAP_PAGE" "$folder/cavmap.html" || fail "cavmap.html in the zip is not $CAVMAP_PAGE"
  else
    grep -qF "The page cavmap.html is not included" "$case_dir/packing" ||
      fail "the packing does not say that the page is left out"
    [[ ! -e "$folder/cavmap.html" ]] || fail "the zip has a page that was not built"
  fi
  run_windows "$folder" "" tm011.txt --side -1
  expect_status "$folder" 0
  (cd "$folder" && "$WINE64" cavmap-check.exe tm011.txt.bfm --frequency 3023.7 </dev/null \
    >.check 2>&1)
  [[ $? == 0 ]] || fail "cavmap-check.exe from the zip: $(tail -1 "$folder/.check")"
  grep -q '^verdict: consistent$' "$folder/.check" ||
    fail "cavmap-check.exe from the zip: $(tail -1 "$folder/.check")"
  (cd "$folder" && /usr/bin/python3 -m cavmap_plot --check tm011.txt.bfm >/dev/null) ||
    fail "python -m cavmap_plot does not read the map in the unzipped folder"
}

# --- The check ---

# run_check SYSTEM DIR ARGS...: cavmap-check of that system (linux or windows) in DIR,
# leaving DIR/.out, DIR/.err and DIR/.status. The Windows program gets its arguments as
# Command Prompt hands them over: a `*` is the program's to expand.
run_check() {
  local system=$1 dir=$2
  shift 2
  if [[ $system == linux ]]; then
    (cd "$dir" && "$linux_check" "$@" </dev/null >.out 2>.err)
  else
    (cd "$dir" && "$WINE64" "${CHECK_EXE:?}" "$@" </dev/null >.out 2>.err)
  fi
  echo $? >"$dir/.status"
}

# The same report and summary, standard error and status, line ends aside; and the same
# FILES, when named (a CSV file).
same_check() {  # same_check LINUX_DIR WINDOWS_DIR [FILE...]
  local linux_dir=$1 windows_dir=$2 file
  shift 2
  for file in .out .err "$@"; do
    cmp -s <(tr -d '\r' <"$linux_dir/$file") <(tr -d '\r' <"$windows_dir/$file") || {
      fail "$file differs"
      diff <(tr -d '\r' <"$linux_dir/$file") <(tr -d '\r' <"$windows_dir/$file") | head -20 >&2
    }
  done
  same_status "$linux_dir" "$windows_dir"
}

# The same JSON text, but for the last digits of its reals: the two C libraries' sine,
# cosine and exponential may differ in the last bit, which the shortest decimals that read
# back as the same double show (the report rounds them away). Everything else is the same
# byte for byte: keys, their order, texts, the layout; every real within 1e-9 of itself (a
# difference of two close figures loses digits), or 1e-12 near zero.
same_json_check() {  # same_json_check LINUX_DIR WINDOWS_DIR
  local linux_dir=$1 windows_dir=$2
  /usr/bin/python3 - "$linux_dir/.out" "$windows_dir/.out" <<'PYTHON' || fail "the JSON differs"
import json, math, re, sys

texts = [open(name, encoding="utf-8").read().replace("\r", "") for name in sys.argv[1:]]
real = re.compile(r"-?\d+\.\d+(?:e[-+]?\d+)?|-?\d+e[-+]?\d+")
if real.sub("R", texts[0]) != real.sub("R", texts[1]):
    sys.exit("the JSON differs beyond its reals")
for a, b in zip(real.findall(texts[0]), real.findall(texts[1])):
    if not math.isclose(float(a), float(b), rel_tol=1e-9, abs_tol=1e-12):
        sys.exit(f"a real differs: Linux {a}, Windows {b}")
json.loads(texts[1])
PYTHON
  cmp -s "$linux_dir/.err" "$windows_dir/.err" || fail "standard error differs"
  same_status "$linux_dir" "$windows_dir"
}

# The sample's maps (side -1), made by the Linux program, with their record and the table,
# in both folders, under the table name NAME (tm011.txt by default).
put_sample_maps() {  # put_sample_maps [NAME]
  put_converted "$sample" "${1:-tm011.txt}"
}

put_converted() {  # put_converted TABLE NAME: TABLE converted as NAME, side -1, in both folders
  local table=$1 name=$2
  cp "$table" "$linux/$name"
  (cd "$linux" && "$linux_cavmap" "$name" --side -1 >/dev/null) || fail "the conversion of $name"
  cp "$linux/$name" "$linux/$name.bfm" "$linux/$name.bfm.json" "$windows/"
}

# The sample's map at its frequency: consistent, status 0, the same report; and as JSON (the
# same but for the last digits of reals).
case_check_sample() {
  new_case check_sample
  put_sample_maps
  run_check linux "$linux" tm011.txt.bfm --frequency 3023.7
  run_check windows "$windows" tm011.txt.bfm --frequency 3023.7
  expect_status "$windows" 0
  grep -q '^verdict: consistent$' "$windows/.out" || fail "not consistent: $(tail -1 "$windows/.out")"
  same_check "$linux" "$windows"
  run_check linux "$linux" tm011.txt.bfm --frequency 3023.7 --json
  run_check windows "$windows" tm011.txt.bfm --frequency 3023.7 --json
  expect_status "$windows" 0
  same_json_check "$linux" "$windows"
}

# Findings, status 3: the map checked as the other half of the cavity (the report names the
# side the map matches), and a generated table too coarse for its map.
case_check_finding() {
  new_case check_finding
  put_sample_maps
  run_check linux "$linux" tm011.txt.bfm --side 1
  run_check windows "$windows" tm011.txt.bfm --side 1
  expect_status "$windows" 3
  same_check "$linux" "$windows"
  "$fieldgen" --format t7 --nr 5 --nz 9 --output "$case_dir/COARSE.T7" || fail "fieldgen"
  put_converted "$case_dir/COARSE.T7" COARSE.T7
  run_check linux "$linux" COARSE.T7.bfm
  run_check windows "$windows" COARSE.T7.bfm
  expect_status "$windows" 3
  same_check "$linux" "$windows"
}

# A particle tracked along the axis, whose steps each system's cosine takes: electrons from
# rest (which start only where the field pushes them forward) and slow protons give the same
# report, and so do H- ions, a particle named by its rest energy and charge, and electrons at
# v = c; a particle over the tracking's step budget is not tracked on both, status 0.
case_check_particle() {
  new_case check_particle
  put_sample_maps
  local particle
  for particle in "e --energy 0" "p --energy 2.5" "H- --energy 2.5" "3727.379:+2 --energy 10" \
    "e" "1e6 --energy 1e-6"; do
    # shellcheck disable=SC2086 # the arguments are split on purpose
    run_check linux "$linux" tm011.txt.bfm --frequency 3023.7 --particle $particle
    # shellcheck disable=SC2086
    run_check windows "$windows" tm011.txt.bfm --frequency 3023.7 --particle $particle
    expect_status "$windows" 0
    same_check "$linux" "$windows"
  done
  grep -q 'not verified (not tracked: it needs more than 2000000 steps)' "$windows/.out" ||
    fail "the slow particle is not said to be not tracked: $(tail -1 "$windows/.out")"
}

# Bad input, status 2 with one line naming the file: no map, a file that is no map (text, a
# table, a text map, a record), a record that names a table no longer there; and bad command
# lines, status 64.
case_check_bad_input() {
  local name args status
  while IFS='|' read -r name status args; do
    new_case "check_bad_input/$name"
    put_sample_maps moved.txt
    rm "$linux/moved.txt" "$windows/moved.txt"
    printf 'not a map\n' >"$linux/notes.bfm"
    cp "$sample" "$linux/table.txt"
    cp "$linux/notes.bfm" "$linux/table.txt" "$linux/moved.txt.asc" "$windows/"
    # shellcheck disable=SC2086 # the arguments are split on purpose
    run_check linux "$linux" $args
    # shellcheck disable=SC2086
    run_check windows "$windows" $args
    expect_status "$windows" "$status"
    same_check "$linux" "$windows"
  done <<'EOF'
missing_map|2|missing.bfm
not_a_map|2|notes.bfm
table_as_map|2|table.txt
text_map_as_map|2|moved.txt.asc
record_as_map|2|moved.txt.bfm.json
table_missing|2|moved.txt.bfm
bad_option|64|moved.txt.bfm --side 2
no_map|64|
EOF
}

# Several maps, named by `*.bfm`: expanded by the shell on Linux and by the program on
# Windows. Each map's report, then the summary and its CSV file, and the worst status (2:
# one map cannot be read). Then the two consistent maps alone, status 0, as one JSON array
# (the same but for the last digits of reals).
# The side 1 and side -1 maps of a generated half cell checked as one cell: the same section
# of the pair, summary, CSV (its pair columns) and JSON (its pair objects).
case_check_cell_pair() {
  new_case check_cell_pair
  "$fieldgen" --half --output "$case_dir/half.txt" || fail "fieldgen"
  local side folder
  for side in 1 -1; do
    folder=side$side
    mkdir -p "$linux/$folder" "$windows/$folder"
    cp "$case_dir/half.txt" "$linux/$folder/"
    (cd "$linux/$folder" && "$linux_cavmap" half.txt --side "$side" --no-asc >/dev/null) ||
      fail "the conversion of side $side"
    cp "$linux/$folder/half.txt" "$linux/$folder/half.txt.bfm" "$linux/$folder/half.txt.bfm.json" \
      "$windows/$folder/"
  done
  run_check linux "$linux" side-1/half.txt.bfm side1/half.txt.bfm --frequency 3023.7 \
    --particle p --energy 2.5 --gain 0.1 --csv pair.csv
  run_check windows "$windows" side-1/half.txt.bfm side1/half.txt.bfm --frequency 3023.7 \
    --particle p --energy 2.5 --gain 0.1 --csv pair.csv
  expect_status "$windows" 0
  same_check "$linux" "$windows" pair.csv
  grep -q '^9\. the cell of two maps' "$windows/.out" || fail "no section of the cell of two maps"
  run_check linux "$linux" side1/half.txt.bfm side-1/half.txt.bfm --frequency 3023.7 --json
  run_check windows "$windows" side1/half.txt.bfm side-1/half.txt.bfm --frequency 3023.7 --json
  expect_status "$windows" 0
  same_json_check "$linux" "$windows"
}

case_check_several_maps() {
  new_case check_several_maps
  put_sample_maps a_sample.txt
  "$fieldgen" --format t7 --output "$case_dir/b_cavity.t7" || fail "fieldgen"
  put_converted "$case_dir/b_cavity.t7" b_cavity.t7
  "$fieldgen" --format sf7 --nr 5 --nz 9 --output "$case_dir/c_coarse.txt" || fail "fieldgen"
  put_converted "$case_dir/c_coarse.txt" c_coarse.txt
  printf 'not a map\n' >"$linux/d_broken.bfm"
  cp "$linux/d_broken.bfm" "$windows/"
  local names
  mapfile -t names < <(cd "$linux" && printf '%s\n' *.bfm)
  [[ ${#names[@]} == 4 ]] || fail "the Linux shell made [${names[*]}] of *.bfm"
  run_check linux "$linux" "${names[@]}" --csv summary.csv
  run_check windows "$windows" '*.bfm' --csv summary.csv
  expect_status "$windows" 2
  same_check "$linux" "$windows" summary.csv
  grep -q '^summary of 4 maps' "$windows/.out" || fail "no summary of the 4 maps"
  [[ $(wc -l <"$windows/summary.csv") == 5 ]] || fail "the CSV has not a header and 4 rows"

  run_check linux "$linux" a_sample.txt.bfm b_cavity.t7.bfm --json
  run_check windows "$windows" '?_sample*.bfm' 'b_*.bfm' --json
  expect_status "$windows" 0
  same_json_check "$linux" "$windows"
}

# --- Set-up and clean-up ---

setup() {
  mkdir -p "$STATE_DIR"
  # Always built (at once when it is up to date), so it is the program of these sources.
  echo "Building the Linux program for the comparisons in $linux_build"
  (cd "$SOURCE_DIR" && { [[ -f build/CMakeCache.txt ]] || cmake --preset default >/dev/null; } &&
    cmake --build build -j2 --target cavmap cavmap-check cavmap_fieldgen >/dev/null) || return 1
  local prefix
  prefix=$(mktemp -d "${TMPDIR:-/tmp}/cavmap-wine.XXXXXX")
  echo "$prefix" >"$STATE_DIR/prefix"
  export WINEPREFIX=$prefix
  # Kept running until the clean-up, so that each case's program starts at once.
  # Its output goes nowhere: a test whose output pipe it held would never end.
  "$WINESERVER" -p </dev/null >/dev/null 2>&1 || return 1
  "$WINE64" cmd /c exit >/dev/null 2>&1 </dev/null
  # A program of the prefix runs, with the set's own variables.
  [[ "$("$WINE64" cmd /c 'echo %TMP%' </dev/null 2>/dev/null)" == *[Tt]emp* ]]
}

cleanup() {
  local prefix
  prefix=$(prefix_of_set)
  if [[ -n "$prefix" ]]; then
    WINEPREFIX=$prefix "$WINESERVER" -k 2>/dev/null
    rm -rf "$prefix"
  fi
  rm -rf "$STATE_DIR"
}

action=${1:?setup, cleanup or a case}
case $action in
  setup) setup ;;
  cleanup) cleanup ;;
  *)
    WINEPREFIX=$(prefix_of_set)
    [[ -n "$WINEPREFIX" && -d "$WINEPREFIX" ]] || {
      echo "no Wine prefix: run the set-up first" >&2
      exit 1
    }
    export WINEPREFIX
    "case_$action"
    status=$?
    ((status == 77)) && exit 77
    ((failures == 0 && status == 0)) || exit 1
    echo "passed: $action"
    ;;
esac

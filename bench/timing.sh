# Timing of whole processes for the benchmark scripts, sourced by them. They
# set $work (a scratch folder), $runs (timed runs of each command) and
# $rounds (the rounds the runs are taken in).

# Median wall time of a command in milliseconds; output is thrown away.
# With hyperfine the mean CPU time (user + system) of the runs is left in
# $work/cpu (a loaded machine stretches wall times, not CPU times).
median_ms() {
  local n=$1; shift
  if command -v hyperfine > /dev/null; then
    local quoted
    quoted=$(printf '%q ' "$@")
    # -i: grep and ordovis-query end with status 1 when they find nothing.
    hyperfine -N -i --style none --warmup 3 --runs "$n" --export-csv "$work/t.csv" \
      -- "$quoted" > /dev/null 2>&1
    awk -F, 'NR == 2 { printf "%.2f", ($5 + $6) * 1000 }' "$work/t.csv" > "$work/cpu"
    awk -F, 'NR == 2 { printf "%.2f", $4 * 1000 }' "$work/t.csv"
  else
    local i start end
    echo "-" > "$work/cpu"
    for ((i = 0; i < 3; i++)); do "$@" > /dev/null 2>&1 || true; done
    for ((i = 0; i < n; i++)); do
      start=$(date +%s%N)
      "$@" > /dev/null 2>&1 || true
      end=$(date +%s%N)
      echo $(((end - start) / 1000))
    done | sort -n | awk '{ t[NR] = $1 } END { printf "%.2f", t[int((NR + 1) / 2)] / 1000 }'
  fi
}

ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-") print "-"; else printf "%.2f", a / b }'
}

# The median of the numbers given ("-" when one of them is "-").
median() {
  printf '%s\n' "$@" | sort -g | awk '/^-$/ { none = 1 } { t[NR] = $1 }
    END { if (none) print "-"; else printf "%.2f", (t[int((NR + 1) / 2)] + t[int(NR / 2) + 1]) / 2 }'
}

# Times the command in the array named $3 against the yardstick in the array
# named $2, in rounds that alternate between them, so that a machine that
# speeds up or slows down meanwhile touches both alike; prints a line with
# label $1: the medians of the rounds' wall and CPU times and of their ratios.
compare_with() {
  local label=$1
  local -n yardstick_ref=$2 command_ref=$3
  local r y_ms y_cpu c_ms c_cpu
  local -a y_all y_cpu_all c_all c_cpu_all wall_ratio cpu_ratio
  for ((r = 0; r < rounds; r++)); do
    y_ms=$(median_ms $((runs / rounds)) "${yardstick_ref[@]}")
    y_cpu=$(cat "$work/cpu")
    c_ms=$(median_ms $((runs / rounds)) "${command_ref[@]}")
    c_cpu=$(cat "$work/cpu")
    y_all+=("$y_ms") y_cpu_all+=("$y_cpu") c_all+=("$c_ms") c_cpu_all+=("$c_cpu")
    wall_ratio+=("$(ratio "$c_ms" "$y_ms")") cpu_ratio+=("$(ratio "$c_cpu" "$y_cpu")")
  done
  printf '%-48s %9s ms %9s ms %6s   %7s ms %7s ms %6s\n' "$label" "$(median "${c_all[@]}")" \
    "$(median "${y_all[@]}")" "$(median "${wall_ratio[@]}")" "$(median "${c_cpu_all[@]}")" \
    "$(median "${y_cpu_all[@]}")" "$(median "${cpu_ratio[@]}")"
}

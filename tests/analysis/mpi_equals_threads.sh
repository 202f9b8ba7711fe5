#!/usr/bin/env bash
# `mpirun -np 4 slots sim ... --mpi` reports, bit for bit, what `slots sim ... --threads 4` reports
# for the same seed and chunk size, on both shipped machines. Small chunks give every process
# several groups of chunks, and a last group that is not full.
# Usage: mpi_equals_threads.sh MPIRUN SLOTS WORK_DIR
set -euo pipefail
mpirun=$1 slots=$2
work=$(mktemp -d "$3/mpi-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
extra=()
# Open MPI refuses root unless told, and may count fewer slots than four on a small machine.
if [ "$(id -u)" -eq 0 ]; then extra=(--allow-run-as-root --oversubscribe); fi
# Open MPI's own plugins keep memory they allocate in MPI_Init (unloaded, so unnamed): the leak
# check of a sanitizer build would fail every process on them, not on ours.
mpi_env=(env "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
status=0
for scene in VegasReels GemDrop; do
  args=(sim "$scene" --spins 300001 --chunk-spins 1000 --seed 11 --json)
  "${mpi_env[@]}" "$mpirun" "${extra[@]}" -np 4 "$slots" "${args[@]}" --threads 2 --mpi >"$work/mpi.json" \
    2>"$work/mpi.err" || { echo "$scene: mpirun failed:"; cat "$work/mpi.err"; exit 1; }
  "$slots" "${args[@]}" --threads 4 >"$work/threads.json"
  python3 - "$scene" "$work/mpi.json" "$work/threads.json" <<'PY' || status=1
import json, sys
scene, a, b = sys.argv[1], json.load(open(sys.argv[2])), json.load(open(sys.argv[3]))
for j in (a, b):
    for timing in ("seconds", "spins_per_second", "threads"):
        j.pop(timing, None)
if a["spins"] != 300001:
    sys.exit(f"{scene}: the MPI run reports {a['spins']} spins, not 300001")
diff = sorted(k for k in set(a) | set(b) if a.get(k) != b.get(k))
if diff:
    sys.exit(f"{scene}: the MPI run differs from the threads in {diff}")
print(f"{scene}: 4 processes and 4 threads agree on every figure")
PY
done
exit $status

# Sourced by the checks that hold a built or installed program to the release build: runs the
# example control files with both, in folders under $scratch, and compares what they wrote and
# printed and their status. $release names the release build's ostrel; fail() reports.

run_examples() {  # name, command that runs the program...: its files, stdout and status
  local name=$1 status=0
  shift
  mkdir -p "$scratch/runs/$name"
  cp examples/*.ctl "$scratch/runs/$name/"
  (cd "$scratch/runs/$name" && "$@" >"$scratch/runs/$name.stdout" 2>/dev/null) || status=$?
  echo "$status" >"$scratch/runs/$name.status"
}

# The files depend on the date and hour, so runs that straddle an hour are made again.
same_output_as_release() {  # name, command that runs the program...
  local name=$1 hour
  shift
  while :; do
    rm -rf "$scratch/runs"
    hour=$(date +%F-%H)
    run_examples release "$release"
    run_examples "$name" "$@"
    [ "$(date +%F-%H)" = "$hour" ] && break
  done
  cmp -s "$scratch/runs/release.stdout" "$scratch/runs/$name.stdout" ||
    fail "$name prints other lines than the release build"
  cmp -s "$scratch/runs/release.status" "$scratch/runs/$name.status" ||
    fail "$name ends with another status than the release build"
  diff -r "$scratch/runs/release" "$scratch/runs/$name" >&2 ||
    fail "$name writes other files than the release build"
  echo "$name writes the same $(find "$scratch/runs/$name" -type f ! -name '*.ctl' | wc -l)" \
    "files as the release build, and prints the same"
}

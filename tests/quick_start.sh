#!/usr/bin/env bash
# Runs README.md's quick-start block as a user pastes it into a shell: its
# lines on bash's standard input, which then ends, in a fresh clone of this
# checkout (for the clone line's repository). Every line must work, and the
# sample's table must come out whole.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first indented block after the heading.
block=$(awk '/^## Quick start/ { in_section = 1; next }
             in_section && /^## / { exit }
             in_section && /^    / { started = 1; print substr($0, 5); next }
             in_section && started && !/^$/ { exit }' "$repo/README.md")
[[ -n $block ]] || { echo "quick_start.sh: no quick-start block in README.md" >&2; exit 1; }
block=${block//"<the project's repository>"/"$repo"}

# Another apt-get on the machine holds apt's locks for a while (an unattended
# upgrade, a second build of this project at the same moment): the block's
# apt-get waits, as a user would, rather than failing at once. For dpkg's
# lock apt's own setting says so, in a configuration file of its own (read
# beside the system's); apt-get update does not wait for its lists' lock, so
# builds beside this one also take turns on a lock of ours.
printf 'DPkg::Lock::Timeout "1800";\n' >"$work/apt.conf"
export APT_CONFIG=$work/apt.conf
# The block also installs into /usr/local and runs what it installed there,
# which a quick start beside this one overwrites meanwhile: those two take
# turns as well, so that each runs the program its own install put there.
taking_turns='apt-get() { flock /tmp/permittivity-quick-start-apt.lock apt-get "$@"; }
cmake() {
  if [[ ${1-} == --install ]]; then
    flock /tmp/permittivity-quick-start-usr-local.lock cmake "$@"
  else
    command cmake "$@"
  fi
}
permittivity() { flock /tmp/permittivity-quick-start-usr-local.lock permittivity "$@"; }'

cd "$work"
output=$(bash -e <<<"$taking_turns"$'\n'"$block" 2>&1) || { echo "$output" | tail -n 40; exit 1; }
last_row=$'100\t\t4.28\t1.15\t\t2.08708\t0.275505'
if [[ $output != *"$last_row" ]]; then
  echo "quick_start.sh: the block did not end with the table of 2.5 0.1:" >&2
  echo "$output" | tail -n 20 >&2
  exit 1
fi
echo "quick start: every line of the block ran, and the table came out whole"

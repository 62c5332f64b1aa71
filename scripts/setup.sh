#!/usr/bin/env bash
# Prepares a fresh Debian machine: installs the missing packages of debian-packages.txt and
# creates the per-user log folder (appending to the log never creates it).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

missing=()
while read -r package; do
    [[ -z "$package" || "$package" == \#* ]] && continue
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done < "$here/debian-packages.txt"

# apt-get as root. A freshly booted machine often runs its own package manager for a while: wait
# for its locks rather than fail, and say so. apt waits for the dpkg lock itself (and says it is
# waiting); the package lists' lock has no such time-out, so a refused lock is tried again.
apt_get() {
    local sudo_cmd=() errors deadline=$((SECONDS + 600)) said=""
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    errors=$(mktemp)
    # apt's messages reach the user as they come (its own "waiting for the lock" lines among
    # them) and are kept to tell a refused lock from another failure.
    until ("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@" \
            2>&1 1>&3 | tee "$errors" >&2; exit "${PIPESTATUS[0]}") 3>&1; do
        if ! grep -q "Could not get lock" "$errors" || ((SECONDS >= deadline)); then
            rm -f "$errors"
            return 1
        fi
        [[ -n "$said" ]] || echo "Waiting for another package manager to finish (up to 10 minutes):" \
            "$(grep -m1 "Could not get lock" "$errors" | sed 's/^E: //')"
        said=yes
        sleep 5
    done
    rm -f "$errors"
}

if ((${#missing[@]})); then
    echo "Installing Debian packages: ${missing[*]}"
    if ! apt_get install -y --no-install-recommends "${missing[@]}"; then
        apt_get update
        apt_get install -y --no-install-recommends "${missing[@]}"
    fi
fi

log_folder="${XDG_STATE_HOME:-$HOME/.local/state}/LumakWorks"
mkdir -p -m 0700 "$log_folder"

#!/usr/bin/env bash
# check_udev_rules.sh FILE: a syntax check of a udev rules file. `udevadm verify`
# does it where udev has it (systemd 253 and later); otherwise each rule line must be
# comma-separated KEY[{attr}] OP "value" pairs with keys and operators udev knows.
set -euo pipefail
file="$1"
if udevadm verify --help >/dev/null 2>&1; then
  exec udevadm verify "$file"
fi
awk '
  BEGIN {
    keys = "ACTION DEVPATH KERNEL KERNELS NAME SYMLINK SUBSYSTEM SUBSYSTEMS DRIVER DRIVERS ATTR ATTRS ENV TAG TAGS " \
           "TEST PROGRAM RESULT OWNER GROUP MODE LABEL GOTO IMPORT RUN OPTIONS SYSCTL CONST SECLABEL"
    n = split(keys, list, " "); for (i = 1; i <= n; i++) known[list[i]] = 1
    bad = 0
  }
  /^[[:space:]]*(#|$)/ { next }
  {
    line = $0; sub(/[[:space:]]+$/, "", line)
    while (length(line) > 0) {
      if (!match(line, /^[[:space:]]*[A-Z_]+(\{[^}]+\})?[[:space:]]*(==|!=|\+=|-=|:=|=)[[:space:]]*"[^"]*"/)) {
        printf "%s:%d: cannot read the rule from: %s\n", FILENAME, NR, line; bad = 1; break
      }
      pair = substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH)
      key = pair; sub(/^[[:space:]]*/, "", key); sub(/[{[:space:]=!+:-].*/, "", key)
      if (!(key in known)) { printf "%s:%d: unknown key %s\n", FILENAME, NR, key; bad = 1 }
      if (line ~ /^[[:space:]]*,/) { sub(/^[[:space:]]*,/, "", line); if (line ~ /^[[:space:]]*$/) { printf "%s:%d: trailing comma\n", FILENAME, NR; bad = 1 } }
      else if (line !~ /^[[:space:]]*$/) { printf "%s:%d: missing comma before: %s\n", FILENAME, NR, line; bad = 1; break }
    }
    if ($0 ~ /GOTO="/) { g = $0; sub(/.*GOTO="/, "", g); sub(/".*/, "", g); gotos[g] = NR }
    if ($0 ~ /LABEL="/) { l = $0; sub(/.*LABEL="/, "", l); sub(/".*/, "", l); labels[l] = 1 }
  }
  END {
    for (g in gotos) if (!(g in labels)) { printf "%s:%d: GOTO to a missing LABEL %s\n", FILENAME, gotos[g], g; bad = 1 }
    exit bad
  }
' "$file"

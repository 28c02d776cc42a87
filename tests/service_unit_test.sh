#!/usr/bin/env bash
# The address server's unit as installed: cmake --install under a fresh
# install root writes a unit for that root, and systemd accepts it
# (systemd-analyze verify). Skipped (77) where systemd-analyze is missing.
# Usage: service_unit_test.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
root=$2/root
command -v systemd-analyze >/dev/null || { echo "systemd-analyze missing: skipped"; exit 77; }
rm -rf "$root"
cmake --install "$build" --prefix "$root" >/dev/null
unit=$root/systemd/ztvcd.service
grep -qx "ExecStart=$root/bin/nuvsvcd $root/cfg/config.svc" "$unit"
grep -qx "Type=notify" "$unit"
test -x "$root/bin/nuvsvcd"
test -f "$root/lib/libnuvcass.so"
test -f "$root/cfg/config.svc"
# The account settings are the site's, readable by root only.
install -m 600 /dev/null "$root/cfg/ams_account.env"
systemd-analyze verify "$unit"
# A second install keeps the site's configuration.
echo "# site" >> "$root/cfg/config.svc"
cmake --install "$build" --prefix "$root" >/dev/null
tail -1 "$root/cfg/config.svc" | grep -qx "# site"
echo "unit verified"

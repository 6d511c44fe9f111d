#!/usr/bin/env bash
# Opening a large vault beside KeePassXC's command-line client (Debian's keepassxc) with the
# same entries: for 10,000 and 100,000 entries of the item benchmark's shape (title, user name,
# password, URL, notes and a one-time-code secret), the time `keepassxc-cli db-info` takes to
# open the database, less its time on an empty one with the same key settings (what is left is
# reading the entries), and its peak resident memory; beside them, in the same run,
# itemstate_bench's opening from the cache file and its resident memory. The ratios are ours
# over KeePassXC's.
#
#   bench/vault_open_compare.sh        (TAMSORA_BUILD_DIR picks the build folder)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${TAMSORA_BUILD_DIR:-build}"
bench="$here/$build_dir/bench/itemstate_bench"
[ -x "$bench" ] || { echo "vault_open_compare: $bench is not built" >&2; exit 1; }
command -v keepassxc-cli >/dev/null || {
  echo "vault_open_compare: keepassxc-cli is not installed (apt-get install keepassxc)" >&2
  exit 1
}

work="$(mktemp -d /tmp/tamsora-open-compare.XXXXXX)"
trap 'rm -rf "$work"' EXIT
head -c 64 /dev/urandom >"$work/key"

# A KeePass XML export of `count` entries, imported into a database opened by the key file.
make_database() {
  local count="$1" db="$2"
  python3 - "$count" "$work/entries.xml" <<'PY'
import base64, sys, uuid
count, path = int(sys.argv[1]), sys.argv[2]
with open(path, "w", encoding="utf-8") as out:
    out.write('<?xml version="1.0" encoding="utf-8"?>\n<KeePassFile><Meta><Generator>bench</Generator></Meta>'
              '<Root><Group><UUID>%s</UUID><Name>Root</Name>\n' % base64.b64encode(uuid.uuid4().bytes).decode())
    for i in range(count):
        fields = [("Title", "站点 %d" % i), ("UserName", "user%d@example.com" % i),
                  ("Password", "Pa55-%d-word!" % i), ("URL", "https://login.example.com/%d" % i),
                  ("Notes", "第 %d 个账号的备注" % i), ("otp", "otpauth://totp/x?secret=JBSWY3DPEHPK3PXP")]
        out.write("<Entry><UUID>%s</UUID>" % base64.b64encode(uuid.uuid4().bytes).decode())
        for key, value in fields:
            out.write("<String><Key>%s</Key><Value>%s</Value></String>" % (key, value))
        out.write("</Entry>\n")
    out.write("</Group></Root></KeePassFile>\n")
PY
  keepassxc-cli import -q --set-key-file "$work/key" -t 100 "$work/entries.xml" "$db" >/dev/null
}

# The median wall time in milliseconds of opening `db` five times, and the peak resident
# memory in MiB of the last opening.
open_figures() {
  local db="$1" times=() i start end
  for i in 1 2 3 4 5 6; do
    start=$(date +%s%N)
    /usr/bin/time -f "%M" -o "$work/rss" keepassxc-cli db-info -q --no-password -k "$work/key" "$db" >/dev/null
    end=$(date +%s%N)
    # The first opening warms the caches.
    [ "$i" -gt 1 ] && times+=($(((end - start) / 1000000)))
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
  echo "$median $(($(cat "$work/rss") / 1024))"
}

make_database 0 "$work/empty.kdbx"
read -r empty_ms empty_mib < <(open_figures "$work/empty.kdbx")
echo "keepassxc-cli, empty database: ${empty_ms} ms, ${empty_mib} MiB"

"$here/scripts/with-session" "$bench" --benchmark_filter='BM_OpenVaultFromCacheFile' \
  --benchmark_format=json >"$work/ours.json" 2>/dev/null

for count in 10000 100000; do
  make_database "$count" "$work/db$count.kdbx"
  read -r ms mib < <(open_figures "$work/db$count.kdbx")
  python3 - "$work/ours.json" "$count" "$ms" "$empty_ms" "$mib" <<'PY'
import json, sys
ours_file, count, ms, empty_ms, mib = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
runs = [b for b in json.load(open(ours_file))["benchmarks"] if b["name"].startswith("BM_OpenVaultFromCacheFile/%d/" % count)]
ours = runs[0]
open_ms = ours["real_time"]
reading = max(ms - empty_ms, 1)
print("%d entries: keepassxc-cli open %d ms (%d ms past the empty one), %d MiB peak" % (count, ms, reading, mib))
print("%d items: ours from the cache %.0f ms, %.0f MiB resident after the last opening" %
      (count, open_ms, ours.get("rss_last_MiB", 0)))
print("  ratio of opening: %.2fx of the whole keepassxc-cli open, %.2fx of its part past the empty one"
      % (open_ms / ms, open_ms / reading))
print("  ratio of memory: %.2fx" % (ours.get("rss_last_MiB", 0) / max(mib, 1)))
PY
done

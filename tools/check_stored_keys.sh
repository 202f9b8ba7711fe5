#!/usr/bin/env bash
# Every settings-store key is spelled once, in the table of stored keys (src/profile/stored_keys.h);
# the platform's local ad network spells its own two in src/platform/local_ads.h, which the table
# refers to. Code elsewhere names a key through the table, and the settings store knows none.
# Comments may name keys; scene readers list component fields, some of which share a key's name.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
table="$root/src/profile/stored_keys.h"
# The spelling is the first text after "StoredKey Name{", which clang-format may put on the next line.
keys=$(perl -0ne 'while (/StoredKey\s+\w+\{\s*"([A-Za-z]+)"/g) { print "\"$1\"\n" }' "$table")
keys="$keys $(grep -oE 'k[A-Za-z]+Key = "[A-Za-z]+"' "$root/src/platform/local_ads.h" | grep -oE '"[A-Za-z]+"')"
status=0
[ -n "${keys// }" ] || { echo "stored keys: no key found in $table"; exit 1; }
for key in $keys; do
  hits=$(cd "$root" && grep -rnF "$key" src --include='*.cpp' --include='*.h' |
         grep -v '^src/profile/stored_keys.h:' | grep -v '^src/scenes/' |
         grep -v '^src/platform/local_ads.h:.*k[A-Za-z]*Key = ' |
         awk -v k="$key" '{ line = $0; sub(/^[^:]*:[0-9]+:/, "", line); sub(/\/\/.*/, "", line);
                            if (index(line, k) > 0) print $0 }')
  if [ -n "$hits" ]; then
    echo "the stored key $key is spelled outside the table of stored keys (use common::keys):"
    echo "$hits"
    status=1
  fi
done
# A key of the table is written through common::Store, which hands the store the row's
# durability; a store write naming the key itself would commit it as Normal.
direct=$(cd "$root" && grep -rnE 'Set(Int|Float|Double|String)\([^;]*keys::' src --include='*.cpp' --include='*.h' |
         grep -v '^src/profile/stored_keys.h:')
if [ -n "$direct" ]; then
  echo "a stored key is written past common::Store (its durability would be lost):"
  echo "$direct"
  status=1
fi
[ $status -eq 0 ] && echo "stored keys: every key is spelled once, in the table, and written through common::Store"
exit $status

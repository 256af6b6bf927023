#!/usr/bin/env bash
# gdtool against the files the program writes: dump/create round trips are byte-exact,
# passwords are checked, and the exit statuses say what went wrong.
set -u
gdtool=$1
seed=$2
source "$(dirname "$0")/../../common/check.sh"

check "unseed the default data" 0 "$gdtool" unseed "$seed" "$tmp/Data.db"
check "the default data verifies" 0 "$gdtool" check "$tmp/Data.db"
check "dump the default data" 0 "$gdtool" dump "$tmp/Data.db"
cp "$tmp/out" "$tmp/tree.json"
check "create from the dump" 0 "$gdtool" create "$tmp/Again.db" --from "$tmp/tree.json"
same "dump then create gives the same file" "$tmp/Data.db" "$tmp/Again.db"
check "reseed" 0 "$gdtool" seed "$tmp/Default.db" --from "$tmp/tree.json"
same "seed then unseed gives the same data" "$seed" "$tmp/Default.db"

# A protected file: characters outside the basic plane, a stream payload, an unknown kind.
cat >"$tmp/custom.json" <<'JSON'
{"nodes": [
 {"level": 0, "text": "All", "imageIndex": 6, "selectedIndex": 7, "stateIndex": -1, "expandedImageIndex": -1, "overlayIndex": -1, "payload": ""},
 {"level": 1, "text": "Grüße 😀", "imageIndex": 4, "selectedIndex": 4, "stateIndex": -1, "expandedImageIndex": -1, "overlayIndex": -1, "payload": "001606Tahoma02[]00FF000008😀 line\nline"},
 {"level": 1, "text": "stream", "imageIndex": 11, "selectedIndex": 11, "stateIndex": 2, "expandedImageIndex": 3, "overlayIndex": 4, "payloadBase64": "AAECAwT/"},
 {"level": 2, "text": "odd kind", "imageIndex": 7, "selectedIndex": 99, "stateIndex": -1, "expandedImageIndex": -1, "overlayIndex": -1, "payload": "kept"}
]}
JSON
check "create protected" 0 "$gdtool" create "$tmp/P.db" --from "$tmp/custom.json" --password "sécret"
check "right password verifies" 0 "$gdtool" check "$tmp/P.db" --password "sécret"
check "wrong password is refused" 1 "$gdtool" check "$tmp/P.db" --password "secret"
check "dump with the wrong password fails" 1 "$gdtool" dump "$tmp/P.db" --password "nope"
check "dump protected" 0 "$gdtool" dump "$tmp/P.db" --password "sécret"
cp "$tmp/out" "$tmp/p.json"
check "create again from its dump" 0 "$gdtool" create "$tmp/P2.db" --from "$tmp/p.json" --password "sécret"
same "protected round trip is byte-exact" "$tmp/P.db" "$tmp/P2.db"
expect "dump shows the stream as base64 and the text as it is" \
  grep -q '"payloadBase64": "AAECAwT/"' "$tmp/p.json"
expect "dump shows the text as it is" grep -q '😀 line\\nline' "$tmp/p.json"

# Damage and usage.
printf 'garbage' >"$tmp/bad.db"
check "a damaged file" 1 "$gdtool" check "$tmp/bad.db"
check "a damaged file cannot be dumped" 1 "$gdtool" dump "$tmp/bad.db"
check "a missing file" 1 "$gdtool" dump "$tmp/none.db"
check "no command" 2 "$gdtool"
check "unknown command" 2 "$gdtool" frobnicate
check "missing --from" 2 "$gdtool" create "$tmp/x.db"
check "unknown option" 2 "$gdtool" dump "$tmp/Data.db" --colour
printf '{"nodes": 5}' >"$tmp/notree.json"
check "malformed JSON" 1 "$gdtool" create "$tmp/x.db" --from "$tmp/notree.json"

finish

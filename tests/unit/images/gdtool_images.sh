#!/usr/bin/env bash
# gdtool's picture commands against real files: adding, extracting, compacting, changing the
# password, exporting and importing, with the exit statuses 0 (done), 1 (failed), 2 (usage).
set -u
gdtool=$1
source "$(dirname "$0")/../../common/check.sh"
starts_with() { [ "$(head -c "${#2}" "$1" | od -An -tx1 | tr -d ' \n')" = "$3" ]; }

vips gaussnoise "$tmp/a.png" 300 200 || exit 1
vips gaussnoise "$tmp/b.jpg" 1000 500 || exit 1
printf 'not a picture' >"$tmp/junk.png"
cat >"$tmp/tree.json" <<'JSON'
{"nodes": [
 {"level": 0, "text": "All", "imageIndex": 6, "selectedIndex": 7, "stateIndex": -1, "expandedImageIndex": -1, "overlayIndex": -1, "payload": ""},
 {"level": 1, "text": "Manage", "imageIndex": 6, "selectedIndex": 7, "stateIndex": -1, "expandedImageIndex": -1, "overlayIndex": -1, "payload": ""},
 {"level": 1, "text": "Clipboards", "imageIndex": 6, "selectedIndex": 7, "stateIndex": -1, "expandedImageIndex": -1, "overlayIndex": -1, "payload": ""},
 {"level": 1, "text": "Images", "imageIndex": 6, "selectedIndex": 7, "stateIndex": -1, "expandedImageIndex": -1, "overlayIndex": -1, "payload": ""}
]}
JSON
D=$tmp/Data.db
I=$tmp/Images.db
check "create" 0 "$gdtool" create "$D" --from "$tmp/tree.json"
check "add two pictures" 0 "$gdtool" add-image "$D" "$I" "$tmp/a.png" "$tmp/b.jpg" --max-size 800
expect "b.jpg fitted into 800" grep -q '"b.jpg" (5), 800 x 400' "$tmp/out"
check "a file that is no picture" 1 "$gdtool" add-image "$D" "$I" "$tmp/junk.png"
check "dump" 0 "$gdtool" dump "$D"
expect "the items are in the Images menu" grep -q '"text": "a.png"' "$tmp/out"
expect "junk was not added" bash -c "! grep -q junk.png '$tmp/out'"
check "extract as JPEG" 0 "$gdtool" extract-image "$D" "$I" 4 "$tmp/a-out.JPG"
expect "the extracted file is a JPEG" starts_with "$tmp/a-out.JPG" xxx ffd8ff
check "extract the medium rendition" 0 "$gdtool" extract-image "$D" "$I" 5 "$tmp/b-med.png" --medium
expect "the medium rendition is 256 x 128" grep -q '256 x 128' "$tmp/out"
check "extract a folder" 1 "$gdtool" extract-image "$D" "$I" 3 "$tmp/x.png"
check "export the Images menu" 0 "$gdtool" export "$D" "$I" 3 "$tmp/images.gdfld"
check "import it into the root" 0 "$gdtool" import "$D" "$I" "$tmp/images.gdfld" --into 0
check "dump after import" 0 "$gdtool" dump "$D"
expect "the copy is named Images (1)" grep -q '"text": "Images (1)"' "$tmp/out"
check "change the password" 0 "$gdtool" passwd "$D" "$I" --old "" --new "PW"
check "the old password no longer opens the data" 1 "$gdtool" dump "$D"
check "the new one does" 0 "$gdtool" extract-image "$D" "$I" 8 "$tmp/b-again.jpg" --password PW
expect "the re-encrypted picture is 800 x 400" grep -q '800 x 400' "$tmp/out"
size_before=$(stat -c %s "$I")
check "export all data" 0 "$gdtool" export-all "$D" "$I" "$tmp/all.gdall" --password PW
check "import all data" 0 "$gdtool" import "$D" "$I" "$tmp/all.gdall" --password PW
check "compact" 0 "$gdtool" compact "$D" "$I" --password PW
expect "all data imported over itself keeps the image file's size" [ "$(stat -c %s "$I")" -eq "$size_before" ]
check "pictures still open" 0 "$gdtool" extract-image "$D" "$I" 4 "$tmp/a-last.bmp" --password PW
expect "the saved bitmap is a BMP" starts_with "$tmp/a-last.bmp" xx 424d
head -c 100 "$tmp/images.gdfld" >"$tmp/cut.gdfld"
check "a damaged export file" 1 "$gdtool" import "$D" "$I" "$tmp/cut.gdfld" --into 3 --password PW

check "add-image without files" 2 "$gdtool" add-image "$D" "$I"
check "extract with a bad index" 2 "$gdtool" extract-image "$D" "$I" x "$tmp/y.png"
check "folder import without --into" 2 "$gdtool" import "$D" "$I" "$tmp/images.gdfld"
check "passwd without passwords" 2 "$gdtool" passwd "$D" "$I"

finish

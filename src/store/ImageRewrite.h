// The two rewrites of Images.db as a whole: compaction after image items were deleted, and
// re-encryption after a password change.
//
// Both stream the file record by record into Images.$$$ beside it, update the image headers in
// the tree, write Data.db (atomically), and only then rename Images.$$$ over Images.db. On any
// error the headers read at the start are restored, Images.$$$ is removed, both files are left
// as they were, and the error is thrown on to the caller. A record that already was unreadable
// (outside the file, or its length field not matching the header) is not copied; its item
// keeps the length and gets position -1, so it stays unavailable as before.
//
// Records shared by several headers (a medium rendition that is the large one, or copies of
// an item) stay shared: each distinct record is written once.
#pragma once

#include <string>

#include "store/ImageStoreState.h"
#include "store/ItemTree.h"

namespace gd {

// Rewrites Images.db with only the records that image items of `tree` refer to, writes Data.db
// with state.password, and clears state.imagesDeleted. Progress label "Deleting images...".
void CompactImageFile(ItemTree& tree, ImageStoreState& state);

// Re-encrypts every referenced record from state.password to `newPassword` (computing each
// large record's checksum afresh), writes Data.db under `newPassword`, and on success sets
// state.password to it. Without an image file only Data.db is written. Progress label
// "Changing password...".
void ChangePassword(ItemTree& tree, ImageStoreState& state, std::u16string_view newPassword);

// After a crash between writing Data.db and replacing Images.db, Images.$$$ may be the file
// that the freshly read tree refers to. Call after reading Data.db at start-up: when Images.$$$
// exists, it is renamed over Images.db if its records match the tree's headers (under
// state.password) and Images.db's do not; otherwise it is removed. Returns true when the
// image file was replaced.
bool RecoverInterruptedRewrite(const ItemTree& tree, const ImageStoreState& state);

}  // namespace gd

// Export files: a folder export (".gdfld": the node records of one node and everything below
// it) and an all-data export (".gdall": a 224-byte header, then the records of the whole
// tree). Records are plain, not encrypted; pictures travel inside them as encoded picture files
// and are encrypted into the image file again when imported.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "store/ImageStoreState.h"
#include "store/ItemTree.h"

namespace gd {

inline constexpr const char* kFolderExportExtension = "gdfld";
inline constexpr const char* kAllDataExportExtension = "gdall";
inline constexpr std::size_t kAllDataHeaderSize = 224;

struct ExportResult {
  int records = 0;
  // Image items whose large or medium picture could not be read from the image file: they
  // were exported without that picture (an import shows their thumbnail instead).
  std::vector<std::u16string> missingPictures;
};

// Writes `node` and its descendants with levels relative to `node` (0). The file is replaced
// only once it is complete. Throws IoError. Progress label "Exporting...".
ExportResult WriteFolderExport(const Node& node, const std::filesystem::path& file, const ImageStoreState& state);
// Writes the header and every node of `tree` with its depth as level.
ExportResult WriteAllDataExport(const ItemTree& tree, const std::filesystem::path& file,
                                const ImageStoreState& state);

struct ImportResult {
  Node* first = nullptr;  // the first node placed; for a folder import, the imported copy
  int nodes = 0;          // nodes placed
  // A record whose level could not be placed (more than one below the node before it, or
  // above the imported root) ended the reading; the rest of the file was ignored.
  bool endedAtLevelJump = false;
  // Not empty when the file is damaged (cut short, an impossible length, not an export file):
  // the reading ended there, and the nodes read before that record stay.
  std::string error;
};

class InputFile;
class ImageRecordWriter;

// Reads node records from `offset` to the end of `file` into `tree` within one batch update:
// with a target, the first node becomes its last child (name made unique) and later levels
// are taken relative to it; without one, the first node becomes a top-level node. Image items'
// pictures are encrypted with state.password and appended through `images`.
ImportResult ReadExportRecords(ItemTree& tree, Node* target, InputFile& file, uint64_t offset,
                               ImageRecordWriter& images, ImageStoreState& state);

// Imports a folder export as the last child of `target`, its name made unique among the
// target's children; its pictures are appended to the image file. Throws IoError when a file
// cannot be opened or written.
ImportResult ImportFolder(ItemTree& tree, Node* target, const std::filesystem::path& file, ImageStoreState& state);

// Replaces every node of `tree` with the contents of an all-data export. The pictures are
// appended to the image file; the old pictures stay in it, no longer referred to by `tree`,
// and state.imagesDeleted is raised so that the compaction that follows saving the tree drops
// them. (Replacing the image file at once would break the saved data file and the live menus,
// which still refer to the old pictures until the tree is saved.) A file that does not begin
// like an all-data export, or whose first record is damaged, changes nothing.
ImportResult ImportAllData(ItemTree& tree, const std::filesystem::path& file, ImageStoreState& state);

}  // namespace gd

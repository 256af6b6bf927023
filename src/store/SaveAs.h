// Save As of single items: texts and website addresses as UTF-16LE text files, pictures in the
// format of the chosen file's extension.
#pragma once

#include <filesystem>
#include <string>

#include "store/Cipher.h"
#include "store/ImageStoreState.h"
#include "store/ItemTree.h"

namespace gd {

// A file name proposed from an item name: drops " * / : < > ? \ | (and NUL) wherever they
// occur, and blanks before the first character kept. Everything else stays.
std::u16string SafeFileName(std::u16string_view name);

// The file name Save As proposes: SafeFileName(name) + ".txt" for text and website items,
// SafeFileName(name) for image items, empty for other kinds.
std::u16string ProposedSaveAsName(const Node& node);

// Filter of the picture save dialog and the entry (1-7) preselected for a proposed name's
// extension (.bmp .png .jpg .jpeg .gif .tif .tiff, any letter case); 0 for any other.
inline constexpr const char16_t* kPictureSaveFilter =
    u"Bitmaps (*.bmp)|*.bmp|Portable Network Graphics (*.png)|*.png|JPEG Image File (*.jpg)|*.jpg|"
    u"JPEG Image File (*.jpeg)|*.jpeg|GIF Image (*.gif)|*.gif|TIFF Images (*.tif)|*.tif|TIFF Images (*.tiff)|*.tiff";
int PictureFilterIndex(std::u16string_view fileName);

// A text file's bytes: byte-order mark, then every line in UTF-16LE followed by CR LF. Lines
// end at CR, LF or CR LF; a break at the very end does not start another line, and an empty
// text has no lines.
Bytes EncodeTextFile(std::u16string_view text);

// The text Save As writes for an item: a text item's text without its font prefix; a website's
// address exactly as stored.
std::u16string SaveAsText(const Node& node);

// Saves a text (4), website (19) or image (15) item to `file`, replacing it once complete.
// Returns false, writing nothing, for other kinds and for a picture that cannot be read
// (the caller shows "Save failed."); `why` then says why. Writing errors throw IoError.
bool SaveItemAs(const Node& node, const std::filesystem::path& file, const ImageStoreState& state,
                std::string* why = nullptr);

}  // namespace gd

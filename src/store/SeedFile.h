// The seed container Default.db shipped next to the program: int64 K, int64 L, K skipped
// bytes, then L bytes holding a complete data file written with the empty password.
#pragma once

#include <filesystem>

#include "store/Cipher.h"

namespace gd {

// Wraps a data file into a seed container (K = 0).
Bytes MakeSeedContainer(ByteView dataFile);
// The embedded data file. Throws IoError when the container is too short for its head or
// when the embedded file starts beyond its end; a short tail is returned as it is (it then
// fails verification when read).
Bytes ExtractSeed(ByteView container);
// Writes Data.db from the seed file, replacing any existing one. Throws IoError.
void CreateDataFileFromSeed(const std::filesystem::path& seedPath, const std::filesystem::path& dataPath);
// Writes an empty (zero-byte) Images.db, replacing any existing one. Throws IoError.
void CreateEmptyImageFile(const std::filesystem::path& imagePath);

}  // namespace gd

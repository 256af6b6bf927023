// The image store's progress labels and the language keys of the progress window. The store
// knows nothing of the language table (it has no Qt and no settings), so each of its labels
// carries a key and an English text of its own; this table is the one place where a label
// meets its language key, and a test checks that every entry's key and English text are the
// language table's.
#pragma once

#include <optional>

#include "settings/LangKeys.h"
#include "store/ImageStoreState.h"

namespace gd {

struct ProgressLabelKey {
  const ProgressLabel* label;
  LangKey key;
};

inline constexpr ProgressLabelKey kProgressLabelKeys[] = {
    {&progress::AddingImages, LangKey::ProgressAddingImages},
    {&progress::DeletingImages, LangKey::ProgressDeletingImages},
    {&progress::ChangingPassword, LangKey::ProgressChangingPassword},
    {&progress::Exporting, LangKey::ProgressExporting},
    {&progress::Importing, LangKey::ProgressImporting},
    {&progress::ExportingFiles, LangKey::ProgressExportingFiles},
    {&progress::CopyingFiles, LangKey::ProgressCopyingFiles},
};

// The language key of one of the store's labels; nothing for a label the table does not list.
constexpr std::optional<LangKey> ProgressLabelKeyOf(const ProgressLabel* label) {
  for (const ProgressLabelKey& entry : kProgressLabelKeys)
    if (entry.label == label) return entry.key;
  return std::nullopt;
}

}  // namespace gd

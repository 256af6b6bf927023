#include "app/ExitSteps.h"

#include "store/ItemTree.h"

namespace gd::app {

void ActionExitExecute(ExitHost& host) {
  if (host.removeRightButtonGrab) host.removeRightButtonGrab();

  if (host.autoClearClipboard) {
    if (Node* clipboards = host.tree.clipboardsNode(); clipboards && clipboards->childCount() > 0) {
      {
        TreeBatch batch(host.tree);
        while (clipboards->childCount() > 0) host.tree.remove(clipboards->firstChild());
      }
      if (host.scheduleSave) host.scheduleSave();
    }
  }

  if (host.imagesDeleted && host.compactImageFile) {
    try {
      host.compactImageFile();
    } catch (...) {
      // The records stay in the file until a later compaction; leaving is not held up.
    }
  }

  if (host.savePending && host.savePending() && host.saveNow) host.saveNow();

  if (host.close) host.close();
}

}  // namespace gd::app

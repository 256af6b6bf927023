// The tree as JSON: {"nodes": [{level, text, imageIndex, ..., payload | payloadBase64}, ...]}
// listing every node in absolute-index order.
#pragma once

#include <QByteArray>
#include <QString>

#include "store/ItemTree.h"

namespace gd::cli {

QByteArray TreeToJson(const ItemTree& tree);
// Builds the tree with the same placement rules as the data file reader. Returns false and
// sets `error` when the JSON is not of that form.
bool TreeFromJson(const QByteArray& json, ItemTree& tree, QString* error);

}  // namespace gd::cli

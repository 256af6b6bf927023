/*
 * Converts an ItemTree to and from an indented JSON document with one object per node, in
 * preorder. Export writes each node's level, text and index fields, plus either a base64 binary
 * payload or a text payload. Import never builds nodes itself. It re-encodes every JSON object
 * into the binary node stream and hands that to ParseNodeStream, so placement and checking follow
 * the data file reader. Failures are reported through the optional error string.
 */
#include "cli/TreeJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "store/DataFile.h"
#include "store/FileIo.h"

namespace gd::cli {
namespace {

// Passes the code-unit count explicitly, so the whole string is converted, embedded null
// characters included.
QString ToQ(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
std::u16string FromQ(const QString& s) { return s.toStdU16String(); }

}  // namespace

QByteArray TreeToJson(const ItemTree& tree) {
  QJsonArray nodes;
  for (const Node* n : tree.preorder()) {
    QJsonObject o;
    o["level"] = n->level();
    o["text"] = ToQ(n->text);
    o["imageIndex"] = n->imageIndex;
    o["selectedIndex"] = n->selectedIndex;
    o["stateIndex"] = n->stateIndex;
    o["expandedImageIndex"] = n->expandedImageIndex;
    o["overlayIndex"] = n->overlayIndex;
    // The payload key depends on the kind. Import picks between "payloadBase64" and "payload" with
    // HasStreamPayload on imageIndex, so the two sides must agree.
    if (n->hasStreamPayload()) {
      const QByteArray raw(reinterpret_cast<const char*>(n->streamPayload.data()),
                           static_cast<qsizetype>(n->streamPayload.size()));
      o["payloadBase64"] = QString::fromLatin1(raw.toBase64());
    } else {
      o["payload"] = ToQ(std::u16string(n->textPayloadView()));
    }
    nodes.append(o);
  }
  QJsonObject root;
  root["nodes"] = nodes;
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool TreeFromJson(const QByteArray& json, ItemTree& tree, QString* error) {
  QJsonParseError pe{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
  if (doc.isNull() || !doc.isObject() || !doc.object().value("nodes").isArray()) {
    // A syntax error reports Qt's parser message. Valid JSON of the wrong shape gets the fixed
    // message.
    if (error) *error = pe.error != QJsonParseError::NoError ? pe.errorString() : QStringLiteral("expected {\"nodes\": [...]}");
    return false;
  }
  // Build the node stream and read it back, so placement follows exactly the file's rules.
  ItemTree flat;
  std::vector<int> levels;
  const QJsonArray nodes = doc.object().value("nodes").toArray();
  Bytes stream;
  // Appends one 32-bit field to the stream through PutLE32; the stream grows by 4 bytes per call.
  auto i32 = [&](int32_t v) {
    const std::size_t at = stream.size();
    stream.resize(at + 4);
    PutLE32(stream.data() + at, static_cast<uint32_t>(v));
  };
  auto u16 = [&](const std::u16string& s) {
    // The length prefix counts bytes, not characters: "ab" writes 4, then the four bytes a,0,b,0,
    // low byte first.
    i32(static_cast<int32_t>(s.size() * 2));
    for (char16_t c : s) {
      stream.push_back(static_cast<uint8_t>(c & 0xFF));
      stream.push_back(static_cast<uint8_t>(c >> 8));
    }
  };
  int index = 0;
  for (const QJsonValue& v : nodes) {
    // One bad entry rejects the whole input, and the message names its position. The tree is not
    // touched before ParseNodeStream, so it is unchanged here.
    if (!v.isObject()) {
      if (error) *error = QStringLiteral("node %1 is not an object").arg(index);
      return false;
    }
    const QJsonObject o = v.toObject();
    // Missing or non-integer fields take defaults. The kind defaults to Text, the selected index
    // to FolderSelected for folders or to the kind itself, and the other indices to -1.
    const int k = o.value("imageIndex").toInt(kind::Text);
    i32(o.value("level").toInt(0));
    i32(k);
    i32(o.value("selectedIndex").toInt(k == kind::Folder ? kind::FolderSelected : k));
    i32(o.value("stateIndex").toInt(-1));
    i32(o.value("expandedImageIndex").toInt(-1));
    i32(o.value("overlayIndex").toInt(-1));
    u16(FromQ(o.value("text").toString()));
    if (HasStreamPayload(k)) {
      const QByteArray raw = QByteArray::fromBase64(o.value("payloadBase64").toString().toLatin1());
      // A binary payload is prefixed with its decoded byte count and then copied as is.
      i32(static_cast<int32_t>(raw.size()));
      stream.insert(stream.end(), raw.begin(), raw.end());
    } else {
      u16(FromQ(o.value("payload").toString()));
    }
    ++index;
  }
  if (!ParseNodeStream(stream, tree)) {
    if (error) *error = QStringLiteral("the nodes cannot be placed");
    return false;
  }
  return true;
}

}  // namespace gd::cli

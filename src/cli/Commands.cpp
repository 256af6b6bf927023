/*
 * Implements gdtool, the command-line tool for the program's data files. Run looks up the first
 * argument in a table of commands and passes the remaining arguments to that command. Each command
 * parses its own arguments with Parse and returns kExitUsage on a bad shape. Commands that work on
 * pictures open the data file and its image file together through OpenStore, which also finishes
 * an interrupted image rewrite. Whole-data export and import work on WorkingCopy, a copy without
 * Manage; HandBack puts it back. An exception thrown by any command is turned into kExitFailed in
 * Run.
 */
#include "cli/Commands.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <climits>
#include <filesystem>
#include <optional>

#include "cli/TreeJson.h"
#include "store/DataFile.h"
#include "store/ExportFile.h"
#include "store/FileIo.h"
#include "store/ImageCodec.h"
#include "store/ImageRewrite.h"
#include "store/ImageStore.h"
#include "store/SeedFile.h"
#include "store/Text.h"

namespace gd::cli {
namespace {

const char* kUsage =
    "usage: gdtool COMMAND ...\n"
    "  dump DATA.db [--password P]                 print the tree as JSON\n"
    "  create DATA.db --from TREE.json [--password P]\n"
    "                                              write a data file from JSON\n"
    "  check DATA.db [--password P]                verify the header and the password\n"
    "  seed DEFAULT.db --from TREE.json            write a seed file\n"
    "  unseed DEFAULT.db DATA.db                   write the data file held in a seed file\n"
    "  add-image DATA.db IMAGES.db FILE... [--folder ABSOLUTE_INDEX] [--max-size N] [--password P]\n"
    "                                              add pictures as image items (default folder: Images)\n"
    "  extract-image DATA.db IMAGES.db INDEX OUT.ext [--medium] [--password P]\n"
    "                                              save an image item's picture (format by extension)\n"
    "  compact DATA.db IMAGES.db [--password P]    drop the pictures no item refers to\n"
    "  passwd DATA.db IMAGES.db --old P --new Q    change the password of both files\n"
    "  export DATA.db IMAGES.db INDEX OUT.gdfld [--password P]\n"
    "                                              export a node and everything below it\n"
    "  export-all DATA.db IMAGES.db OUT.gdall [--password P]\n"
    "                                              export all menus but Manage\n"
    "  import DATA.db IMAGES.db FILE.gdfld --into INDEX [--password P]\n"
    "  import DATA.db IMAGES.db FILE.gdall [--password P]\n"
    "                                              import a folder below a node, or all data\n";

// Positional arguments and --name value options.
struct Parsed {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::vector<std::string> flags;
};

// Arguments starting with "--" are flags when named in flagOptions, otherwise value options that
// consume the next argument. An unknown name, or a value option at the end, gives nothing and so
// the usage text. For example, ["a.db", "--password", "x"] gives the positional "a.db" and the
// option password = "x". A repeated option keeps its last value, and the value is taken even when
// it starts with "--".
std::optional<Parsed> Parse(const std::vector<std::string>& args, const std::vector<std::string>& valueOptions,
                            const std::vector<std::string>& flagOptions = {}) {
  Parsed p;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.rfind("--", 0) == 0) {
      const std::string name = a.substr(2);
      if (std::find(flagOptions.begin(), flagOptions.end(), name) != flagOptions.end()) {
        p.flags.push_back(name);
        continue;
      }
      if (std::find(valueOptions.begin(), valueOptions.end(), name) == valueOptions.end() || i + 1 >= args.size())
        return std::nullopt;
      p.options[name] = args[++i];
    } else {
      p.positional.push_back(a);
    }
  }
  return p;
}

int Usage() {
  std::fputs(kUsage, stderr);
  return kExitUsage;
}

int Failed(const std::string& message) {
  std::fprintf(stderr, "gdtool: %s\n", message.c_str());
  return kExitFailed;
}

std::u16string PasswordOf(const Parsed& p, const char* option = "password") {
  auto it = p.options.find(option);
  // An absent option gives an empty password; a given one is converted from UTF-8.
  return it == p.options.end() ? std::u16string{} : Utf8ToUtf16(it->second);
}

bool LoadJsonTree(const std::string& path, ItemTree& tree, std::string& error) {
  // QString::fromStdString reads the path as UTF-8.
  QFile f(QString::fromStdString(path));
  if (!f.open(QIODevice::ReadOnly)) {
    error = "cannot open " + path;
    return false;
  }
  QString why;
  if (!TreeFromJson(f.readAll(), tree, &why)) {
    error = path + ": " + why.toStdString();
    return false;
  }
  return true;
}

int Dump(const std::vector<std::string>& args) {
  auto p = Parse(args, {"password"});
  if (!p || p->positional.size() != 1) return Usage();
  ItemTree tree;
  std::string error;
  if (!ReadDataFile(tree, p->positional[0], PasswordOf(*p), {}, &error)) return Failed(p->positional[0] + ": " + error);
  const QByteArray json = TreeToJson(tree);
  // The JSON bytes go to standard output unchanged; nothing is appended.
  std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
  return kExitOk;
}

int Create(const std::vector<std::string>& args) {
  auto p = Parse(args, {"password", "from"});
  if (!p || p->positional.size() != 1 || !p->options.count("from")) return Usage();
  ItemTree tree;
  std::string error;
  if (!LoadJsonTree(p->options["from"], tree, error)) return Failed(error);
  // Write errors arrive as exceptions, which Run reports.
  WriteDataFile(tree, p->positional[0], PasswordOf(*p));
  return kExitOk;
}

int Check(const std::vector<std::string>& args) {
  auto p = Parse(args, {"password"});
  if (!p || p->positional.size() != 1) return Usage();
  const std::string& path = p->positional[0];
  const DataFileHeader h = ReadDataFileHeader(path);
  // The header is checked first, so a damaged file is reported as damaged rather than as a wrong
  // password.
  if (!HeaderVerifies(h)) return Failed(path + ": the header is damaged");
  if (!PasswordMatchesDigest(h, PasswordOf(*p))) return Failed(path + ": the password is wrong");
  std::printf("%s: header verifies, password matches\n", path.c_str());
  return kExitOk;
}

int Seed(const std::vector<std::string>& args) {
  auto p = Parse(args, {"from"});
  if (!p || p->positional.size() != 1 || !p->options.count("from")) return Usage();
  ItemTree tree;
  std::string error;
  if (!LoadJsonTree(p->options["from"], tree, error)) return Failed(error);
  // A seed always carries a data file built with the empty password.
  WriteFileAtomically(p->positional[0], MakeSeedContainer(BuildDataFile(tree, u"")));
  return kExitOk;
}

int Unseed(const std::vector<std::string>& args) {
  auto p = Parse(args, {});
  if (!p || p->positional.size() != 2) return Usage();
  CreateDataFileFromSeed(p->positional[0], p->positional[1]);
  return kExitOk;
}


// --- Pictures, rewrites, export and import ---------------------------------------------------

// A data file and its image file, read with the password given.
struct Store {
  ItemTree tree;
  ImageStoreState state;
};

// The store named by the first two arguments; nothing, after saying why, when the data file
// cannot be read.
std::optional<Store> OpenStore(const Parsed& p, const char* passwordOption = "password") {
  // Every caller has checked that there are at least two positional arguments.
  Store s;
  s.state.dataFile = p.positional[0];
  s.state.imageFile = p.positional[1];
  s.state.password = PasswordOf(p, passwordOption);
  std::string why;
  if (!ReadDataFile(s.tree, s.state.dataFile, s.state.password, {}, &why)) {
    Failed(p.positional[0] + ": " + why);
    return std::nullopt;
  }
  // Runs before any command reads pictures, so each one sees a finished rewrite.
  RecoverInterruptedRewrite(s.tree, s.state);
  return s;
}

// Prints what an export wrote, and the pictures it could only export as thumbnails.
int ReportExport(const ExportResult& r) {
  std::printf("exported %d records\n", r.records);
  for (const auto& name : r.missingPictures)
    std::fprintf(stderr, "gdtool: the picture of \"%s\" could not be read; only its thumbnail was exported\n",
                 Utf16ToUtf8(name).c_str());
  return kExitOk;
}

bool ParseIndex(const std::string& text, int& value) {
  try {
    std::size_t used = 0;
    const long v = std::stol(text, &used);
    // The whole text must be the number: "12x" stops after 2 of 3 characters and is refused, as is
    // "-1". std::stol skips leading spaces, so " 5" passes. Text that is not a number, or is out
    // of range for long, throws and gives false.
    if (used != text.size() || v < 0 || v > INT32_MAX) return false;
    value = static_cast<int>(v);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string Describe(const Node* n) {
  std::string s = "\"";
  s += Utf16ToUtf8(n->text);
  s += "\" (";
  s += std::to_string(n->absoluteIndex());
  s += ")";
  return s;
}

Node* ImagesMenu(const ItemTree& tree) {
  if (!tree.root()) return nullptr;
  for (const auto& c : tree.root()->children())
    if (c->imageIndex == kind::Folder && SameTextAZ(c->text, u"Images")) return c.get();
  return nullptr;
}

int AddImage(const std::vector<std::string>& args) {
  auto p = Parse(args, {"folder", "max-size", "password"});
  if (!p || p->positional.size() < 3) return Usage();
  // -1 means no --folder was given; maxSize stays 0 without --max-size and is passed on unchanged.
  int maxSize = 0, folderIndex = -1;
  if (p->options.count("max-size") && !ParseIndex(p->options["max-size"], maxSize)) return Usage();
  if (p->options.count("folder") && !ParseIndex(p->options["folder"], folderIndex)) return Usage();
  auto s = OpenStore(*p);
  if (!s) return kExitFailed;
  Node* folder = folderIndex >= 0 ? s->tree.nodeAt(folderIndex) : ImagesMenu(s->tree);
  if (!folder) return Failed(folderIndex >= 0 ? "no node has index " + std::to_string(folderIndex) : "there is no Images menu; name one with --folder");
  if (folder->imageIndex != kind::Folder) return Failed(Describe(folder) + " is not a folder");
  int failures = 0;
  // Files are added one by one; a failed file is reported and counted, and the others are still
  // added.
  for (std::size_t i = 2; i < p->positional.size(); ++i) {
    const std::string& file = p->positional[i];
    try {
      Node* n = AddImageItemFromFile(s->tree, folder, file, maxSize, s->state);
      const ImageHeader h = ReadImageHeader(*n);
      std::printf("added %s, %d x %d\n", Describe(n).c_str(), h.width, h.height);
    } catch (const ImageError& e) {
      ++failures;
      std::fprintf(stderr, "gdtool: %s: %s\n", file.c_str(), e.what());
    } catch (const IoError& e) {
      ++failures;
      std::fprintf(stderr, "gdtool: %s\n", e.what());
    }
  }
  // Written even after failures, so the items that were added are kept.
  WriteDataFile(s->tree, s->state.dataFile, s->state.password);
  return failures ? kExitFailed : kExitOk;
}

int ExtractImage(const std::vector<std::string>& args) {
  auto p = Parse(args, {"password"}, {"medium"});
  if (!p || p->positional.size() != 4) return Usage();
  int index;
  if (!ParseIndex(p->positional[2], index)) return Usage();
  auto s = OpenStore(*p);
  if (!s) return kExitFailed;
  const Node* n = s->tree.nodeAt(index);
  if (!n || n->imageIndex != kind::Image) return Failed("node " + p->positional[2] + " is not an image item");
  // Without --medium the large picture is saved.
  const bool medium = std::find(p->flags.begin(), p->flags.end(), "medium") != p->flags.end();
  std::string why;
  try {
    auto picture = medium ? LoadMediumImage(*n, s->state, &why) : LoadLargeImage(*n, s->state, &why);
    if (!picture) return Failed(Describe(n) + ": " + why);
    // The output file's extension chooses the encoding.
    SetFormatByExtension(*picture, p->positional[3]);
    WriteFileAtomically(p->positional[3], picture->encode());
    std::printf("wrote %s, %d x %d\n", p->positional[3].c_str(), picture->width(), picture->height());
  } catch (const ImageError& e) {
    return Failed(Describe(n) + ": " + e.what());
  }
  return kExitOk;
}

int Compact(const std::vector<std::string>& args) {
  auto p = Parse(args, {"password"});
  if (!p || p->positional.size() != 2) return Usage();
  auto s = OpenStore(*p);
  if (!s) return kExitFailed;
  std::error_code ec;
  const auto before = std::filesystem::file_size(s->state.imageFile, ec);
  CompactImageFile(s->tree, s->state);
  const auto after = std::filesystem::file_size(s->state.imageFile, ec);
  std::printf("%s: %llu -> %llu bytes\n", p->positional[1].c_str(), static_cast<unsigned long long>(before),
              static_cast<unsigned long long>(after));
  return kExitOk;
}

int Passwd(const std::vector<std::string>& args) {
  auto p = Parse(args, {"old", "new"});
  if (!p || p->positional.size() != 2 || (!p->options.count("old") && !p->options.count("new"))) return Usage();
  // The current password comes from --old instead of --password.
  auto s = OpenStore(*p, "old");
  if (!s) return kExitFailed;
  ChangePassword(s->tree, s->state, Utf8ToUtf16(p->options["new"]));
  std::printf("password changed\n");
  return kExitOk;
}

// The organizer's working copy: the root's children except Manage, as top-level menus.
ItemTree WorkingCopy(const ItemTree& live) {
  ItemTree copy;
  if (!live.root()) return copy;
  // Starts at 1, leaving out the root's first child (Manage). For a root [Manage, A, B] the copy's
  // top level is [A, B].
  for (std::size_t i = 1; i < live.root()->childCount(); ++i)
    copy.addChild(nullptr, ItemTree::CloneSubtree(*live.root()->child(i)));
  return copy;
}

// Puts the working copy back below the root, after Manage.
void HandBack(ItemTree& live, ItemTree& copy) {
  Node* root = live.root();
  while (root->childCount() > 1) live.remove(root->child(root->childCount() - 1));
  while (!copy.empty()) live.addChild(root, copy.take(copy.topLevel().front().get()));
}

int Export(const std::vector<std::string>& args) {
  auto p = Parse(args, {"password"});
  if (!p || p->positional.size() != 4) return Usage();
  int index;
  if (!ParseIndex(p->positional[2], index)) return Usage();
  auto s = OpenStore(*p);
  if (!s) return kExitFailed;
  const Node* n = s->tree.nodeAt(index);
  if (!n) return Failed("no node has index " + p->positional[2]);
  return ReportExport(WriteFolderExport(*n, p->positional[3], s->state));
}

int ExportAll(const std::vector<std::string>& args) {
  auto p = Parse(args, {"password"});
  if (!p || p->positional.size() != 3) return Usage();
  auto s = OpenStore(*p);
  if (!s) return kExitFailed;
  const ItemTree copy = WorkingCopy(s->tree);
  return ReportExport(WriteAllDataExport(copy, p->positional[2], s->state));
}

int Import(const std::vector<std::string>& args) {
  auto p = Parse(args, {"password", "into"});
  if (!p || p->positional.size() != 3) return Usage();
  const std::string& file = p->positional[2];
  // The file's extension alone chooses between an all-data import and a folder import.
  const bool all = SameTextAZ(Utf8ToUtf16(std::filesystem::path(file).extension().string()), u".gdall");
  int into = -1;
  // --into is required only for a folder import.
  if (!all && (!p->options.count("into") || !ParseIndex(p->options["into"], into))) return Usage();
  auto s = OpenStore(*p);
  if (!s) return kExitFailed;
  ImportResult r;
  if (all) {
    if (!s->tree.root()) return Failed(p->positional[0] + " has no root node");
    ItemTree copy = WorkingCopy(s->tree);
    r = ImportAllData(copy, file, s->state);
    // The copy is handed back when nodes arrived, even if an error ended the import, so a partial
    // import is kept.
    if (r.nodes > 0 || r.error.empty()) HandBack(s->tree, copy);
  } else {
    Node* target = s->tree.nodeAt(into);
    if (!target) return Failed("no node has index " + p->options["into"]);
    r = ImportFolder(s->tree, target, file, s->state);
  }
  // Nothing is written when the import failed without placing a node. The image file is compacted
  // only when the import reported deleted pictures.
  if (r.nodes > 0 || r.error.empty()) {
    WriteDataFile(s->tree, s->state.dataFile, s->state.password);
    if (s->state.imagesDeleted) CompactImageFile(s->tree, s->state);
  }
  // The count is printed before any error, so a partial import still reports what it placed.
  std::printf("imported %d nodes%s\n", r.nodes, r.endedAtLevelJump ? " (the rest of the file could not be placed)" : "");
  if (!r.error.empty()) return Failed(file + ": " + r.error);
  return kExitOk;
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  // The table is built once, on the first call.
  static const std::map<std::string, std::function<int(const std::vector<std::string>&)>> commands = {
      {"dump", Dump},         {"create", Create},   {"check", Check},     {"seed", Seed},
      {"unseed", Unseed},     {"add-image", AddImage}, {"extract-image", ExtractImage},
      {"compact", Compact},   {"passwd", Passwd},   {"export", Export},   {"export-all", ExportAll},
      {"import", Import},
  };
  if (args.empty()) return Usage();
  auto it = commands.find(args[0]);
  if (it == commands.end()) return Usage();
  try {
    // The command name is dropped, so every command sees only its own arguments.
    return it->second(std::vector<std::string>(args.begin() + 1, args.end()));
  } catch (const std::exception& e) {
    // Any exception, from parsing a file to writing one, ends as a message and kExitFailed.
    return Failed(e.what());
  }
}

}  // namespace gd::cli

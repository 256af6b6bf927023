// Fixtures of the shell tests: a temporary program folder with a seed file made from a small
// tree, a context with fake desktop pieces, and a scripted startup host.
#pragma once

#include <QString>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "common/TempDir.h"
#include "app/StartupSequence.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeUserRegistry.h"
#include "store/DataFile.h"
#include "store/SeedFile.h"

namespace gd::test {

namespace fs = std::filesystem;

inline void WriteBytes(const fs::path& p, const std::string& bytes) { WriteText(p, bytes); }
inline void WriteBytes(const fs::path& p, const Bytes& bytes) { WriteText(p, std::string(bytes.begin(), bytes.end())); }
inline std::string ReadBytes(const fs::path& p) { return ReadText(p); }

// All > {Manage > {Exit}, Clipboards, Texts > {note}}, with `rootName` as the root's text.
inline ItemTree SmallTree(const std::u16string& texts = u"Texts") {
  ItemTree t;
  Node* all = t.addChild(nullptr, MakeNode(kind::Folder, u"All"));
  Node* manage = t.addChild(all, MakeNode(kind::Folder, u"Manage"));
  t.addChild(manage, MakeNode(kind::Command, u"Exit"));
  t.addChild(all, MakeNode(kind::Folder, u"Clipboards"));
  Node* folder = t.addChild(all, MakeNode(kind::Folder, texts));
  t.addChild(folder, MakeNode(kind::Text, u"note", u"note"));
  return t;
}

// A program folder holding Default.db made from SmallTree(u"Default Texts").
struct ProgramFolder {
  TempDir temp;
  fs::path program = temp / "program";
  fs::path seed = program / "Default.db";
  fs::path data = program / "Data.db";      // portable mode: the program folder is writable
  fs::path images = program / "Images.db";
  fs::path settings = program / "Settings.ini";

  ProgramFolder() {
    fs::create_directories(program);
    WriteBytes(seed, MakeSeedContainer(BuildDataFile(SmallTree(u"Default Texts"), u"")));
  }
  // Data.db with SmallTree(texts) under `password`.
  void writeData(const std::u16string& texts, const std::u16string& password = u"") {
    WriteBytes(data, BuildDataFile(SmallTree(texts), password));
  }
};

inline void SetUpContext(app::AppContext& ctx, const ProgramFolder& folder) {
  ctx.paths = app::MakeStorageLocations(folder.program);
  ctx.documentsFolder = folder.temp / "documents";
  ctx.registry = std::make_unique<platform::FakeUserRegistry>();
  ctx.desktop = std::make_unique<platform::FakeDesktop>();
  ctx.outsideClicks = std::make_unique<platform::FakeOutsideClickWatch>();
}

// The third folder's name in the loaded tree ("Texts" of SmallTree), or empty.
inline std::u16string LoadedTexts(const app::AppContext& ctx) {
  const Node* root = ctx.tree.root();
  return root && root->childCount() > 2 ? root->child(2)->text : std::u16string();
}

struct Message {
  QString text;
  QString caption;
  unsigned flags;
};

// A startup host that answers from scripts and records what was asked of it.
class ScriptedHost final : public app::StartupHost {
 public:
  std::deque<int> answers;                            // message-box answers; IdOk when empty
  std::deque<std::optional<std::u16string>> logins;  // login results; cancelled when empty
  std::vector<Message> messages;
  std::vector<std::string> calls;
  int loginCount = 0;
  int beeps = 0;

  int showMessageBox(const QString& text, const QString& caption, unsigned flags) override {
    messages.push_back({text, caption, flags});
    if (answers.empty()) return 1;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::optional<std::u16string> login() override {
    ++loginCount;
    if (logins.empty()) return std::nullopt;
    auto l = logins.front();
    logins.pop_front();
    return l;
  }
  void initToolBarMenu() override { calls.push_back("initToolBarMenu"); }
  void startMenuWatch() override { calls.push_back("startMenuWatch"); }
  void showBar() override { calls.push_back("showBar"); }
  void beep() override { ++beeps; }
  void joinClipboardChain() override { calls.push_back("joinClipboardChain"); }
  void showTrayIcon() override { calls.push_back("showTrayIcon"); }
  void weeklyUpdateCheck() override { calls.push_back("weeklyUpdateCheck"); }
  void installRightButtonHook() override { calls.push_back("installRightButtonHook"); }
};

}  // namespace gd::test

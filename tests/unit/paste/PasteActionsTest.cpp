// Paste actions by item kind, against the fake clipboard and key injector.
#include "PasteFixture.h"

#include "paste/PasteActions.h"
#include "platform/fake/FakeKeyInjector.h"

namespace gd::test {
namespace {

using platform::SolidPicture;
using V = std::vector<std::u16string>;

// Paste actions run through their own PasteHost while a capture watches the same fake clipboard,
// so each test also shows whether a paste's own write gets captured.
class Paste : public ::testing::Test, public PasteWorld {
 protected:
  platform::FakeKeyInjector keys;
  // Shares tree, captureTarget and captureAllowed with PasteWorld's capture host, so a paste that
  // clears captureAllowed or sets a target is seen by the capture.
  paste::PasteHost paste{tree, captureTarget, captureAllowed, clipboard, keys};
  paste::ClipboardCapture capture{host};
  bool menusOpen = true;
  // Stays true only if the menus were already hidden each time a key was sent.
  bool hiddenBeforeEveryKey = true;
  int saveSoonCalls = 0;
  std::vector<std::u16string> opened;
  std::optional<platform::ClipboardPicture> largePicture;

  void SetUp() override {
    paste.hideMenus = [this] { menusOpen = false; };
    paste.saveSoon = [this] { ++saveSoonCalls; };
    paste.openAddress = [this](std::u16string_view a) { opened.emplace_back(a); };
    // Returns largePicture, which a test can reset so that the large record cannot be read.
    paste.loadLargeImage = [this](const Node&) { return largePicture; };
    keys.onKey = [this](char) { hiddenBeforeEveryKey = hiddenBeforeEveryKey && !menusOpen; };
    capture.attach(clipboard);
    clipboard.start();
  }
};

TEST_F(Paste, TextItemGoesOnTheClipboardWithoutItsFontAndCtrlVFollows) {
  Node* item = addText(texts, u"Dear Sir");
  // This payload does not begin with a font prefix, so it goes on the clipboard whole.
  Node* bare = texts->tree()->addChild(texts, MakeNode(kind::Symbol, u"no prefix", u"ZZZZ\u2192 arrow"));
  ASSERT_TRUE(paste::PasteItem(paste, item));
  EXPECT_EQ(clipboard.current().text, u"Dear Sir");
  EXPECT_TRUE(clipboard.current().own);
  ASSERT_TRUE(paste::PasteItem(paste, bare));  // not a font prefix: pasted whole
  EXPECT_EQ(clipboard.current().text, u"ZZZZ\u2192 arrow");
  // One Ctrl+V is sent per paste, each only after the menus were hidden.
  EXPECT_EQ(keys.sent, "VV");
  EXPECT_TRUE(hiddenBeforeEveryKey);
  EXPECT_EQ(Texts(texts), (V{u"Dear Sir", u"ZZZZ\u2192 arrow"}));  // no reordering outside Clipboards
  // Outside Clipboards nothing is reordered, so no save is asked for.
  EXPECT_EQ(saveSoonCalls, 0);
}

TEST_F(Paste, PastedClipboardsItemMovesToTheTopAndDoesNotComeBack) {
  addText(clipboards, u"one");
  addText(clipboards, u"two");
  Node* third = addText(clipboards, u"three");
  // The pasted item at index 2 moves to the top, so "one, two, three" becomes "three, one, two",
  // with one saveSoon.
  ASSERT_TRUE(paste::PasteItem(paste, third));
  EXPECT_EQ(Texts(clipboards), (V{u"three", u"one", u"two"}));
  EXPECT_EQ(saveSoonCalls, 1);
  ASSERT_TRUE(paste::PasteItem(paste, clipboards->firstChild()));  // the first stays where it is
  EXPECT_EQ(Texts(clipboards), (V{u"three", u"one", u"two"}));
  EXPECT_EQ(saveSoonCalls, 1);
  // The paste's own clipboard write is marked as ours, so the capture skips it.
  EXPECT_EQ(clipboards->childCount(), 3u);  // the paste's own change added nothing
  clipboard.copyText(u"four");               // the next copy elsewhere is captured
  EXPECT_EQ(Texts(clipboards), (V{u"four", u"three", u"one", u"two"}));
}

TEST_F(Paste, PicturePasteSendsCtrlVEvenWithoutAPicture) {
  settings.autoCaptureClipboardImage = true;
  Node* img = tree.addChild(clipboards, MakeNode(kind::Image, u"pic"));
  addText(clipboards, u"text");
  Node* img2 = tree.addChild(clipboards, MakeNode(kind::Image, u"pic2"));
  largePicture = SolidPicture(80, 60, 0x336699FF);
  ASSERT_TRUE(paste::PasteItem(paste, img2));
  ASSERT_TRUE(clipboard.current().picture);
  EXPECT_EQ(clipboard.current().picture->width, 80);
  // Picture items in Clipboards stay in place when pasted.
  EXPECT_EQ(Names(clipboards), (V{u"pic", u"text", u"pic2"}));  // pictures are not moved
  EXPECT_EQ(clipboards->childCount(), 3u);                        // and not captured again

  largePicture.reset();  // the record cannot be read
  const int writes = clipboard.writes;
  ASSERT_TRUE(paste::PasteItem(paste, img));
  // Without a readable picture nothing is written, yet Ctrl+V is still sent, which gives the
  // second V.
  EXPECT_EQ(clipboard.writes, writes);
  EXPECT_EQ(keys.sent, "VV");
  EXPECT_TRUE(captureAllowed);  // nothing of ours went out, so the next copy still counts
  clipboard.copyText(u"next copy");
  EXPECT_EQ(ItemText(clipboards->firstChild()), u"next copy");
}

TEST_F(Paste, WebsiteOpensAndLeavesClipboardAndKeysAlone) {
  clipboard.copyText(u"keep me");
  Node* site = tree.addChild(texts, MakeNode(kind::Website, u"site", u"example.org"));
  ASSERT_TRUE(paste::PasteItem(paste, site));
  // A website item opens its address instead of pasting it.
  EXPECT_EQ(opened, V{u"example.org"});
  EXPECT_EQ(clipboard.current().text, u"keep me");
  EXPECT_EQ(keys.sent, "");
  EXPECT_FALSE(menusOpen);
}

TEST_F(Paste, CutAndCopyEntriesSetTheTargetAndSendTheirKey) {
  Node* cut = tree.addChild(texts, MakeNode(kind::CutEntry, u"Cut"));
  Node* copy = tree.addChild(clipboards, MakeNode(kind::CopyEntry, u"Copy"));
  ASSERT_TRUE(paste::PasteItem(paste, cut));
  // A Cut entry sets the target to its own folder and sends X. The Copy entry in Clipboards sets
  // Clipboards and sends C.
  EXPECT_EQ(captureTarget, texts);
  ASSERT_TRUE(paste::PasteItem(paste, copy));
  EXPECT_EQ(captureTarget, clipboards);
  ASSERT_TRUE(paste::CutOrCopy(paste, texts, 'C'));  // the toolbar button
  EXPECT_EQ(captureTarget, texts);
  EXPECT_EQ(keys.sent, "XCC");
  EXPECT_TRUE(hiddenBeforeEveryKey);
  EXPECT_TRUE(captureAllowed);  // the application's copy must be captured
  clipboard.copyText(u"selection");
  // Child 0 of Texts is the Cut entry, so the captured copy is appended after it, at index 1.
  EXPECT_EQ(ItemText(texts->child(1)), u"selection");
}

TEST_F(Paste, ContextMenuPastesEachVariantWithoutReordering) {
  addText(clipboards, u"first");
  Node* second = addText(clipboards, u"second");
  Node* site = tree.addChild(texts, MakeNode(kind::Website, u"site", u"https://example.org/"));
  Node* img = tree.addChild(texts, MakeNode(kind::Image, u"pic"));
  largePicture = SolidPicture(300, 200, 0x111111FF);
  paste.loadThumbnail = [](const Node&) { return SolidPicture(40, 27, 0x222222FF); };
  paste.loadMediumImage = [](const Node&) { return SolidPicture(256, 171, 0x333333FF); };
  using paste::ContextPaste;
  ASSERT_TRUE(paste::PasteFromContextMenu(paste, second, ContextPaste::Paste));
  EXPECT_EQ(clipboard.current().text, u"second");
  EXPECT_EQ(clipboards->child(1), second);  // not moved
  // Through the context menu's Paste, a website's address is pasted as text.
  ASSERT_TRUE(paste::PasteFromContextMenu(paste, site, ContextPaste::Paste));
  EXPECT_EQ(clipboard.current().text, u"https://example.org/");
  EXPECT_TRUE(opened.empty());  // pasted as text, not opened
  // This copy made elsewhere is the only item that enters Clipboards in this test.
  clipboard.copyText(u"other");
  ASSERT_TRUE(paste::PasteFromContextMenu(paste, site, ContextPaste::Website));
  EXPECT_EQ(clipboard.current().text, u"https://example.org/");
  struct Case {
    ContextPaste what;
    int width;
  };
  // Paste gives the large picture (300 wide), Thumbnail gives the thumbnail (40) and HintImage
  // gives the medium picture (256).
  for (const Case& c : {Case{ContextPaste::Paste, 300}, Case{ContextPaste::Thumbnail, 40},
                        Case{ContextPaste::HintImage, 256}}) {
    ASSERT_TRUE(paste::PasteFromContextMenu(paste, img, c.what));
    ASSERT_TRUE(clipboard.current().picture);
    EXPECT_EQ(clipboard.current().picture->width, c.width);
  }
  // There are six pastes, each with one V: "second", two for the site and three pictures.
  EXPECT_EQ(keys.sent, "VVVVVV");
  EXPECT_TRUE(hiddenBeforeEveryKey);
  EXPECT_EQ(Texts(clipboards), (V{u"other", u"first", u"second"}));  // only the copy came in
}

TEST_F(Paste, StreamItemOnlyClosesTheMenu) {
  Node* s = tree.addChild(texts, MakeNode(kind::Stream, u"stream"));
  // A stream item writes nothing and sends no key; it only hides the menus.
  ASSERT_TRUE(paste::PasteItem(paste, s));
  EXPECT_FALSE(menusOpen);
  EXPECT_EQ(keys.sent, "");
  EXPECT_EQ(clipboard.writes, 0);
}

TEST_F(Paste, AClipboardThatCannotBeSetSendsNoKeystroke) {
  Node* item = addText(clipboards, u"a");
  addText(clipboards, u"b");
  Node* last = clipboards->child(1);
  clipboard.failWrites = true;
  // When the write fails, PasteItem returns false, no key goes out, captureAllowed is back on and
  // the item is not moved to the top.
  EXPECT_FALSE(paste::PasteItem(paste, last));
  EXPECT_EQ(keys.sent, "");
  EXPECT_TRUE(captureAllowed);
  EXPECT_EQ(clipboards->firstChild(), item);  // nothing moved
}

}  // namespace
}  // namespace gd::test

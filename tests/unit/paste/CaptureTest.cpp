// The capture rules of the clipboard history against the fake clipboard.
#include "PasteFixture.h"

#include <stdexcept>

namespace gd::test {
namespace {

using platform::FakeClipboard;
using platform::ReadStatus;
using platform::SolidPicture;
using V = std::vector<std::u16string>;

// Each test gets a PasteWorld (tree, fake clipboard, settings and host callbacks) plus a capture
// bound to its host. The capture is attached before the clipboard starts, so it sees every change
// after start.
class Capture : public ::testing::Test, public PasteWorld {
 protected:
  // Built on the host from PasteWorld, so the capture reads settings, captureTarget and
  // captureAllowed through the same fields the tests change.
  paste::ClipboardCapture capture{host};
  void SetUp() override {
    capture.attach(clipboard);
    clipboard.start();
  }
};

// A plain test rather than the fixture, because the copy has to happen between attach and start.
TEST(CaptureStart, WhatIsOnTheClipboardAtStartIsNotCaptured) {
  PasteWorld w;
  paste::ClipboardCapture capture(w.host);
  capture.attach(w.clipboard);
  w.clipboard.copyText(u"there before");  // not watching yet: no notice
  w.clipboard.start();
  // The read request made at start asks for no format, so the content already there is not even
  // fetched.
  EXPECT_TRUE(w.clipboard.requests.back().any() == false);
  EXPECT_EQ(w.clipboards->childCount(), 0u);
  EXPECT_FALSE(capture.firstNotice());
  // The first change after start is captured as usual.
  w.clipboard.copyText(u"copied later");
  EXPECT_EQ(PasteWorld::Texts(w.clipboards), V{u"copied later"});
}

TEST_F(Capture, CapturedTextIsATextItemWithTheDefaultFontFirstInClipboards) {
  addText(clipboards, u"older");
  clipboard.copyText(u"Hello");
  ASSERT_EQ(clipboards->childCount(), 2u);
  const Node* n = clipboards->firstChild();
  EXPECT_EQ(n->text, u"Hello");
  // The payload carries the default font prefix from the fixture before the text, while the name
  // stays the bare text.
  EXPECT_EQ(n->textPayload, fontPrefix + u"Hello");
  EXPECT_EQ(n->imageIndex, kind::Text);
  EXPECT_EQ(n->selectedIndex, kind::Text);
  EXPECT_EQ(n->stateIndex, -1);
  EXPECT_EQ(n->expandedImageIndex, -1);
  // A capture into Clipboards restarts the delayed save once and does not save at once.
  EXPECT_EQ(saveRestarts, 1);
  EXPECT_EQ(immediateSaves, 0);
}

TEST_F(Capture, OwnPasteIsSkippedAndTheNextCopyIsCaptured) {
  // captureAllowed works as a one-shot switch: the capture turns it back on when it skips our own
  // write, as the check after the write shows.
  captureAllowed = false;  // as the paste action does before writing
  clipboard.setText(u"pasted by us");
  EXPECT_EQ(clipboards->childCount(), 0u);
  EXPECT_TRUE(captureAllowed);
  clipboard.copyText(u"copied elsewhere");
  EXPECT_EQ(Texts(clipboards), V{u"copied elsewhere"});
}

TEST_F(Capture, OwnContentIsRecognisedByItsMarkerWhenNoticesComeLateOrTogether) {
  // With immediateNotices off, the fake clipboard queues notices until deliver(), so several
  // writes can be noticed together.
  clipboard.immediateNotices = false;
  captureAllowed = false;
  clipboard.setText(u"first paste");
  captureAllowed = false;
  clipboard.setText(u"second paste");  // both notices arrive only now
  clipboard.deliver();
  EXPECT_EQ(clipboards->childCount(), 0u);
  // A notice of our own content that comes after the flag was re-armed is still ours.
  clipboard.setText(u"third paste");
  // Here captureAllowed is already true again, yet the content is still skipped, so the marker on
  // our own writes decides and not the flag alone.
  clipboard.deliver();
  EXPECT_EQ(clipboards->childCount(), 0u);
  clipboard.copyText(u"user copy");
  clipboard.deliver();
  EXPECT_EQ(Texts(clipboards), V{u"user copy"});
}

TEST_F(Capture, SameTextMovesToTheTopWithoutANewItem) {
  clipboard.copyText(u"alpha");
  clipboard.copyText(u"beta");
  clipboard.copyText(u"gamma");
  clipboard.copyText(u"gamma");  // same text twice: still one item
  EXPECT_EQ(Texts(clipboards), (V{u"gamma", u"beta", u"alpha"}));
  clipboard.copyText(u"alpha");  // an item further down comes to the top
  EXPECT_EQ(Texts(clipboards), (V{u"alpha", u"gamma", u"beta"}));
  // "ALPHA" becomes a new item because texts are compared with case. Its name still gets " (1)",
  // because unique names ignore A-Z case.
  clipboard.copyText(u"ALPHA");  // the comparison of texts keeps letter case
  EXPECT_EQ(Texts(clipboards), (V{u"ALPHA", u"alpha", u"gamma", u"beta"}));
  EXPECT_EQ(Names(clipboards), (V{u"ALPHA (1)", u"alpha", u"gamma", u"beta"}));
}

TEST_F(Capture, ClipboardsIsTrimmedToTheMaximumCount) {
  settings.clipboardMaxCount = 20;
  // Adds "item A" to "item T" in order, filling Clipboards to its maximum of 20 before the copy.
  for (int i = 0; i < 20; ++i) addText(clipboards, u"item " + std::u16string(1, char16_t(u'A' + i)));
  clipboard.copyText(u"newest");
  ASSERT_EQ(clipboards->childCount(), 20u);
  EXPECT_EQ(ItemText(clipboards->firstChild()), u"newest");
  // The new item goes first, which makes 21, and the one at the end is removed to get back to 20.
  EXPECT_EQ(ItemText(clipboards->child(19)), u"item S");  // "item T", the last one, is gone
}

TEST_F(Capture, TextLimitCountsCharactersAndOversizedTextIsNeverFetched) {
  settings.prohibtCapturingText = true;
  // The length is in thousands of characters: 100 here becomes a read limit of 100000 UTF-16
  // units, so 100000 is captured and 100001 is not.
  settings.prohibtCapturingTextLength = 100;
  struct Case {
    std::size_t length;
    bool captured;
  };
  for (const Case& c : {Case{100000, true}, Case{100001, false}}) {
    SCOPED_TRACE(c.length);
    // The folder is emptied between cases so that each case starts with no items.
    tree.beginUpdate();
    while (clipboards->childCount()) tree.remove(clipboards->firstChild());
    tree.endUpdate();
    clipboard.textUnitsRead = 0;
    clipboard.copyText(std::u16string(c.length, u'x'));
    EXPECT_EQ(clipboard.requests.back().maxTextUnits, 100000);
    EXPECT_EQ(clipboards->childCount(), c.captured ? 1u : 0u);
    // A text that is too long is refused by the read limit itself, so none of its units are read.
    EXPECT_EQ(clipboard.textUnitsRead, c.captured ? static_cast<int64_t>(c.length) : 0);
  }
  settings.prohibtCapturingText = false;  // without the limit any length goes
  clipboard.copyText(std::u16string(100001, u'y'));
  EXPECT_EQ(clipboards->childCount(), 1u);
  // -1 in the request means the read has no length limit.
  EXPECT_EQ(clipboard.requests.back().maxTextUnits, -1);
}

TEST_F(Capture, TextAndPictureTogetherAddBothWithThePictureFirst) {
  settings.autoCaptureClipboardImage = true;
  addText(clipboards, u"older");
  clipboard.copy({u"caption", SolidPicture(64, 64, 0xFF0000FF)});
  // In Clipboards the picture ends up above the text copied with it, and both sit above older
  // items.
  EXPECT_EQ(Texts(clipboards), (V{u"<picture>", u"caption", u"older"}));
}

TEST_F(Capture, PictureLimitUsesTheBmpSizeAndAutomaticCaptureOfPicturesIsOptional) {
  clipboard.copyPicture(SolidPicture(64, 64, 0x00FF00FF));
  EXPECT_EQ(clipboards->childCount(), 0u);  // automatic picture capture is off by default
  // With picture capture off, the read does not even ask for a picture.
  EXPECT_FALSE(clipboard.requests.back().image);
  settings.autoCaptureClipboardImage = true;
  settings.prohibtCapturingImage = true;
  settings.prohibtCapturingImageLength = 16;  // 16,000 bytes: 62 x 64 fits, 64 x 64 does not
  clipboard.copyPicture(SolidPicture(64, 64, 0x00FF00FF));
  EXPECT_EQ(clipboards->childCount(), 0u);
  // An oversized picture is rejected before its bytes are read.
  EXPECT_EQ(clipboard.pictureBytesRead, 0);
  clipboard.copyPicture(SolidPicture(62, 64, 0x00FF00FF));
  EXPECT_EQ(clipboards->childCount(), 1u);
}

// A pending Cut or Copy target overrides two things: automatic capture being off, and the text
// limit (1 here, so 1000 characters, against a 5000-character text).
TEST_F(Capture, CutOrCopyTargetTakesPrecedenceOnceAndIsSavedAtOnce) {
  addText(texts, u"existing");
  settings.autoCaptureClipboardText = false;
  settings.prohibtCapturingText = true;
  settings.prohibtCapturingTextLength = 1;
  captureTarget = texts;
  const std::u16string longText(5000, u'z');  // over the limit, and automatic capture is off
  clipboard.copyText(longText);
  // For the target the read is made with no limit at all.
  EXPECT_EQ(clipboard.requests.back().maxTextUnits, -1);
  ASSERT_EQ(texts->childCount(), 2u);
  EXPECT_EQ(ItemText(texts->child(1)), longText);  // appended at the end
  // A capture into a folder other than Clipboards is saved at once. The target is then cleared, so
  // only this one change goes there.
  EXPECT_EQ(immediateSaves, 1);
  EXPECT_EQ(captureTarget, nullptr);
  EXPECT_EQ(clipboards->childCount(), 0u);

  settings.autoCaptureClipboardText = true;
  settings.prohibtCapturingText = false;
  clipboard.copyText(u"next one");  // the change after goes to Clipboards again
  EXPECT_EQ(texts->childCount(), 2u);
  EXPECT_EQ(Texts(clipboards), V{u"next one"});
}

TEST_F(Capture, TargetReceivesPicturesToo) {
  captureTarget = texts;  // automatic picture capture is off; the target ignores that
  clipboard.copy({u"with text", SolidPicture(50, 50, 0x123456FF)});
  EXPECT_EQ(Texts(texts), (V{u"with text", u"<picture>"}));
  // One immediate save is made per added item, the text and the picture. In a target both are
  // appended with the text first, unlike the picture-first order in Clipboards.
  EXPECT_EQ(immediateSaves, 2);
  EXPECT_EQ(captureTarget, nullptr);
}

TEST_F(Capture, TargetClipboardsUsesTheHistoryRules) {
  addText(clipboards, u"same");
  addText(clipboards, u"other");
  captureTarget = clipboards;
  settings.autoCaptureClipboardText = false;
  clipboard.copyText(u"other");  // moves to the top like any capture into Clipboards
  EXPECT_EQ(Texts(clipboards), (V{u"other", u"same"}));
  // Even as a target, Clipboards moves the duplicate to the top and makes no immediate save, and
  // the target is still used up.
  EXPECT_EQ(immediateSaves, 0);
  EXPECT_EQ(captureTarget, nullptr);
}

TEST_F(Capture, NothingIsCapturedWhileADialogOrMessageBoxIsOpen) {
  // While modal is true the notice is ignored without reading, and the target waits for the first
  // change after the dialog closes.
  modal = true;
  captureTarget = texts;
  clipboard.copyText(u"while modal");
  EXPECT_EQ(clipboards->childCount(), 0u);
  EXPECT_EQ(texts->childCount(), 0u);
  EXPECT_FALSE(clipboard.requests.back().any());  // not even read
  EXPECT_EQ(captureTarget, texts);               // the Copy still waits for its change
  modal = false;
  clipboard.copyText(u"after the dialog");
  EXPECT_EQ(Texts(texts), V{u"after the dialog"});
  clipboard.copyText(u"then history again");
  EXPECT_EQ(Texts(clipboards), V{u"then history again"});
}

TEST_F(Capture, SecretsFromPasswordManagersAreNeverStoredOrRead) {
  captureTarget = texts;
  // This content is flagged as secret. It is neither read nor stored, yet it still uses up the
  // target.
  clipboard.copy({u"hunter2", std::nullopt, false, true});
  EXPECT_EQ(clipboards->childCount(), 0u);
  EXPECT_EQ(texts->childCount(), 0u);
  EXPECT_FALSE(clipboard.requests.back().any());
  EXPECT_EQ(clipboard.textUnitsRead, 0);
  EXPECT_EQ(captureTarget, nullptr);  // that change was the one the Copy asked for
}

TEST_F(Capture, NamesStartAtTheFirstVisibleCharacterAndAreMadeUnique) {
  clipboard.copyText(u" \t\r\n  Hello\r\nworld");
  clipboard.copyText(u"\nHello\r\nworld");
  clipboard.copyText(u"hello\nWORLD");
  // Leading blanks and line breaks are dropped, so the first two copies both become "Helloworld"
  // and the second gets " (1)". "helloWORLD" matches both when A-Z case is ignored, so it gets "
  // (2)". The newest name is listed first.
  EXPECT_EQ(Names(clipboards), (V{u"helloWORLD (2)", u"Helloworld (1)", u"Helloworld"}));
}

TEST_F(Capture, SmallPicturesNeverRemoveOthersButLargeDuplicatesGo) {
  settings.autoCaptureClipboardImage = true;
  // The fixture gives pictures of at most 40 x 40 no large record, so they have no checksum and
  // are never compared.
  clipboard.copyPicture(SolidPicture(40, 40, 0xAA0000FF));
  addText(clipboards, u"text");
  clipboard.copyPicture(SolidPicture(40, 40, 0xAA0000FF));  // same small picture: both stay
  EXPECT_EQ(Texts(clipboards), (V{u"<picture>", u"<picture>", u"text"}));
  EXPECT_TRUE(deletedImages.empty());

  clipboard.copyPicture(SolidPicture(100, 80, 0x00AA00FF));
  clipboard.copyText(u"between");
  // A 100 x 80 picture has a large record whose checksum hashes the pixels. Equal pixels give
  // equal checksums, so the older copy is deleted through deleteItemTree, which also sets
  // imagesDeleted.
  clipboard.copyPicture(SolidPicture(100, 80, 0x00AA00FF));  // same large picture: the older goes
  EXPECT_EQ(Texts(clipboards), (V{u"<picture>", u"between", u"<picture>", u"<picture>", u"text"}));
  EXPECT_EQ(deletedImages.size(), 1u);
  EXPECT_TRUE(imagesDeleted);
}

TEST_F(Capture, ErrorsAreSwallowedAndKeepTheTarget) {
  captureTarget = texts;
  // The save throws after the item was added. The error does not leave copyText, and the target
  // stays, so the next change still goes there.
  host.saveNow = [] { throw std::runtime_error("disk full"); };
  EXPECT_NO_THROW(clipboard.copyText(u"unsaved"));
  EXPECT_EQ(captureTarget, texts);
  host.saveNow = [this] { ++immediateSaves; };

  // A failed read captures nothing and also keeps the target.
  clipboard.failReads = true;  // the owner never answers
  EXPECT_NO_THROW(clipboard.copyText(u"lost"));
  EXPECT_EQ(captureTarget, texts);
  clipboard.failReads = false;

  clipboard.copyText(u"arrives");
  // "unsaved" stays in Texts although its save failed, while "lost" never arrived.
  EXPECT_EQ(Texts(texts), (V{u"unsaved", u"arrives"}));
  EXPECT_EQ(captureTarget, nullptr);
}

TEST_F(Capture, ATargetWhoseFolderIsGoneIsDropped) {
  Node* doomed = tree.addChild(tree.root(), MakeNode(kind::Folder, u"Doomed"));
  captureTarget = doomed;
  // The folder is removed while it is still the target, so the capture drops the target and falls
  // back to Clipboards.
  tree.remove(doomed);
  clipboard.copyText(u"safe");
  EXPECT_EQ(captureTarget, nullptr);
  EXPECT_EQ(Texts(clipboards), V{u"safe"});
}

}  // namespace
}  // namespace gd::test

// The registry of the program's own windows: the list that the right-button grab's thread gets
// a copy of follows the windows as they are made and destroyed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/OwnWindows.h"

namespace gd::platform {
namespace {

TEST(OwnWindows, TheListFollowsTheWindowsAndEveryChangeIsAnnounced) {
  OwnWindowRegistry registry;
  std::vector<std::vector<uint64_t>> published;
  registry.setOnChanged([&] { published.push_back(registry.ids()); });

  auto bar = std::make_unique<QWidget>();
  auto popup = std::make_unique<QWidget>();
  MakeNonActivatingWindow(bar.get(), WindowRole::Bar, registry);
  MakeNonActivatingWindow(popup.get(), WindowRole::Popup, registry);
  const uint64_t barId = NativeWindowId(bar.get()), popupId = NativeWindowId(popup.get());
  ASSERT_NE(barId, 0u);
  ASSERT_NE(popupId, 0u);
  ASSERT_EQ(published.size(), 2u);
  EXPECT_EQ(published.back(), (std::vector<uint64_t>{std::min(barId, popupId), std::max(barId, popupId)}));
  EXPECT_TRUE(registry.contains(barId));

  // Adding a window twice, or removing one that is not listed, changes nothing.
  registry.add(barId);
  registry.remove(12345678u);
  EXPECT_EQ(published.size(), 2u);

  popup.reset();
  ASSERT_EQ(published.size(), 3u);
  EXPECT_EQ(published.back(), std::vector<uint64_t>{barId});
  EXPECT_FALSE(registry.contains(popupId));

  // Without a listener the list still follows.
  registry.setOnChanged(nullptr);
  bar.reset();
  EXPECT_TRUE(registry.empty());
  EXPECT_EQ(published.size(), 3u);
}

}  // namespace
}  // namespace gd::platform

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

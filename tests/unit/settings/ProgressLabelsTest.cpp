// The image store's progress labels and the language table agree, through the one table that
// joins them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "settings/ProgressLabels.h"

namespace gd {
namespace {

std::u16string Ascii(const char* s) { return std::u16string(s, s + std::strlen(s)); }

TEST(ProgressLabels, EveryStoreLabelHasTheLanguageTablesKeyAndEnglishText) {
  std::set<const ProgressLabel*> labels;
  std::set<LangKey> keys;
  for (const ProgressLabelKey& entry : kProgressLabelKeys) {
    ASSERT_NE(entry.label, nullptr);
    const LangKeyInfo& info = Info(entry.key);
    EXPECT_EQ(Ascii(entry.label->key), info.key);
    EXPECT_EQ(std::u16string_view(entry.label->english), info.english);
    EXPECT_EQ(info.section, LangSection::ProgressWindow);
    EXPECT_EQ(ProgressLabelKeyOf(entry.label), entry.key);
    labels.insert(entry.label);
    keys.insert(entry.key);
  }
  EXPECT_EQ(labels.size(), std::size(kProgressLabelKeys));  // no label twice
  EXPECT_EQ(keys.size(), std::size(kProgressLabelKeys));    // no key twice

  // Every label text of the progress window's section belongs to a store label.
  for (const LangKeyInfo& info : KeysOfSection(LangSection::ProgressWindow)) {
    if (info.id == LangKey::ProgressTitle) continue;
    EXPECT_TRUE(keys.count(info.id)) << std::string(info.key.begin(), info.key.end());
  }

  // A label the table does not list has no key.
  static constexpr ProgressLabel unknown{"ProgressWindow\\Label\\Unknown", u"Unknown..."};
  EXPECT_FALSE(ProgressLabelKeyOf(&unknown));
  EXPECT_FALSE(ProgressLabelKeyOf(nullptr));
}

}  // namespace
}  // namespace gd

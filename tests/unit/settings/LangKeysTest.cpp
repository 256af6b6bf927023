// The key table against the list of keys the language files know: same keys, each once, each
// under its window's section, in an order the template can be written from.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "settings/LangKeys.h"
#include "store/Text.h"

using namespace gd;

namespace {

// Every key the translations use, as translators know them.
const std::u16string_view kExpectedKeys[] = {
    uR"(Public\Button\Cancel)",
    uR"(Public\Button\Close)",
    uR"(Public\Button\Default)",
    uR"(Public\Button\Ok)",
    uR"(Public\Label\Empty)",
    uR"(Public\Label\Name)",
    uR"(Public\MessageBox\A_new_version_is_available_Would_you_like_to_download_it)",
    uR"(Public\MessageBox\Confirm_Delete)",
    uR"(Public\MessageBox\Information)",
    uR"(Public\MessageBox\The_name_already_exists)",
    uR"(Public\MessageBox\This_version_is_the_latest_version)",
    uR"(Public\Title\New_Folder)",
    uR"(Public\Title\New_Menu)",
    uR"(Public\Title\Rename)",
    uR"(MainWindow\ButtonHint\Copy)",
    uR"(MainWindow\ButtonHint\Cut)",
    uR"(MainWindow\ButtonHint\New_Folder)",
    uR"(MainWindow\ButtonHint\New_Images)",
    uR"(MainWindow\ButtonHint\New_Menu)",
    uR"(MainWindow\ButtonHint\New_Symbols)",
    uR"(MainWindow\ButtonHint\New_Text/Emoji)",
    uR"(MainWindow\ButtonHint\New_Website)",
    uR"(MainWindow\Clipboards)",
    uR"(MainWindow\Emojis)",
    uR"(MainWindow\Images)",
    uR"(MainWindow\Manage)",
    // Added by this program: a web item whose address is not a web or mail address.
    uR"(MainWindow\MessageBox\Address_refused)",
    uR"(MainWindow\Manage\About)",
    uR"(MainWindow\Manage\Email)",
    uR"(MainWindow\Manage\Exit)",
    uR"(MainWindow\Manage\Help)",
    uR"(MainWindow\Manage\Home_Page)",
    uR"(MainWindow\Manage\New/Organize)",
    uR"(MainWindow\Manage\Settings)",
    uR"(MainWindow\MessageBox\Cannot_create_data_file)",
    uR"(MainWindow\MessageBox\Cannot_create_image_file)",
    uR"(MainWindow\MessageBox\Error_occurred_when_reading_the_data_file_Do_you_want_to_delete_the_data_file_and_create_an_empty_data_file)",
    uR"(MainWindow\PopupMenu\Delete)",
    uR"(MainWindow\PopupMenu\Edit)",
    uR"(MainWindow\PopupMenu\MessageBox\Are_you_sure_you_want_to_delete_item)",
    uR"(MainWindow\PopupMenu\MessageBox\Save_failed)",
    uR"(MainWindow\PopupMenu\Paste)",
    uR"(MainWindow\PopupMenu\Paste_Hint_Image)",
    uR"(MainWindow\PopupMenu\Paste_Thumbnail)",
    uR"(MainWindow\PopupMenu\Paste_Website)",
    uR"(MainWindow\PopupMenu\Rename)",
    uR"(MainWindow\PopupMenu\Save_As)",
    uR"(MainWindow\PopupMenu\View)",
    uR"(MainWindow\Symbols)",
    uR"(MainWindow\Texts)",
    uR"(MainWindow\Websites)",
    uR"(LoginWindow\Button\Cancel)",
    uR"(LoginWindow\Button\Login)",
    uR"(LoginWindow\CheckBox\ShowPassword)",
    uR"(LoginWindow\Label\Password)",
    uR"(LoginWindow\MessageBox\The_password_you_entered_is_incorrect)",
    uR"(CreatePasswordWindow\Label\Confirm_New_Password)",
    uR"(CreatePasswordWindow\Label\New_Password)",
    uR"(CreatePasswordWindow\MessageBox\The_password_cannot_be_empty_Please_type_a_new_password)",
    uR"(CreatePasswordWindow\MessageBox\The_passwords_you_typed_do_not_match_Please_retype_the_new_password_in_both_boxs)",
    uR"(CreatePasswordWindow\Title\Create_a_Password)",
    uR"(ChangePasswordWindow\Label\Confirm_New_Password)",
    uR"(ChangePasswordWindow\Label\Current_Password)",
    uR"(ChangePasswordWindow\Label\New_Password)",
    uR"(ChangePasswordWindow\MessageBox\The_password_you_typed_is_incorrect_Please_retype_your_current_password)",
    uR"(ChangePasswordWindow\MessageBox\The_passwords_you_typed_do_not_match_Please_retype_the_new_password_in_both_boxs)",
    uR"(ChangePasswordWindow\Title\Change_the_Password)",
    uR"(NewOrganizeWindow\Button\Delete)",
    uR"(NewOrganizeWindow\Button\Edit)",
    uR"(NewOrganizeWindow\Button\Export)",
    uR"(NewOrganizeWindow\Button\Export_All_Data)",
    uR"(NewOrganizeWindow\Button\Export_All_Data_and_Program)",
    uR"(NewOrganizeWindow\Button\Export_Folder)",
    uR"(NewOrganizeWindow\Button\Import)",
    uR"(NewOrganizeWindow\Button\Import_All_Data)",
    uR"(NewOrganizeWindow\Button\Import_Folder)",
    uR"(NewOrganizeWindow\Button\New_Folder)",
    uR"(NewOrganizeWindow\Button\New_Images)",
    uR"(NewOrganizeWindow\Button\New_Menu)",
    uR"(NewOrganizeWindow\Button\New_Symbols)",
    uR"(NewOrganizeWindow\Button\New_Text/Emoji)",
    uR"(NewOrganizeWindow\Button\New_Website)",
    uR"(NewOrganizeWindow\Button\Rename)",
    uR"(NewOrganizeWindow\Button\Save_As)",
    uR"(NewOrganizeWindow\Button\Sort)",
    uR"(NewOrganizeWindow\ListView\Name)",
    uR"(NewOrganizeWindow\ListView\Size)",
    uR"(NewOrganizeWindow\MessageBox\All_data_exporting_file)",
    uR"(NewOrganizeWindow\MessageBox\Are_you_sure_you_want_to_delete_item)",
    uR"(NewOrganizeWindow\MessageBox\Are_you_sure_you_want_to_delete_the_items)",
    uR"(NewOrganizeWindow\MessageBox\Choose_a_folder_for_export_files)",
    uR"(NewOrganizeWindow\MessageBox\Folder_exporting_file)",
    uR"(NewOrganizeWindow\PopupMenu\Detailed)",
    uR"(NewOrganizeWindow\PopupMenu\Icon)",
    uR"(NewOrganizeWindow\PopupMenu\List)",
    uR"(NewOrganizeWindow\PopupMenu\New)",
    uR"(NewOrganizeWindow\PopupMenu\Select_All)",
    uR"(NewOrganizeWindow\Title\New/Organize)",
    uR"(SettingsWindow\PageControl\Clipboards)",
    uR"(SettingsWindow\PageControl\Clipboards\Automatically_capture_clipboard_image_message)",
    uR"(SettingsWindow\PageControl\Clipboards\Automatically_capture_clipboard_text_message)",
    uR"(SettingsWindow\PageControl\Clipboards\Automatically_clear_clipboard_when_close_the_program)",
    uR"(SettingsWindow\PageControl\Clipboards\Maximum_storage_count)",
    uR"(SettingsWindow\PageControl\Clipboards\Prohibit_capturing_when_the_image_length_more_than)",
    uR"(SettingsWindow\PageControl\Clipboards\Prohibit_capturing_when_the_text_length_more_than)",
    uR"(SettingsWindow\PageControl\General)",
    uR"(SettingsWindow\PageControl\General\Click_mouse_right_button_to_popup)",
    uR"(SettingsWindow\PageControl\General\Click_mouse_right_button_to_popup\All)",
    uR"(SettingsWindow\PageControl\General\Click_mouse_right_button_to_popup\Disable)",
    uR"(SettingsWindow\PageControl\General\Click_mouse_right_button_to_popup\Mouse_right_button)",
    uR"(SettingsWindow\PageControl\General\Encryption_Password)",
    uR"(SettingsWindow\PageControl\General\Encryption_Password\Change_the_Password)",
    uR"(SettingsWindow\PageControl\General\Encryption_Password\Create_a_Password)",
    uR"(SettingsWindow\PageControl\General\Menu_Settings)",
    uR"(SettingsWindow\PageControl\General\Menu_Settings\Automatically_hide_the_menu_bar_to_the_top_of_the_screen)",
    uR"(SettingsWindow\PageControl\General\Menu_Settings\Menu_maximum_width)",
    uR"(SettingsWindow\PageControl\General\Menu_Settings\Pixels)",
    uR"(SettingsWindow\PageControl\General\Storage_Folder)",
    uR"(SettingsWindow\PageControl\General\Storage_Folder\Change)",
    uR"(SettingsWindow\PageControl\General\Storage_Folder\Choose_a_storage_folder_for_your_data_file)",
    uR"(SettingsWindow\PageControl\General\Storage_Folder\Custom_Folder)",
    uR"(SettingsWindow\PageControl\General\Storage_Folder\Program_Folder)",
    uR"(SettingsWindow\PageControl\Languages)",
    uR"(SettingsWindow\PageControl\Languages\Edit_Language_File)",
    uR"(SettingsWindow\PageControl\Languages\Show_Language)",
    uR"(SettingsWindow\Title\Settings)",
    uR"(AboutWindow\Button\Check_for_Update)",
    uR"(AboutWindow\Label\Email)",
    uR"(AboutWindow\Label\Home_Page)",
    uR"(AboutWindow\Label\Version)",
    uR"(AboutWindow\Title\About)",
    uR"(TextWindow\Button\Font)",
    uR"(TextWindow\CheckBox\Word_Warp)",
    uR"(TextWindow\Label\Text/Emoji)",
    uR"(TextWindow\Title\Edit_Text/Emoji)",
    uR"(TextWindow\Title\New_Text/Emoji)",
    uR"(SymbolsWindow\Button\Font)",
    uR"(SymbolsWindow\Label\Symbol)",
    uR"(SymbolsWindow\Label\Symbols)",
    uR"(SymbolsWindow\Title\Edit_Symbol)",
    uR"(SymbolsWindow\Title\New_Symbols)",
    uR"(WebsiteWindow\Label\Website)",
    uR"(WebsiteWindow\Title\Edit_Website)",
    uR"(WebsiteWindow\Title\New_Website)",
    uR"(ImagesWindow\Button\Add_Images)",
    uR"(ImagesWindow\Button\Remove)",
    uR"(ImagesWindow\ComboBox\Actual_size)",
    uR"(ImagesWindow\ComboBox\Custom)",
    uR"(ImagesWindow\Label\Image)",
    uR"(ImagesWindow\Label\Image_maximum_size)",
    uR"(ImagesWindow\Label\Images)",
    uR"(ImagesWindow\MessageBox\Please_add_image)",
    uR"(ImagesWindow\Title\New_Images)",
    uR"(ViewWindow\CheckBox\Word_Warp)",
    uR"(ViewWindow\Label\Symbol)",
    uR"(ViewWindow\Label\Text)",
    uR"(ViewWindow\Label\Website)",
    uR"(ViewWindow\Title\View)",
    uR"(ProgressWindow\Label\Adding_images)",
    uR"(ProgressWindow\Label\Changing_password)",
    uR"(ProgressWindow\Label\Copying_files)",
    uR"(ProgressWindow\Label\Deleting_images)",
    uR"(ProgressWindow\Label\Exporting)",
    uR"(ProgressWindow\Label\Exporting_files)",
    uR"(ProgressWindow\Label\Importing)",
    uR"(ProgressWindow\Title\Progress)",
};

// Converts a UTF-16 key to UTF-8 so that gtest can print it in failure messages and compare it as
// text.
std::string Narrow(std::u16string_view s) { return Utf16ToUtf8(s); }

// Checks the table in two passes. The first pass folds A–Z with UpperAZ, which catches case-only
// duplicates and any missing or unknown keys. The second pass demands each table key's exact
// spelling. For example, a table entry "Public\Button\OK" would pass every folded check and fail
// only the exact one.
TEST(LangKeys, TableHoldsExactlyTheKnownKeys) {
  // Holds the exact spellings from kExpectedKeys; an entry listed twice there would simply
  // collapse into one.
  std::set<std::u16string> expected(std::begin(kExpectedKeys), std::end(kExpectedKeys));
  // Holds the table's keys in upper case. A false `.second` from insert means a second key equal
  // to an earlier one apart from letter case.
  std::set<std::u16string> actual;
  for (const auto& info : AllLangKeys()) {
    // Two keys equal apart from letter case would shadow each other in a language file.
    EXPECT_TRUE(actual.insert(UpperAZ(info.key)).second) << "duplicate key " << Narrow(info.key);
  }
  // Folds the expected list in the same way, so that the missing and unknown checks compare like
  // with like.
  std::set<std::u16string> expectedUpper;
  for (const auto& k : expected) expectedUpper.insert(UpperAZ(k));
  // Every translator-known key must appear in the table, ignoring case.
  for (const auto& k : expectedUpper) EXPECT_TRUE(actual.count(k)) << "missing key " << Narrow(k);
  // Any table key that is not in the expected list, ignoring case, is reported as unknown.
  for (const auto& k : actual) EXPECT_TRUE(expectedUpper.count(k)) << "unknown key " << Narrow(k);
  // Spelling, not only letter case, must be exact.
  for (const auto& info : AllLangKeys()) {
    // After the folded checks pass, this catches a key that differs from the expected list only in
    // letter case.
    EXPECT_TRUE(expected.count(std::u16string(info.key))) << "misspelt key " << Narrow(info.key);
  }
}

// The text before the first backslash names a key's window. Public keys must be filed under
// MainWindow and must all come before every other key. seenMainWindowKey turns true at the first
// non-Public key. So an order of Public, MainWindow, Public fails on the third key.
TEST(LangKeys, EachKeySitsInItsWindowsSectionWithPublicFirst) {
  bool seenMainWindowKey = false;
  for (const auto& info : AllLangKeys()) {
    // When a key has no backslash, find gives npos and substr takes the whole key as its prefix.
    // The view points into info.key.
    const std::u16string_view prefix = info.key.substr(0, info.key.find(u'\\'));
    if (prefix == u"Public") {
      // Shared texts have no section of their own; they go into MainWindow, the section the
      // English template opens with.
      EXPECT_EQ(info.section, LangSection::MainWindow) << Narrow(info.key);
      // A Public key met after any window key breaks the rule that shared texts lead the table.
      EXPECT_FALSE(seenMainWindowKey) << "shared text after the menu bar's own: " << Narrow(info.key);
    } else {
      // Both sides are compared as UTF-8, so that on a mismatch the key's prefix and the section's
      // name print readably.
      EXPECT_EQ(Narrow(prefix), Narrow(SectionName(info.section))) << Narrow(info.key);
      seenMainWindowKey = true;
    }
    // Lookups fall back to this English text, so an empty one would show a blank label.
    EXPECT_FALSE(info.english.empty()) << Narrow(info.key);
    // Compares addresses, so Info(id) must hand back this very table entry, not merely one with
    // equal fields.
    EXPECT_EQ(&Info(info.id), &info);
  }
}

// Pins English texts exactly, including the double space in the capture text, the two trailing
// blanks after "size:", "Warp", "boxs", the ellipses and the lower-case "pixels".
TEST(LangKeys, EnglishTextsKeepTheirExactForm) {
  // Texts whose odd spacing or spelling is easy to "fix" by mistake.
  const struct {
    // The key whose built-in English text is checked.
    LangKey id;
    // The exact expected text, blanks included.
    std::u16string_view english;
  } cases[] = {
      {LangKey::PublicButtonOk, u"Ok"},
      {LangKey::PublicLabelEmpty, u"(Empty)"},
      {LangKey::MainManageNewOrganize, u"New/Organize..."},
      {LangKey::MainManageHomePage, u"Home Page"},
      {LangKey::OrgButtonNewWebsite, u"New Website"},
      {LangKey::OrgButtonNewImages, u"New Images..."},
      {LangKey::SettingsCaptureText, u"Automatically capture clipboard  text message"},
      {LangKey::SettingsPixels, u"pixels"},
      {LangKey::ImagesLabelMaxSize, u"Image maximum size:  "},
      {LangKey::TextCheckWordWrap, u"Word Warp"},
      {LangKey::ChangePwMsgNoMatch,
       u"The passwords you typed do not match. Please retype the new password in both boxs."},
      {LangKey::ProgressCopyingFiles, u"Copying files..."},
  };
  // A mismatch prints both texts and the key's name, so the failing entry is named.
  for (const auto& c : cases) EXPECT_EQ(Narrow(EnglishOf(c.id)), Narrow(c.english)) << Narrow(KeyOf(c.id));
}

}  // namespace

// Every language key of the program with its English text and the template section it is
// written under. The windows look their texts up through these ids, and the English template
// is written from the same table, so the two can never disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace gd {

// Template sections, in the order the English template lists them. The shared "Public" texts
// have no section of their own: the menu bar fills them, so they are written under MainWindow.
enum class LangSection : uint8_t {
  // Value 0. Its rows open the table and include the Public keys, whose key strings begin with
  // "Public\" rather than with this section's name. A key's section therefore cannot be read off
  // its first path segment, so KeysOfSection goes by the section field instead. Its rows run as
  // the list gives them: shared texts, the menus and Manage entries, tool-button hints, the
  // context menu, then the main window's own messages.
  MainWindow,
  // Value 1. SectionsInOrder compares these values with <, so every LoginWindow row has to come
  // after the last MainWindow row and before the first CreatePasswordWindow row; inserting a login
  // key among the main window's rows stops the build.
  LoginWindow,
  // Value 2. Its mismatch message has the same English text as the one under ChangePasswordWindow
  // but a key string of its own, so the two are separate rows with separate ids and can be
  // translated apart.
  CreatePasswordWindow,
  // Value 3. Holds six keys, one more than the create dialog, for the current-password label; its
  // incorrect-password message is a different key from the login dialog's.
  ChangePasswordWindow,
  // Value 4. Some key strings keep a "/" inside a path segment, as in "Title\New/Organize" and
  // "Button\New_Text/Emoji". Most button rows carry "..." in their English text, unlike the
  // MainWindow\ButtonHint rows for the same actions.
  NewOrganizeWindow,
  // Value 5. Key strings nest by page and group, up to four levels below the section, e.g.
  // SettingsWindow\PageControl\General\Menu_Settings\Pixels. The PageControl row of each page
  // (General, Clipboards, Languages) precedes that page's own keys. The two capture texts keep a
  // double blank before "text" and "image".
  SettingsWindow,
  // Value 6. Its Home_Page and Email labels are keys separate from MainWindow\Manage\Home_Page and
  // \Email, and their English ends with a colon.
  AboutWindow,
  // Value 7. New and Edit have separate title keys; the word-wrap check box uses the key segment
  // Word_Warp, the same spelling as the ViewWindow row, so the key strings must keep it.
  TextWindow,
  // Value 8. The edit title is singular, Edit_Symbol and "Edit Symbol", while the new title is
  // plural; the Symbols and Symbol labels are separate rows.
  SymbolsWindow,
  // Value 9. The smallest section, three keys: the two titles and the one label.
  WebsiteWindow,
  // Value 10. Has a single title; its "Image maximum size:" label carries two trailing blanks in
  // its English text, and Image and Images are separate label keys.
  ImagesWindow,
  // Value 11. Labels for text, symbol and website content plus its own Word_Warp check-box key,
  // distinct from TextWindow's although the English text matches.
  ViewWindow,
  // Last enumerator, value 12. The table's source asserts ProgressWindow + 1 equals
  // kLangSectionCount, so a section added after it needs that assertion, the count and the
  // section-name array changed together; one added elsewhere shifts every later value and the
  // names' order with it.
  ProgressWindow,
};
// Written by hand, not derived from the enum; it sizes the section-name array, and only the
// assertion against ProgressWindow + 1 keeps it equal to the number of enumerators. Section values
// 0 to 12 are therefore the valid indexes into that array.
inline constexpr std::size_t kLangSectionCount = 13;

// The section line's name ("MainWindow", "LoginWindow", ...).
std::u16string_view SectionName(LangSection section);

// X(id, section, key, English text). Within a section the keys come in the order the window
// applies them. Some English texts keep deliberate oddities (two blanks, trailing blanks,
// "Word Warp", "boxs"): they are the texts translators know and must stay as they are.
// "MainWindow\Manage\Home_Page" and "...\Email" get " (address)" appended by the menu bar.
#define GD_LANG_KEYS(X)                                                                                 \
  /* Shared texts; the menu bar fills them into program-wide values. */                                 \
  X(PublicTitleNewMenu, MainWindow, uR"(Public\Title\New_Menu)", u"New Menu")                           \
  X(PublicTitleNewFolder, MainWindow, uR"(Public\Title\New_Folder)", u"New Folder")                     \
  X(PublicTitleRename, MainWindow, uR"(Public\Title\Rename)", u"Rename")                                \
  X(PublicLabelName, MainWindow, uR"(Public\Label\Name)", u"Name:")                                     \
  X(PublicLabelEmpty, MainWindow, uR"(Public\Label\Empty)", u"(Empty)")                                 \
  X(PublicButtonOk, MainWindow, uR"(Public\Button\Ok)", u"Ok")                                          \
  X(PublicButtonCancel, MainWindow, uR"(Public\Button\Cancel)", u"Cancel")                              \
  X(PublicButtonClose, MainWindow, uR"(Public\Button\Close)", u"Close")                                 \
  X(PublicButtonDefault, MainWindow, uR"(Public\Button\Default)", u"Default")                           \
  X(PublicMsgConfirmDelete, MainWindow, uR"(Public\MessageBox\Confirm_Delete)", u"Confirm Delete")      \
  X(PublicMsgInformation, MainWindow, uR"(Public\MessageBox\Information)", u"Information")              \
  X(PublicMsgNameExists, MainWindow, uR"(Public\MessageBox\The_name_already_exists)",                   \
    u"The name already exists.")                                                                        \
  X(PublicMsgNewVersion, MainWindow,                                                                    \
    uR"(Public\MessageBox\A_new_version_is_available_Would_you_like_to_download_it)",                   \
    u"A new version is available. Would you like to download it?")                                      \
  X(PublicMsgLatestVersion, MainWindow, uR"(Public\MessageBox\This_version_is_the_latest_version)",     \
    u"This version is the latest version.")                                                             \
  /* Menu bar: the seven built-in menus, then the Manage entries. */                                    \
  X(MainManage, MainWindow, uR"(MainWindow\Manage)", u"Manage")                                         \
  X(MainClipboards, MainWindow, uR"(MainWindow\Clipboards)", u"Clipboards")                             \
  X(MainEmojis, MainWindow, uR"(MainWindow\Emojis)", u"Emojis")                                         \
  X(MainTexts, MainWindow, uR"(MainWindow\Texts)", u"Texts")                                            \
  X(MainSymbols, MainWindow, uR"(MainWindow\Symbols)", u"Symbols")                                      \
  X(MainWebsites, MainWindow, uR"(MainWindow\Websites)", u"Websites")                                   \
  X(MainImages, MainWindow, uR"(MainWindow\Images)", u"Images")                                         \
  X(MainManageNewOrganize, MainWindow, uR"(MainWindow\Manage\New/Organize)", u"New/Organize...")        \
  X(MainManageSettings, MainWindow, uR"(MainWindow\Manage\Settings)", u"Settings...")                   \
  X(MainManageHelp, MainWindow, uR"(MainWindow\Manage\Help)", u"Help")                                  \
  X(MainManageAbout, MainWindow, uR"(MainWindow\Manage\About)", u"About...")                            \
  X(MainManageHomePage, MainWindow, uR"(MainWindow\Manage\Home_Page)", u"Home Page")                    \
  X(MainManageEmail, MainWindow, uR"(MainWindow\Manage\Email)", u"Email")                               \
  X(MainManageExit, MainWindow, uR"(MainWindow\Manage\Exit)", u"Exit")                                  \
  /* Tool-button hints of the drop-down menu (with "..." also the context menu's New entries). */       \
  X(MainHintCut, MainWindow, uR"(MainWindow\ButtonHint\Cut)", u"Cut")                                   \
  X(MainHintCopy, MainWindow, uR"(MainWindow\ButtonHint\Copy)", u"Copy")                                \
  X(MainHintNewMenu, MainWindow, uR"(MainWindow\ButtonHint\New_Menu)", u"New Menu")                     \
  X(MainHintNewFolder, MainWindow, uR"(MainWindow\ButtonHint\New_Folder)", u"New Folder")               \
  X(MainHintNewText, MainWindow, uR"(MainWindow\ButtonHint\New_Text/Emoji)", u"New Text/Emoji")         \
  X(MainHintNewSymbols, MainWindow, uR"(MainWindow\ButtonHint\New_Symbols)", u"New Symbols")            \
  X(MainHintNewWebsite, MainWindow, uR"(MainWindow\ButtonHint\New_Website)", u"New Website")            \
  X(MainHintNewImages, MainWindow, uR"(MainWindow\ButtonHint\New_Images)", u"New Images")               \
  /* Item context menu. */                                                                              \
  X(MainPopupPaste, MainWindow, uR"(MainWindow\PopupMenu\Paste)", u"Paste")                             \
  X(MainPopupPasteWebsite, MainWindow, uR"(MainWindow\PopupMenu\Paste_Website)", u"Paste Website")      \
  X(MainPopupPasteThumbnail, MainWindow, uR"(MainWindow\PopupMenu\Paste_Thumbnail)", u"Paste Thumbnail") \
  X(MainPopupPasteHintImage, MainWindow, uR"(MainWindow\PopupMenu\Paste_Hint_Image)",                   \
    u"Paste Hint Image")                                                                                \
  X(MainPopupView, MainWindow, uR"(MainWindow\PopupMenu\View)", u"View...")                             \
  X(MainPopupRename, MainWindow, uR"(MainWindow\PopupMenu\Rename)", u"Rename...")                       \
  X(MainPopupEdit, MainWindow, uR"(MainWindow\PopupMenu\Edit)", u"Edit...")                             \
  X(MainPopupDelete, MainWindow, uR"(MainWindow\PopupMenu\Delete)", u"Delete")                          \
  X(MainPopupSaveAs, MainWindow, uR"(MainWindow\PopupMenu\Save_As)", u"Save As...")                     \
  X(MainPopupMsgDeleteItem, MainWindow,                                                                 \
    uR"(MainWindow\PopupMenu\MessageBox\Are_you_sure_you_want_to_delete_item)",                         \
    u"Are you sure you want to delete item")                                                            \
  X(MainPopupMsgSaveFailed, MainWindow, uR"(MainWindow\PopupMenu\MessageBox\Save_failed)",              \
    u"Save failed.")                                                                                    \
  /* Shown when an item's address is not a web or mail address and so is not opened. */                 \
  X(MainMsgAddressRefused, MainWindow, uR"(MainWindow\MessageBox\Address_refused)",                      \
    u"Only web and e-mail addresses (http, https, ftp, mailto) can be opened.")                         \
  /* The main window's messages, applied after the menu bar's texts. */                                 \
  X(MainMsgCannotCreateDataFile, MainWindow, uR"(MainWindow\MessageBox\Cannot_create_data_file)",       \
    u"Cannot create data file.")                                                                        \
  X(MainMsgCannotCreateImageFile, MainWindow, uR"(MainWindow\MessageBox\Cannot_create_image_file)",     \
    u"Cannot create image file.")                                                                       \
  X(MainMsgErrorReadingDataFile, MainWindow,                                                            \
    uR"(MainWindow\MessageBox\Error_occurred_when_reading_the_data_file_Do_you_want_to_delete_the_data_file_and_create_an_empty_data_file)", \
    u"Error occurred when reading the data file. Do you want to delete the data file and create an empty data file?") \
  /* Login dialog. */                                                                                   \
  X(LoginLabelPassword, LoginWindow, uR"(LoginWindow\Label\Password)", u"Password:")                    \
  X(LoginCheckShowPassword, LoginWindow, uR"(LoginWindow\CheckBox\ShowPassword)", u"Show Password")     \
  X(LoginButtonLogin, LoginWindow, uR"(LoginWindow\Button\Login)", u"Login")                            \
  X(LoginButtonCancel, LoginWindow, uR"(LoginWindow\Button\Cancel)", u"Cancel")                         \
  X(LoginMsgIncorrect, LoginWindow, uR"(LoginWindow\MessageBox\The_password_you_entered_is_incorrect)", \
    u"The password you entered is incorrect.")                                                          \
  /* Create-password dialog. */                                                                         \
  X(CreatePwTitle, CreatePasswordWindow, uR"(CreatePasswordWindow\Title\Create_a_Password)",            \
    u"Create a Password")                                                                               \
  X(CreatePwLabelNew, CreatePasswordWindow, uR"(CreatePasswordWindow\Label\New_Password)",              \
    u"New Password:")                                                                                   \
  X(CreatePwLabelConfirm, CreatePasswordWindow, uR"(CreatePasswordWindow\Label\Confirm_New_Password)",  \
    u"Confirm New Password:")                                                                           \
  X(CreatePwMsgEmpty, CreatePasswordWindow,                                                             \
    uR"(CreatePasswordWindow\MessageBox\The_password_cannot_be_empty_Please_type_a_new_password)",      \
    u"The password cannot be empty. Please type a new password.")                                       \
  X(CreatePwMsgNoMatch, CreatePasswordWindow,                                                           \
    uR"(CreatePasswordWindow\MessageBox\The_passwords_you_typed_do_not_match_Please_retype_the_new_password_in_both_boxs)", \
    u"The passwords you typed do not match. Please retype the new password in both boxs.")              \
  /* Change-password dialog. */                                                                         \
  X(ChangePwTitle, ChangePasswordWindow, uR"(ChangePasswordWindow\Title\Change_the_Password)",          \
    u"Change the Password")                                                                             \
  X(ChangePwLabelCurrent, ChangePasswordWindow, uR"(ChangePasswordWindow\Label\Current_Password)",      \
    u"Current Password:")                                                                               \
  X(ChangePwLabelNew, ChangePasswordWindow, uR"(ChangePasswordWindow\Label\New_Password)",              \
    u"New Password:")                                                                                   \
  X(ChangePwLabelConfirm, ChangePasswordWindow, uR"(ChangePasswordWindow\Label\Confirm_New_Password)",  \
    u"Confirm New Password:")                                                                           \
  X(ChangePwMsgIncorrect, ChangePasswordWindow,                                                         \
    uR"(ChangePasswordWindow\MessageBox\The_password_you_typed_is_incorrect_Please_retype_your_current_password)", \
    u"The password you typed is incorrect. Please retype your current password.")                       \
  X(ChangePwMsgNoMatch, ChangePasswordWindow,                                                           \
    uR"(ChangePasswordWindow\MessageBox\The_passwords_you_typed_do_not_match_Please_retype_the_new_password_in_both_boxs)", \
    u"The passwords you typed do not match. Please retype the new password in both boxs.")              \
  /* Organize window. "New Website" has no "..." here: that is the button's text. */                    \
  X(OrgTitle, NewOrganizeWindow, uR"(NewOrganizeWindow\Title\New/Organize)", u"New/Organize")           \
  X(OrgButtonNewMenu, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\New_Menu)", u"New Menu...")       \
  X(OrgButtonNewFolder, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\New_Folder)", u"New Folder...") \
  X(OrgButtonNewText, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\New_Text/Emoji)",                 \
    u"New Text/Emoji...")                                                                               \
  X(OrgButtonNewSymbols, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\New_Symbols)",                 \
    u"New Symbols...")                                                                                  \
  X(OrgButtonNewImages, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\New_Images)", u"New Images...") \
  X(OrgButtonNewWebsite, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\New_Website)", u"New Website") \
  X(OrgButtonRename, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\Rename)", u"Rename...")            \
  X(OrgButtonEdit, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\Edit)", u"Edit...")                  \
  X(OrgButtonDelete, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\Delete)", u"Delete")               \
  X(OrgButtonSort, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\Sort)", u"Sort")                     \
  X(OrgButtonSaveAs, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\Save_As)", u"Save As...")          \
  X(OrgButtonExport, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\Export)", u"Export")               \
  X(OrgButtonExportFolder, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\Export_Folder)",             \
    u"Export Folder...")                                                                                \
  X(OrgButtonExportAllData, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\Export_All_Data)",          \
    u"Export All Data...")                                                                              \
  X(OrgButtonExportAllDataAndProgram, NewOrganizeWindow,                                                \
    uR"(NewOrganizeWindow\Button\Export_All_Data_and_Program)", u"Export All Data and Program...")      \
  X(OrgButtonImport, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\Import)", u"Import")               \
  X(OrgButtonImportFolder, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\Import_Folder)",             \
    u"Import Folder...")                                                                                \
  X(OrgButtonImportAllData, NewOrganizeWindow, uR"(NewOrganizeWindow\Button\Import_All_Data)",          \
    u"Import All Data...")                                                                              \
  X(OrgPopupNew, NewOrganizeWindow, uR"(NewOrganizeWindow\PopupMenu\New)", u"New")                      \
  X(OrgPopupDetailed, NewOrganizeWindow, uR"(NewOrganizeWindow\PopupMenu\Detailed)", u"Detailed")       \
  X(OrgPopupList, NewOrganizeWindow, uR"(NewOrganizeWindow\PopupMenu\List)", u"List")                   \
  X(OrgPopupIcon, NewOrganizeWindow, uR"(NewOrganizeWindow\PopupMenu\Icon)", u"Icon")                   \
  X(OrgPopupSelectAll, NewOrganizeWindow, uR"(NewOrganizeWindow\PopupMenu\Select_All)", u"Select All")  \
  X(OrgListName, NewOrganizeWindow, uR"(NewOrganizeWindow\ListView\Name)", u"Name")                     \
  X(OrgListSize, NewOrganizeWindow, uR"(NewOrganizeWindow\ListView\Size)", u"Size")                     \
  X(OrgMsgFolderExportFile, NewOrganizeWindow, uR"(NewOrganizeWindow\MessageBox\Folder_exporting_file)", \
    u"Folder exporting file")                                                                           \
  X(OrgMsgAllDataExportFile, NewOrganizeWindow,                                                         \
    uR"(NewOrganizeWindow\MessageBox\All_data_exporting_file)", u"All data exporting file")             \
  X(OrgMsgChooseExportFolder, NewOrganizeWindow,                                                        \
    uR"(NewOrganizeWindow\MessageBox\Choose_a_folder_for_export_files)",                                \
    u"Choose a folder for export files:")                                                               \
  X(OrgMsgDeleteItem, NewOrganizeWindow,                                                                \
    uR"(NewOrganizeWindow\MessageBox\Are_you_sure_you_want_to_delete_item)",                            \
    u"Are you sure you want to delete item")                                                            \
  X(OrgMsgDeleteItems, NewOrganizeWindow,                                                               \
    uR"(NewOrganizeWindow\MessageBox\Are_you_sure_you_want_to_delete_the_items)",                       \
    u"Are you sure you want to delete the items?")                                                      \
  /* Settings window. */                                                                                \
  X(SettingsTitle, SettingsWindow, uR"(SettingsWindow\Title\Settings)", u"Settings")                    \
  X(SettingsPageGeneral, SettingsWindow, uR"(SettingsWindow\PageControl\General)", u"General")          \
  X(SettingsMenuSettings, SettingsWindow, uR"(SettingsWindow\PageControl\General\Menu_Settings)",       \
    u"Menu Settings")                                                                                   \
  X(SettingsAutoHide, SettingsWindow,                                                                   \
    uR"(SettingsWindow\PageControl\General\Menu_Settings\Automatically_hide_the_menu_bar_to_the_top_of_the_screen)", \
    u"Automatically hide the menu bar to the top of the screen")                                        \
  X(SettingsMenuWidth, SettingsWindow,                                                                  \
    uR"(SettingsWindow\PageControl\General\Menu_Settings\Menu_maximum_width)", u"Menu maximum width:")  \
  X(SettingsPixels, SettingsWindow, uR"(SettingsWindow\PageControl\General\Menu_Settings\Pixels)",      \
    u"pixels")                                                                                          \
  X(SettingsEncryptionPassword, SettingsWindow,                                                         \
    uR"(SettingsWindow\PageControl\General\Encryption_Password)", u"Encryption Password")               \
  X(SettingsCreatePassword, SettingsWindow,                                                             \
    uR"(SettingsWindow\PageControl\General\Encryption_Password\Create_a_Password)",                     \
    u"Create a Password...")                                                                            \
  X(SettingsChangePassword, SettingsWindow,                                                             \
    uR"(SettingsWindow\PageControl\General\Encryption_Password\Change_the_Password)",                   \
    u"Change the Password...")                                                                          \
  X(SettingsStorageFolder, SettingsWindow, uR"(SettingsWindow\PageControl\General\Storage_Folder)",     \
    u"Storage Folder")                                                                                  \
  X(SettingsProgramFolder, SettingsWindow,                                                              \
    uR"(SettingsWindow\PageControl\General\Storage_Folder\Program_Folder)", u"Program Folder")          \
  X(SettingsCustomFolder, SettingsWindow,                                                               \
    uR"(SettingsWindow\PageControl\General\Storage_Folder\Custom_Folder)", u"Custom Folder")            \
  X(SettingsChange, SettingsWindow, uR"(SettingsWindow\PageControl\General\Storage_Folder\Change)",     \
    u"Change...")                                                                                       \
  X(SettingsChooseStorageFolder, SettingsWindow,                                                        \
    uR"(SettingsWindow\PageControl\General\Storage_Folder\Choose_a_storage_folder_for_your_data_file)", \
    u"Choose a storage folder for your data file:")                                                     \
  X(SettingsRightClick, SettingsWindow,                                                                 \
    uR"(SettingsWindow\PageControl\General\Click_mouse_right_button_to_popup)",                         \
    u"Click mouse right button to popup")                                                               \
  X(SettingsRightClickDisable, SettingsWindow,                                                          \
    uR"(SettingsWindow\PageControl\General\Click_mouse_right_button_to_popup\Disable)", u"Disable")     \
  X(SettingsRightClickButton, SettingsWindow,                                                           \
    uR"(SettingsWindow\PageControl\General\Click_mouse_right_button_to_popup\Mouse_right_button)",      \
    u"Mouse right button")                                                                              \
  X(SettingsRightClickAll, SettingsWindow,                                                              \
    uR"(SettingsWindow\PageControl\General\Click_mouse_right_button_to_popup\All)", u"All")             \
  X(SettingsPageClipboards, SettingsWindow, uR"(SettingsWindow\PageControl\Clipboards)", u"Clipboards") \
  X(SettingsMaxStorageCount, SettingsWindow,                                                            \
    uR"(SettingsWindow\PageControl\Clipboards\Maximum_storage_count)", u"Maximum storage count:")       \
  X(SettingsAutoClear, SettingsWindow,                                                                  \
    uR"(SettingsWindow\PageControl\Clipboards\Automatically_clear_clipboard_when_close_the_program)",   \
    u"Automatically clear clipboard when close the program")                                            \
  X(SettingsCaptureText, SettingsWindow,                                                                \
    uR"(SettingsWindow\PageControl\Clipboards\Automatically_capture_clipboard_text_message)",           \
    u"Automatically capture clipboard  text message")                                                   \
  X(SettingsProhibitText, SettingsWindow,                                                               \
    uR"(SettingsWindow\PageControl\Clipboards\Prohibit_capturing_when_the_text_length_more_than)",      \
    u"Prohibit capturing when the text length more than")                                               \
  X(SettingsCaptureImage, SettingsWindow,                                                               \
    uR"(SettingsWindow\PageControl\Clipboards\Automatically_capture_clipboard_image_message)",          \
    u"Automatically capture clipboard  image message")                                                  \
  X(SettingsProhibitImage, SettingsWindow,                                                              \
    uR"(SettingsWindow\PageControl\Clipboards\Prohibit_capturing_when_the_image_length_more_than)",     \
    u"Prohibit capturing when the image length more than")                                              \
  X(SettingsPageLanguages, SettingsWindow, uR"(SettingsWindow\PageControl\Languages)", u"Languages")    \
  X(SettingsShowLanguage, SettingsWindow, uR"(SettingsWindow\PageControl\Languages\Show_Language)",     \
    u"Show Language:")                                                                                  \
  X(SettingsEditLanguageFile, SettingsWindow,                                                           \
    uR"(SettingsWindow\PageControl\Languages\Edit_Language_File)", u"Edit Language File...")            \
  /* About window. */                                                                                   \
  X(AboutTitle, AboutWindow, uR"(AboutWindow\Title\About)", u"About")                                   \
  X(AboutLabelVersion, AboutWindow, uR"(AboutWindow\Label\Version)", u"Version")                        \
  X(AboutLabelHomePage, AboutWindow, uR"(AboutWindow\Label\Home_Page)", u"Home Page:")                  \
  X(AboutLabelEmail, AboutWindow, uR"(AboutWindow\Label\Email)", u"Email:")                             \
  X(AboutButtonCheckForUpdate, AboutWindow, uR"(AboutWindow\Button\Check_for_Update)",                  \
    u"Check for Update")                                                                                \
  /* Text editor. */                                                                                    \
  X(TextTitleNew, TextWindow, uR"(TextWindow\Title\New_Text/Emoji)", u"New Text/Emoji")                 \
  X(TextTitleEdit, TextWindow, uR"(TextWindow\Title\Edit_Text/Emoji)", u"Edit Text/Emoji")              \
  X(TextLabelText, TextWindow, uR"(TextWindow\Label\Text/Emoji)", u"Text/Emoji:")                       \
  X(TextCheckWordWrap, TextWindow, uR"(TextWindow\CheckBox\Word_Warp)", u"Word Warp")                   \
  X(TextButtonFont, TextWindow, uR"(TextWindow\Button\Font)", u"Font...")                               \
  /* Symbols editor. */                                                                                 \
  X(SymbolsTitleNew, SymbolsWindow, uR"(SymbolsWindow\Title\New_Symbols)", u"New Symbols")              \
  X(SymbolsTitleEdit, SymbolsWindow, uR"(SymbolsWindow\Title\Edit_Symbol)", u"Edit Symbol")             \
  X(SymbolsLabelSymbols, SymbolsWindow, uR"(SymbolsWindow\Label\Symbols)", u"Symbols:")                 \
  X(SymbolsLabelSymbol, SymbolsWindow, uR"(SymbolsWindow\Label\Symbol)", u"Symbol:")                    \
  X(SymbolsButtonFont, SymbolsWindow, uR"(SymbolsWindow\Button\Font)", u"Font...")                      \
  /* Website editor. */                                                                                 \
  X(WebsiteTitleNew, WebsiteWindow, uR"(WebsiteWindow\Title\New_Website)", u"New Website")              \
  X(WebsiteTitleEdit, WebsiteWindow, uR"(WebsiteWindow\Title\Edit_Website)", u"Edit Website")           \
  X(WebsiteLabelWebsite, WebsiteWindow, uR"(WebsiteWindow\Label\Website)", u"Website:")                 \
  /* Images window. */                                                                                  \
  X(ImagesTitle, ImagesWindow, uR"(ImagesWindow\Title\New_Images)", u"New Images")                      \
  X(ImagesLabelMaxSize, ImagesWindow, uR"(ImagesWindow\Label\Image_maximum_size)",                      \
    u"Image maximum size:  ")                                                                           \
  X(ImagesLabelImage, ImagesWindow, uR"(ImagesWindow\Label\Image)", u"Image")                           \
  X(ImagesLabelImages, ImagesWindow, uR"(ImagesWindow\Label\Images)", u"Images")                        \
  X(ImagesComboCustom, ImagesWindow, uR"(ImagesWindow\ComboBox\Custom)", u"Custom")                     \
  X(ImagesComboActualSize, ImagesWindow, uR"(ImagesWindow\ComboBox\Actual_size)", u"Actual size")       \
  X(ImagesButtonAddImages, ImagesWindow, uR"(ImagesWindow\Button\Add_Images)", u"Add Images...")        \
  X(ImagesButtonRemove, ImagesWindow, uR"(ImagesWindow\Button\Remove)", u"Remove")                      \
  X(ImagesMsgPleaseAddImage, ImagesWindow, uR"(ImagesWindow\MessageBox\Please_add_image)",              \
    u"Please add image.")                                                                               \
  /* View window. */                                                                                    \
  X(ViewTitle, ViewWindow, uR"(ViewWindow\Title\View)", u"View")                                        \
  X(ViewLabelText, ViewWindow, uR"(ViewWindow\Label\Text)", u"Text:")                                   \
  X(ViewLabelSymbol, ViewWindow, uR"(ViewWindow\Label\Symbol)", u"Symbol:")                             \
  X(ViewLabelWebsite, ViewWindow, uR"(ViewWindow\Label\Website)", u"Website:")                          \
  X(ViewCheckWordWrap, ViewWindow, uR"(ViewWindow\CheckBox\Word_Warp)", u"Word Warp")                   \
  /* Progress window. */                                                                                \
  X(ProgressTitle, ProgressWindow, uR"(ProgressWindow\Title\Progress)", u"Progress")                    \
  X(ProgressAddingImages, ProgressWindow, uR"(ProgressWindow\Label\Adding_images)", u"Adding images...") \
  X(ProgressDeletingImages, ProgressWindow, uR"(ProgressWindow\Label\Deleting_images)",                 \
    u"Deleting images...")                                                                              \
  X(ProgressChangingPassword, ProgressWindow, uR"(ProgressWindow\Label\Changing_password)",             \
    u"Changing password...")                                                                            \
  X(ProgressExporting, ProgressWindow, uR"(ProgressWindow\Label\Exporting)", u"Exporting...")           \
  X(ProgressImporting, ProgressWindow, uR"(ProgressWindow\Label\Importing)", u"Importing...")           \
  X(ProgressExportingFiles, ProgressWindow, uR"(ProgressWindow\Label\Exporting_files)",                 \
    u"Exporting files...")                                                                              \
  X(ProgressCopyingFiles, ProgressWindow, uR"(ProgressWindow\Label\Copying_files)", u"Copying files...")

// One id per key: lang(LangKey::PublicButtonOk).
enum class LangKey : uint16_t {
// Each row of the list yields one enumerator in row order, with values from 0 upward:
// PublicTitleNewMenu is 0, PublicTitleNewFolder 1, and so on. The section, key and English columns
// are dropped here. Because the table expands the same list in the same order, an id equals its
// row's position, which the table's source asserts; moving or inserting a row renumbers every id
// after it.
#define GD_LANG_KEY_ENUM(id, section, key, english) id,
  // The uint16_t base leaves room for up to 65,536 keys. The helper macro is undefined right after
  // use, so its name does not leak to other code that expands GD_LANG_KEYS with a helper of its
  // own.
  GD_LANG_KEYS(GD_LANG_KEY_ENUM)
#undef GD_LANG_KEY_ENUM
};

// One row of the table. All four members are literal types, which lets the table be a constexpr
// array checked by static_assert. Copies, such as those KeysOfSection returns, are cheap and stay
// usable for the whole run, since both views refer to string literals, which have static storage.
struct LangKeyInfo {
  // Equals the row's index in AllLangKeys(); Info relies on this to find a row by indexing rather
  // than by search.
  LangKey id;
  // Never decreases from one row to the next across the table, which the ordering assertion
  // checks; KeysOfSection selects rows by comparing this field alone.
  LangSection section;
  // Written as a raw literal so the backslashes between path segments stay literal characters. For
  // the Public rows the first segment differs from the section's name.
  std::u16string_view key;      // for example "Public\Button\Ok"
  // Texts may repeat across rows, such as "New Menu" under Public\Title and MainWindow\ButtonHint;
  // each row is still reached by its own id.
  std::u16string_view english;  // the built-in English text
};

// The whole table, in template order (sections in order, keys in the order they are applied).
std::span<const LangKeyInfo> AllLangKeys();
// Returns a reference into the static table, valid for the rest of the run. The id is used
// directly as an index through std::array::at, so an id outside the table's range throws
// std::out_of_range rather than reading past it; every LangKey enumerator is in range.
const LangKeyInfo& Info(LangKey id);
// The view's size excludes the literal's terminating zero; it points at static storage, so callers
// may keep it.
inline std::u16string_view KeyOf(LangKey id) { return Info(id).key; }
// Always the built-in English of the row, whatever language is shown; it goes through Info, so the
// same range rule applies.
inline std::u16string_view EnglishOf(LangKey id) { return Info(id).english; }

// The keys written under one section, in table order.
std::vector<LangKeyInfo> KeysOfSection(LangSection section);

}  // namespace gd

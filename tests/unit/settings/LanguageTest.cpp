// Language files: lookup rules, decoding, the language list, loading and the English template.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "common/TempDir.h"
#include "settings/LangQt.h"
#include "settings/Language.h"
#include "store/FileIo.h"
#include "store/Text.h"

using namespace gd;
namespace fs = std::filesystem;

namespace {

using test::TempDir;

// Opening in binary mode keeps the bytes unchanged, with no line-end translation. trunc drops any
// earlier content. A failed open is not checked, so in that case nothing is written and no error
// is reported.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes each UTF-16 code unit as two bytes, with the high byte first when bigEndian is set. For
// example, U+00DC becomes 00 DC in big-endian and DC 00 in little-endian. A surrogate pair is
// written as its two units in turn. No byte-order mark is added; callers put one in front.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::string out;
  for (char16_t c : text) {
    const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

// UTF-8 form of a UTF-16 text, for readable expectations and messages.
std::string Narrow(std::u16string_view s) { return Utf16ToUtf8(s); }

// The key shared by the matching cases and the decoding test.
const std::u16string kPasswordKey = uR"(LoginWindow\Label\Password)";

// ---------------------------------------------------------------------------------------------
// Lookup rules

TEST(LanguageList, MatchingRules) {
  // The cases show the lookup rules. The key runs from the first character to the first '=', with
  // no trimming. Only A–Z are folded. The value is everything after that '=', up to a zero
  // character. The first matching line wins, even when its value is empty. Lines starting with
  // "//" never match.
  const struct {
    const char* what;
    std::vector<std::u16string> lines;
    std::u16string_view key;
    std::optional<std::u16string> expected;
  } cases[] = {
      {"exact key", {uR"(LoginWindow\Label\Password=Passwort:)"}, kPasswordKey, u"Passwort:"},
      {"key in lower case", {uR"(loginwindow\label\password=Passwort:)"}, kPasswordKey, u"Passwort:"},
      {"blank before =", {uR"(LoginWindow\Label\Password =Passwort:)"}, kPasswordKey, std::nullopt},
      {"blank before key", {uR"( LoginWindow\Label\Password=Passwort:)"}, kPasswordKey, std::nullopt},
      {"value holding =", {uR"(Public\Button\Ok=a=b==c)"}, uR"(Public\Button\Ok)", u"a=b==c"},
      {"blanks of the value kept", {uR"(Public\Button\Ok=  O K  )"}, uR"(Public\Button\Ok)", u"  O K  "},
      {"value cut at a zero", {std::u16string(uR"(Public\Button\Ok=Gut)") + u'\0' + u"weg"},
       uR"(Public\Button\Ok)", u"Gut"},
      {"first match wins",
       {uR"(PUBLIC\BUTTON\OK=first)", uR"(Public\Button\Ok=second)"}, uR"(Public\Button\Ok)", u"first"},
      {"empty value is a translation", {uR"(Public\Button\Ok=)"}, uR"(Public\Button\Ok)", u""},
      {"empty value also wins over a later one", {uR"(Public\Button\Ok=)", uR"(Public\Button\Ok=x)"},
       uR"(Public\Button\Ok)", u""},
      {"line without =", {uR"(Public\Button\Ok)"}, uR"(Public\Button\Ok)", std::nullopt},
      {"comment line", {u"//LoginWindow==OK==", uR"(//Public\Button\Ok=x)"}, u"//LoginWindow", std::nullopt},
      {"comment line never matches its own key", {uR"(//Public\Button\Ok=x)"}, uR"(//Public\Button\Ok)",
       std::nullopt},
      {"only A-Z fold: accented letters must match exactly", {u"\u00E9t\u00E9=x"}, u"\u00C9T\u00C9", std::nullopt},
      {"key before the first = only", {uR"(Public\Button\Ok=x)"}, uR"(Public\Button\Ok=x)", std::nullopt},
  };
  // Each case builds its own list, so no case's lines can answer another case's lookup.
  for (const auto& c : cases) {
    const LanguageList list(c.lines);
    const auto got = list.find(c.key);
    // Asserting on presence first guarantees that both optionals hold a value before either is
    // dereferenced below.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
    if (got) {
      EXPECT_EQ(Narrow(*got), Narrow(*c.expected)) << c.what;
    }
  }
}

// lang(id) gives the list's text when the key is found and the table's English otherwise, one key
// at a time. Lang(key, fallback) returns the given fallback for a key the list lacks. Tr gives the
// same result as a QString.
TEST(Language, LangFallsBackToEnglishPerKey) {
  Language lang;
  // list() allows changing the lines directly, so no file is needed.
  lang.list().setLines({uR"(LoginWindow\Label\Password=Kennwort:)"});
  EXPECT_EQ(Narrow(lang(LangKey::LoginLabelPassword)), "Kennwort:");
  EXPECT_EQ(Narrow(lang(LangKey::LoginButtonLogin)), "Login");
  EXPECT_EQ(Narrow(lang.Lang(u"Some\\Unknown\\Key", u"Fallback")), "Fallback");
  EXPECT_EQ(Tr(lang, LangKey::LoginLabelPassword), QStringLiteral("Kennwort:"));
}

// Only lookups made between StartCollecting and StopCollecting are recorded, in the order they
// were made. Each record is written as a template line.
TEST(Language, CollectorRecordsEveryLookupWhileItExists) {
  Language lang;
  lang.list().setLines({uR"(Public\Button\Ok=Gut)"});
  (void)lang(LangKey::PublicButtonCancel);  // before: not collected
  lang.StartCollecting();
  EXPECT_EQ(Narrow(lang(LangKey::PublicButtonOk)), "Gut");  // translation still applies
  (void)lang.Lang(u"X\\Y", u"Why");
  // Both the table lookup and the free-key lookup were recorded.
  EXPECT_EQ(lang.Collected().size(), 2u);
  // StopCollecting hands back the recorded lines and ends collecting.
  const auto lines = lang.StopCollecting();
  ASSERT_EQ(lines.size(), 2u);
  // The record holds the English text after "=^", not the translation "Gut" that the lookup
  // returned.
  EXPECT_EQ(Narrow(lines[0]), R"(Public\Button\Ok=^Ok)");
  // The free key's line takes its text from the fallback that was passed in.
  EXPECT_EQ(Narrow(lines[1]), R"(X\Y=^Why)");
  EXPECT_FALSE(lang.IsCollecting());
  (void)lang(LangKey::PublicButtonOk);
  // After StopCollecting, no lookups are recorded and the earlier ones are gone.
  EXPECT_TRUE(lang.Collected().empty());
}

// ---------------------------------------------------------------------------------------------
// Decoding

TEST(LanguageFile, EncodingsAndLineEnds) {
  // "Ü" and a character outside the BMP survive each encoding.
  const std::u16string value = u"\u00DCbersicht \U0001F600";
  // Each of the three line-end styles is tried with each of the four encodings, giving twelve
  // decodes. The last line has no line end, and the expected count of 4 shows that no empty line
  // is added after it.
  for (const char* eol : {"\r\n", "\n", "\r"}) {
    const std::u16string eol16 = Utf8ToUtf16(eol);
    const std::u16string text = u"//LoginWindow" + eol16 + kPasswordKey + u"=" + value + eol16 +
                                uR"(Public\Button\Ok=Gut)" + eol16 + u"last=line";
    // Each encoding is marked by its own byte-order mark, EF BB BF, FF FE or FE FF. UTF-8 without
    // a mark must decode too.
    const struct {
      const char* name;
      std::string bytes;
    } encodings[] = {
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + Utf16ToUtf8(text)},
        {"UTF-8 without BOM", Utf16ToUtf8(text)},
        {"UTF-16LE", "\xFF\xFE" + Utf16Bytes(text, false)},
        {"UTF-16BE", "\xFE\xFF" + Utf16Bytes(text, true)},
    };
    for (const auto& e : encodings) {
      // A view over the string's own bytes, without a copy.
      const std::span bytes(reinterpret_cast<const uint8_t*>(e.bytes.data()), e.bytes.size());
      const LanguageList list(DecodeLanguageText(bytes));
      // Names the failing combination. A '\r' followed by '\n' is CRLF; a '\r' followed by the
      // string's closing zero is CR.
      SCOPED_TRACE(std::string(e.name) + " / eol " + (eol[0] == '\r' ? (eol[1] ? "CRLF" : "CR") : "LF"));
      // Four lines, none of them an empty one.
      ASSERT_EQ(list.lines().size(), 4u);
      EXPECT_EQ(Narrow(list.lines()[0]), "//LoginWindow");  // no BOM left in front
      // value_or turns a missing key into a "?" mismatch instead of an exception from value().
      EXPECT_EQ(Narrow(list.find(kPasswordKey).value_or(u"?")), Narrow(value));
      EXPECT_EQ(Narrow(list.find(uR"(Public\Button\Ok)").value_or(u"?")), "Gut");
      // The final unterminated line is still found.
      EXPECT_EQ(Narrow(list.find(u"last").value_or(u"?")), "line");
    }
  }
}

// Each CRLF, LF or CR ends one line, even within one file. For example, "c=3\r\rd=4" gives "c=3",
// "" and "d=4", while "\r\n" counts as a single line end. The trailing CRLF adds no empty line.
TEST(LanguageFile, MixedLineEndsAndEmptyLines) {
  const std::string bytes = "a=1\r\n\r\nb=2\n\nc=3\r\rd=4\r\n";
  const LanguageList list(
      DecodeLanguageText(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())));
  const std::vector<std::string> expected = {"a=1", "", "b=2", "", "c=3", "", "d=4"};
  ASSERT_EQ(list.lines().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Narrow(list.lines()[i]), expected[i]);
}

// ---------------------------------------------------------------------------------------------
// Loading and switching

TEST(Language, GermanFileTranslatesItsOneKeyOnly) {
  TempDir dir;
  // The file starts with a UTF-8 byte-order mark and uses CRLF line ends, and it translates a
  // single key.
  WriteBytes(dir.path() / "Deutsch.ini", "\xEF\xBB\xBF//LoginWindow\r\nLoginWindow\\Label\\Password=Kennwort:\r\n");
  Language lang;
  int loaded = 0;
  // Counts how many times the loaded handler is called, once for each LoadLanguageFile.
  lang.SetLoadedHandler([&] { ++loaded; });

  // The name is given without ".ini", and the file is found as Deutsch.ini.
  lang.LoadLanguageFile(dir.path(), u"Deutsch");
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(Narrow(lang(LangKey::LoginLabelPassword)), "Kennwort:");
  // Every other key still shows its table English, because the fallback works key by key.
  for (const auto& info : AllLangKeys()) {
    if (info.id != LangKey::LoginLabelPassword) {
      EXPECT_EQ(lang(info.id), info.english) << Narrow(info.key);
    }
  }

  // Back to the built-in texts: the list is emptied, there is no Default(English).ini.
  lang.LoadLanguageFile(dir.path(), kDefaultLanguageName);
  // Switching back to the default also calls the handler.
  EXPECT_EQ(loaded, 2);
  EXPECT_TRUE(lang.list().empty());
  EXPECT_EQ(Narrow(lang(LangKey::LoginLabelPassword)), "Password:");
}

// None of these names loads anything, and none throws. Each leaves the list empty, with the stale
// line discarded, and the English text shown. The names are: an unknown name, a directory, a path
// leading out of the folder, an empty name, "..", and a name with an embedded zero. If the outside
// file were read, "Ok" would become "Hacked".
TEST(Language, MissingOrUnusableFilesGiveEnglishSilently) {
  TempDir dir;
  fs::create_directory(dir.path() / "Folder.ini");
  // Placed next to the temporary folder rather than inside it, where only a "../" name can reach
  // it.
  WriteBytes(dir.path().parent_path() / (dir.path().filename().string() + "-outside.ini"), "Public\\Button\\Ok=Hacked\n");
  const std::u16string outside = u"../" + Utf8ToUtf16(dir.path().filename().string()) + u"-outside";
  for (const std::u16string& name : {std::u16string(u"Klingon"), std::u16string(u"Folder"), outside,
                                     std::u16string(u""), std::u16string(u".."),
                                     std::u16string(u"Deutsch\0x", 9)}) {
    Language lang;
    // A stale line shows whether the load empties the list.
    lang.list().setLines({uR"(Public\Button\Ok=stale)"});
    EXPECT_NO_THROW(lang.LoadLanguageFile(dir.path(), name)) << Narrow(name);
    EXPECT_TRUE(lang.list().empty()) << Narrow(name);
    EXPECT_EQ(Narrow(lang(LangKey::PublicButtonOk)), "Ok") << Narrow(name);
  }
  // The file lies outside the temporary folder, so it is removed here.
  fs::remove(dir.path().parent_path() / (dir.path().filename().string() + "-outside.ini"));
  // A missing Languages folder is no error either.
  Language lang;
  EXPECT_NO_THROW(lang.LoadLanguageFile(dir.path() / "nowhere", u"Deutsch"));
}

// A file that cannot be read makes LoadLanguageFile throw IoError, yet the list is still emptied
// and the loaded handler still runs.
TEST(Language, UnreadableFileThrowsAndLeavesEnglish) {
  TempDir dir;
  // A file too large to be a language file is refused as damaged.
  {
    std::ofstream(dir.path() / "Huge.ini") << "Public\\Button\\Ok=Huge\n";
    // Enlarges the file to one byte past kMaxLanguageFileSize, which pads it with zero bytes.
    fs::resize_file(dir.path() / "Huge.ini", kMaxLanguageFileSize + 1);
  }
  Language lang;
  int loaded = 0;
  lang.SetLoadedHandler([&] { ++loaded; });
  lang.list().setLines({uR"(Public\Button\Ok=stale)"});
  // The file is refused because of its size; its contents do not matter.
  EXPECT_THROW(lang.LoadLanguageFile(dir.path(), u"Huge"), IoError);
  EXPECT_EQ(loaded, 1);  // the progress window still follows the (English) state
  EXPECT_TRUE(lang.list().empty());
  EXPECT_EQ(Narrow(lang(LangKey::PublicButtonOk)), "Ok");

  if (::geteuid() != 0) {  // permissions do not stop the superuser
    WriteBytes(dir.path() / "Locked.ini", "Public\\Button\\Ok=Locked\n");
    // With no permissions, opening fails for any user except the superuser.
    fs::permissions(dir.path() / "Locked.ini", fs::perms::none);
    EXPECT_THROW(lang.LoadLanguageFile(dir.path(), u"Locked"), IoError);
  }
}

// ---------------------------------------------------------------------------------------------
// The language list

TEST(ListLanguages, ListsIniEntriesInDirectoryOrder) {
  // ListLanguages returns "Default(English)" first. It then lists the base name of each entry
  // ending in ".ini", in any letter case, in the order the directory lists them. The read-only
  // directory and the link to a file are listed. The plain directory, the dangling link, the
  // nested file and the other names are left out.
  TempDir dir;
  for (const char* f : {"Deutsch.ini", "Francais.INI", "Mixed.Ini", "readme.txt", "Deutsch.ini.bak", "ini",
                        "noext", "a.b.ini"}) {
    WriteBytes(dir.path() / f, "x=y\n");
  }
  fs::create_directory(dir.path() / "Plain.ini");     // a directory and nothing else: skipped
  fs::create_directory(dir.path() / "ReadOnly.ini");  // a read-only directory: listed
  fs::permissions(dir.path() / "ReadOnly.ini", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  fs::create_directory(dir.path() / "sub");
  WriteBytes(dir.path() / "sub" / "Nested.ini", "x=y\n");  // not in the folder itself
  fs::create_symlink("Deutsch.ini", dir.path() / "Link.ini");
  fs::create_symlink("gone.ini", dir.path() / "Dangling.ini");

  const auto names = ListLanguages(dir.path());
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(Narrow(names[0]), "Default(English)");

  // The expected names in the order the directory lists its entries.
  const std::set<std::string> wanted = {"Deutsch", "Francais", "Mixed", "a.b", "ReadOnly", "Link"};
  std::vector<std::string> expected = {"Default(English)"};
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string stem = e.path().filename().string();
    // Drops the last four characters. For example, "a.b.ini" gives "a.b", and "Deutsch.ini.bak"
    // gives "Deutsch.in", which is not wanted. Names of four characters or fewer, such as "ini" or
    // "sub", give "".
    const std::string base = stem.size() > 4 ? stem.substr(0, stem.size() - 4) : "";
    if (wanted.count(base)) expected.push_back(base);
  }
  // Makes sure all six wanted names were seen, so the comparison below cannot pass against a
  // shorter list.
  ASSERT_EQ(expected.size(), wanted.size() + 1);
  std::vector<std::string> got;
  for (const auto& n : names) got.push_back(Narrow(n));
  EXPECT_EQ(got, expected);
}

TEST(ListLanguages, MissingFolderGivesOnlyTheDefault) {
  TempDir dir;
  // The folder is never created.
  const auto names = ListLanguages(dir.path() / "Languages");
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(Narrow(names[0]), "Default(English)");
}

// ---------------------------------------------------------------------------------------------
// The English template

std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits only at CRLF. For example, "a\r\nb\r\n" gives "a" and "b", and start ends at 6, the
  // text's size.
  for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2) {
    lines.push_back(text.substr(start, at - start));
  }
  // Any text after the last CRLF is reported, and that text is not returned as a line.
  EXPECT_EQ(start, text.size()) << "text after the last line end";
  return lines;
}

// The template starts with "//MainWindow" and no byte-order mark, and every line break in it is
// CRLF. Each section is a "//Name" line followed by key=^English lines, and an empty line
// separates it from the next section. There is no empty line after the last section.
TEST(EnglishTemplate, LayoutOfSectionsAndLines) {
  const std::string text = BuildEnglishTemplate();
  ASSERT_TRUE(text.starts_with("//MainWindow\r\n")) << "no byte-order mark, MainWindow first";
  EXPECT_TRUE(text.ends_with("\r\n"));
  EXPECT_FALSE(text.ends_with("\r\n\r\n")) << "no empty line after the last section";
  // Every line break is CR LF.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
    }
    if (text[i] == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at " << i;
    }
  }

  const auto lines = SplitCrLf(text);
  std::vector<std::string> sections;
  std::multiset<std::string> keys;
  std::string section;
  // Small state machine: the first line, and each line after an empty one, must be a section name.
  bool expectSectionLine = true;
  for (const auto& line : lines) {
    if (expectSectionLine) {
      ASSERT_TRUE(line.starts_with("//")) << line;
      section = line.substr(2);
      sections.push_back(section);
      expectSectionLine = false;
      continue;
    }
    if (line.empty()) {
      expectSectionLine = true;
      continue;
    }
    // "=^" separates the key from its English text.
    const auto mark = line.find("=^");
    ASSERT_NE(mark, std::string::npos) << line;
    const std::string key = line.substr(0, mark);
    // The first '=' must be the one at the mark, so no key contains an '='.
    ASSERT_EQ(line.find('='), mark) << "the key holds no '=': " << line;
    keys.insert(key);
    const std::string prefix = key.substr(0, key.find('\\'));
    // A key belongs to its own window's section, except Public keys, which sit under MainWindow.
    EXPECT_TRUE(prefix == section || (prefix == "Public" && section == "MainWindow")) << line;
  }
  const std::vector<std::string> expectedSections = {
      "MainWindow", "LoginWindow", "CreatePasswordWindow", "ChangePasswordWindow", "NewOrganizeWindow",
      "SettingsWindow", "AboutWindow", "TextWindow", "SymbolsWindow", "WebsiteWindow", "ImagesWindow", "ViewWindow",
      "ProgressWindow"};
  EXPECT_EQ(sections, expectedSections);  // in particular no "//Public"

  // Equal sizes together with each count being 1 mean the template holds every table key exactly
  // once and nothing more.
  EXPECT_EQ(keys.size(), AllLangKeys().size());
  for (const auto& info : AllLangKeys()) EXPECT_EQ(keys.count(Narrow(info.key)), 1u) << Narrow(info.key);

  // The shared texts open the MainWindow section; the text after "=^" is the English one.
  EXPECT_EQ(lines[1], R"(Public\Title\New_Menu=^New Menu)");
  // The two trailing blanks survive in the template.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "ImagesWindow\\Label\\Image_maximum_size=^Image maximum size:  "),
            lines.end());
}

// The writer replaces an existing English.ini of 100000 bytes, and the bytes match the template
// exactly, so nothing of the old file remains. Because the value is what follows the first '=',
// loading the file gives "^" plus the English text for each key.
TEST(EnglishTemplate, WrittenFileReplacesOldOneAndLoadsAsALanguage) {
  TempDir dir;
  const fs::path folder = dir.path() / "Languages";  // created by the writer
  fs::create_directories(folder);
  WriteBytes(folder / "English.ini", std::string(100000, 'x'));
  const fs::path written = WriteEnglishTemplate(folder);
  EXPECT_EQ(written, folder / "English.ini");
  const auto bytes = ReadWholeFile(written);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), BuildEnglishTemplate());

  // Loaded as a language, every text shows with the "^" that marks it as untranslated.
  Language lang;
  lang.LoadLanguageFile(folder, u"English");
  for (const auto& info : AllLangKeys()) {
    std::u16string marked = u"^";
    marked += info.english;
    EXPECT_EQ(lang(info.id), marked) << Narrow(info.key);
  }
  const auto names = ListLanguages(folder);
  // The written file also shows up in the language list.
  EXPECT_NE(std::find(names.begin(), names.end(), u"English"), names.end());

  // The writer creates a folder path that does not exist yet.
  EXPECT_NO_THROW(WriteEnglishTemplate(dir.path() / "New" / "Languages"));
  EXPECT_TRUE(fs::exists(dir.path() / "New" / "Languages" / "English.ini"));
}

TEST(LangQt, ConvertsWholeUtf16Texts) {
  // U+1F600 needs two UTF-16 units, so these three characters have a QString size of 4, and the
  // text converts back unchanged.
  const std::u16string text = u"A\u00DC\U0001F600";
  const QString q = ToQString(text);
  EXPECT_EQ(q.size(), 4);
  EXPECT_EQ(ToU16String(q), text);
}

}  // namespace

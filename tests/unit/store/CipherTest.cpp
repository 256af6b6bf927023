#include <gtest/gtest.h>

#include "store/Cipher.h"

using namespace gd;

TEST(Cipher, KeyTakesNBytesOfTheUtf16PasswordForNCharacters) {
  const auto empty = PasswordKey(u"");
  EXPECT_EQ(empty, (std::array<uint8_t, 32>{}));
  // 5 characters: bytes of characters 1 and 2 and the low byte of character 3.
  const auto five = PasswordKey(u"abcde");
  const uint8_t expected[5] = {'a', 0, 'b', 0, 'c'};
  EXPECT_TRUE(std::equal(expected, expected + 5, five.begin()));
  EXPECT_TRUE(std::all_of(five.begin() + 5, five.end(), [](uint8_t b) { return b == 0; }));
  // A character above 255 contributes its high byte too.
  const auto wide = PasswordKey(u"\u20ACx");
  EXPECT_EQ(wide[0], 0xAC);
  EXPECT_EQ(wide[1], 0x20);
  // 40 characters: only the first 16 characters' 32 bytes.
  const auto longKey = PasswordKey(u"0123456789abcdefghijklmnopqrstuvwxyzABCD");
  EXPECT_EQ(longKey[30], 'f');
  EXPECT_EQ(longKey[31], 0);
}

TEST(Cipher, PasswordsSharingTheirKeyBytesDecryptEachOther) {
  const Bytes plain = {'s', 'e', 'c', 'r', 'e', 't'};
  Bytes c;
  EncryptWithPassword(plain, c, u"abcdWXYZ");
  Bytes p;
  ASSERT_TRUE(DecryptWithPassword(c, p, u"abcdQRST"));
  EXPECT_EQ(p, plain);
  EXPECT_NE(MD5HexText(u"abcdWXYZ"), MD5HexText(u"abcdQRST"));
  ASSERT_TRUE(DecryptWithPassword(c, p, u"abceWXYZ"));
  EXPECT_NE(p, plain);  // a wrong key is no error, only wrong bytes
}

TEST(Cipher, OutputIsLengthThenZeroFilledBlocks) {
  for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 1000u}) {
    Bytes plain(n);
    for (std::size_t i = 0; i < n; ++i) plain[i] = static_cast<uint8_t>(i * 7);
    Bytes c;
    EncryptWithPassword(plain, c, u"pw");
    ASSERT_EQ(c.size(), 8 + (n + 15) / 16 * 16);
    EXPECT_EQ(c[0], static_cast<uint8_t>(n & 0xFF));
    Bytes p;
    ASSERT_TRUE(DecryptWithPassword(c, p, u"pw"));
    EXPECT_EQ(p, plain);
  }
  // ECB: equal plain blocks give equal cipher blocks, and a zero-filled tail block equals
  // the block of sixteen zeros.
  Bytes zeros(32, 0);
  Bytes c;
  EncryptWithPassword(zeros, c, u"");
  EXPECT_TRUE(std::equal(c.begin() + 8, c.begin() + 24, c.begin() + 24));
  Bytes one(1, 0);
  Bytes c1;
  EncryptWithPassword(one, c1, u"");
  EXPECT_TRUE(std::equal(c1.begin() + 8, c1.end(), c.begin() + 8));
}

TEST(Cipher, MalformedStreamsAreErrorsNotCrashes) {
  std::string error;
  Bytes p;
  const Bytes tooShort = {1, 2, 3};
  EXPECT_FALSE(DecryptWithPassword(tooShort, p, u"", &error));
  EXPECT_EQ(error, "Invalid buffer size for decryption");
  Bytes c;
  EncryptWithPassword(Bytes(20, 1), c, u"");
  c.pop_back();
  EXPECT_FALSE(DecryptWithPassword(c, p, u"", &error));
  EXPECT_EQ(error, "Invalid buffer size for decryption");
  // A plain length larger than the ciphertext: refused, nothing huge is allocated.
  Bytes huge;
  EncryptWithPassword(Bytes(16, 1), huge, u"");
  huge[7] = 0x7F;
  EXPECT_FALSE(DecryptWithPassword(huge, p, u"", &error));
}

TEST(Cipher, Md5HexOfTextsAndStreams) {
  EXPECT_EQ(MD5HexText(u""), u"D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_EQ(MD5HexText(u"abc"), u"900150983CD24FB0D6963F7D28E17F72");
  const Bytes abc = {'a', 'b', 'c'};
  EXPECT_EQ(MD5Hex(abc), u"900150983CD24FB0D6963F7D28E17F72");
  // Characters above 127 are hashed as '?'.
  EXPECT_EQ(MD5HexText(u"pässwörd"), MD5HexText(u"p?ssw?rd"));
  EXPECT_EQ(MD5HexText(u"\u20AC"), MD5HexText(u"?"));
}

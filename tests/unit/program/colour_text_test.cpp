// The colour texts of the probe dialog: readings in both bases, the radix button's
// conversions, and the centring of the minimised dialog's icon.
#include "probe/colour_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tinctra {
namespace {

struct ReadingCase {
  COLORREF colour;
  const char* decimal;
  const char* hex;
};

const ReadingCase kReadings[] = {
    {RGB(255, 0, 16), "255 :   0 :  16", "ff0010"},
    {RGB(0, 0, 0), "  0 :   0 :   0", "000000"},
    {RGB(255, 255, 255), "255 : 255 : 255", "ffffff"},
    {RGB(18, 52, 86), " 18 :  52 :  86", "123456"},
    {RGB(1, 10, 100), "  1 :  10 : 100", "010a64"},
    {RGB(0xab, 0xcd, 0xef), "171 : 205 : 239", "abcdef"},
};

std::string Convert(const std::string& text, int fromRadix) {
  char out[kRadixBufferSize];
  std::memset(out, '#', sizeof out);
  out[sizeof out - 1] = 0;
  if (!ConvertColourText(text.c_str(), fromRadix, out, sizeof out)) return "<unchanged>";
  return out;
}

TEST(ProgColourText, ReadingsInBothBases) {
  for (const auto& c : kReadings) {
    SCOPED_TRACE(c.decimal);
    EXPECT_EQ(ReadingText(c.colour, 10), c.decimal);
    EXPECT_EQ(ReadingText(c.colour, 16), c.hex);
    EXPECT_EQ(std::strlen(c.decimal), 15u);
  }
  // The top byte never reaches the text, and any base but 10 is hexadecimal.
  EXPECT_EQ(ReadingText(0x7F1000FF, 10), "255 :   0 :  16");
  EXPECT_EQ(ReadingText(RGB(255, 0, 16), 8), "ff0010");
}

TEST(ProgColourText, ConversionsRoundTrip) {
  for (const auto& c : kReadings) {
    SCOPED_TRACE(c.decimal);
    EXPECT_EQ(Convert(c.decimal, 10), c.hex);
    EXPECT_EQ(Convert(c.hex, 16), c.decimal);
    // Any number of clicks keeps the red, green, blue order.
    EXPECT_EQ(Convert(Convert(Convert(Convert(c.decimal, 10), 16), 10), 16), c.decimal);
  }
}

TEST(ProgColourText, PartialAndForeignTexts) {
  const struct {
    const char* text;
    int fromRadix;
    const char* expected;
  } cases[] = {
      {"7 : 8", 10, "070800"},
      {"ff00", 16, "255 :   0 :   0"},
      {"ff", 16, "255 :   0 :   0"},
      {"abc", 16, "171 :  12 :   0"},
      {"zz", 16, "  0 :   0 :   0"},
      {"junk", 10, "000000"},
      {"1:2:3", 10, "010203"},
      {"  4   :\t5 :6", 10, "040506"},
      // Each field is cut to its low 16 bits before it is printed.
      {"65537 : 256 : 65535", 10, "01100ffff"},
      {"-1 : 0 : 0", 10, "ffff0000"},
      {"color invalid.", 10, "000000"},  // only the exact text is kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Convert(c.text, c.fromRadix), c.expected);
  }
}

TEST(ProgColourText, NothingToConvertIsLeftAlone) {
  for (int radix : {10, 16}) {
    EXPECT_EQ(Convert("", radix), "<unchanged>");
    EXPECT_EQ(Convert(kColorInvalidText, radix), "<unchanged>");
  }
  EXPECT_STREQ(kColorInvalidText, "Color Invalid.");
  EXPECT_STREQ(kSwatchInvalidText, "         Color Invalid.");
  EXPECT_EQ(std::strlen(kSwatchInvalidText), 23u);
}

TEST(ProgColourText, ConversionNeverOverrunsItsBuffer) {
  // A text as long as the edit can hand over, and output buffers too small for the
  // result: the result is cut at the buffer's end, never spilled beyond it.
  std::string longText = "1 : 2 : 3" + std::string(kRadixBufferSize - 10, ' ');
  EXPECT_EQ(Convert(longText, 10), "010203");
  char small[5 + 4];
  std::memset(small, '#', sizeof small);
  ASSERT_TRUE(ConvertColourText("255 : 255 : 255", 10, small, 5));
  EXPECT_STREQ(small, "ffff");
  EXPECT_EQ(std::string(small + 5, 4), "####");
  char tiny[4];
  ASSERT_TRUE(ConvertColourText("ffffff", 16, tiny, sizeof tiny));
  EXPECT_STREQ(tiny, "255");
}

TEST(ProgColourText, PositionText) {
  EXPECT_EQ(PositionText(100, 200), "100 x 200");
  EXPECT_EQ(PositionText(-1280, 300), "-1280 x 300");
  EXPECT_EQ(PositionText(0, -5), "0 x -5");
  EXPECT_EQ(PositionText(-2147483647L - 1, 2147483647L), "-2147483648 x 2147483647");
}

TEST(ProgColourText, MinimisedIconOrigin) {
  const struct {
    int client, icon, origin;
  } cases[] = {
      {36, 32, 2},  {37, 32, 3},  {32, 32, 0},  {30, 32, 0},   {29, 32, -1},
      {28, 32, -1}, {27, 32, -2}, {0, 32, -15}, {160, 32, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.client);
    EXPECT_EQ(IconOrigin(c.client, c.icon), c.origin);
  }
}

}  // namespace
}  // namespace tinctra

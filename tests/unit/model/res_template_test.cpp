// The program's templates as GNU windres compiled them, found through the resource
// loader and parsed: header fields, every control's class, identifier, text and style.
#include <gtest/gtest.h>
#include <strings.h>

#include "platform/model/dialog_template.h"
#include "platform/model/resource_loader.h"

namespace {

// Looks up compiled dialog templates by number, parses them and compares the result with the
// values expected from the resource script. Every test starts from this loader, which uses EXPECT
// checks because a function returning a value cannot use ASSERT; if the resource is missing it
// reports a failure and returns an empty template. The tests then check the header first and the
// controls in template order.
user::DialogTemplateData load(int id) {
  user::ResourceBytes b = user::find_resource_bytes(nullptr, RT_DIALOG, MAKEINTRESOURCE(id));
  user::DialogTemplateData t;
  EXPECT_NE(b.data, nullptr);
  if (b.data) {
    EXPECT_TRUE(user::parse_dialog_template(b.data, b.size, &t));
  }
  return t;
}

// A template names a class by ordinal or by string; both become a name here so one table can hold
// either. An unknown ordinal gives "?", which fails the comparison instead of passing a null to
// std::string.
std::string class_of(const user::DialogItemTemplate& item) {
  if (item.class_name.is_ordinal) {
    const char* n = user::predefined_class_name(item.class_name.ordinal);
    return n ? n : "?";
  }
  return item.class_name.text;
}

TEST(ResTemplates, ProbeDialog) {
  user::DialogTemplateData t = load(102);
  EXPECT_TRUE(t.extended);
  EXPECT_EQ(t.style, 0x90C800C0u);
  EXPECT_EQ(t.ex_style, 0x00040000u);
  EXPECT_EQ(t.cx, 95);
  EXPECT_EQ(t.cy, 147);
  EXPECT_EQ(t.title, "Tinctra");
  EXPECT_EQ(t.point_size, 9);
  EXPECT_EQ(t.face, "ＭＳ Ｐゴシック");
  // A null text marks the control whose title is an ordinal instead of a string.
  struct Row {
    int id;
    const char* cls;
    const char* text;
    int x, y, cx, cy;
    DWORD style;
  } rows[] = {
      {1, "Button", "OK", 38, 121, 50, 14, 0x50010001},
      {1000, "Edit", "", 40, 7, 48, 14, 0x50800880},
      {1002, "Edit", "", 40, 25, 48, 14, 0x50810880},
      {-1, "Static", "絶対座標", 7, 25, 33, 14, 0x50021201},
      {1004, "Edit", "", 7, 93, 81, 14, 0x50810080},
      {1006, "Static", nullptr, 7, 113, 20, 20, 0x50001103},
      {1007, "Button", "RGB(10)", 7, 7, 33, 13, 0x50000000},
      {1009, "msctls_progress32", "Progress1", 21, 44, 67, 14, 0x50800001},
      {1012, "Static", "R", 7, 44, 13, 14, 0x50021201},
      {1013, "Static", "G", 7, 60, 13, 14, 0x50021201},
      {1014, "Static", "B", 7, 76, 13, 14, 0x50021201},
      {1010, "msctls_progress32", "Progress1", 21, 60, 67, 14, 0x50800001},
      {1011, "msctls_progress32", "Progress1", 21, 76, 67, 14, 0x50800001},
  };
  // Stops the test on a wrong count, since the loop below indexes t.items up to 12.
  ASSERT_EQ(t.items.size(), 13u);
  for (size_t i = 0; i < 13; ++i) {
    const auto& item = t.items[i];
    const Row& r = rows[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(item.id, r.id);
    // Window class names ignore case, so the spelling in the template may differ from the table's.
    EXPECT_EQ(strcasecmp(class_of(item).c_str(), r.cls), 0) << class_of(item);
    if (r.text) {
      EXPECT_EQ(item.title.text, r.text);
    } else {
      EXPECT_TRUE(item.title.is_ordinal);
      EXPECT_EQ(item.title.ordinal, 130);
    }
    EXPECT_EQ(item.x, r.x);
    EXPECT_EQ(item.y, r.y);
    EXPECT_EQ(item.cx, r.cx);
    EXPECT_EQ(item.cy, r.cy);
    EXPECT_EQ(item.style, r.style);
  }
}

TEST(ResTemplates, AboutBox) {
  user::DialogTemplateData t = load(100);
  EXPECT_FALSE(t.extended);
  // The other dialog's style without WS_VISIBLE (0x10000000).
  EXPECT_EQ(t.style, 0x80C800C0u);
  EXPECT_EQ(t.cx, 150);
  EXPECT_EQ(t.cy, 115);
  ASSERT_EQ(t.items.size(), 4u);
  EXPECT_EQ(t.items[0].id, -1);  // a WORD 0xFFFF
  EXPECT_TRUE(t.items[0].title.is_ordinal);
  EXPECT_EQ(t.items[0].title.ordinal, 128);
  EXPECT_EQ(t.items[0].style, 0x50000003u);
  EXPECT_EQ(t.items[1].title.text, "Tinctra    Ver 0.02");
  EXPECT_EQ(t.items[1].style, 0x50020080u);
  EXPECT_EQ(t.items[3].id, IDOK);
  EXPECT_EQ(t.items[3].style, 0x50030001u);
}

}  // namespace

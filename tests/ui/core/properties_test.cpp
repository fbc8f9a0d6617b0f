// What other programs see of our windows, read back with the standard X tools: texts
// (UTF-8 and WM_NAME), class, control IDs, icons.
#include <gtest/gtest.h>

#include "harness.h"
#include "platform/api/extensions.h"

using namespace coretest;

namespace {

// Checks windows from outside the process: each test builds them with the harness, pumps briefly
// so that property changes reach the server, then searches the printed output of xprop or xdotool.
// Both tools address or report a window by its native X ID in decimal. They run to their end while
// the test blocks.
std::string xprop(HWND h, const char* props) {
  return run("xprop -id " + std::to_string(tinctra::native_window(h)) + " " + props);
}

TEST(CoreProperties, TextsClassAndControlIdOnEveryWindow) {
  HWND top = make_top_level(RECT{100, 100, 300, 250}, "Tinctra");
  HWND label = make_child(top, -1, RECT{5, 5, 60, 20}, "CoreRecorder", "絶対座標");
  HWND edit = make_child(top, 1002, RECT{5, 30, 60, 45});
  SetWindowText(edit, "100 x 200");
  pump_for(50);

  std::string t = xprop(top, "_NET_WM_NAME WM_NAME WM_CLASS");
  EXPECT_NE(t.find("_NET_WM_NAME(UTF8_STRING) = \"Tinctra\""), std::string::npos) << t;
  EXPECT_NE(t.find("WM_NAME"), std::string::npos) << t;
  EXPECT_NE(t.find("WM_CLASS(STRING) = \"tinctra\", \"CoreRecorder\""), std::string::npos) << t;

  std::string l = xprop(label, "_NET_WM_NAME _TINCTRA_CONTROL_ID");
  EXPECT_NE(l.find("\"絶対座標\""), std::string::npos) << l;
  // The ID -1 is published as an unsigned 32-bit number: 4294967296 - 1 = 4294967295.
  EXPECT_NE(l.find("_TINCTRA_CONTROL_ID(CARDINAL) = 4294967295"), std::string::npos) << l;
  std::string e = xprop(edit, "_NET_WM_NAME _TINCTRA_CONTROL_ID");
  EXPECT_NE(e.find("\"100 x 200\""), std::string::npos) << e;
  EXPECT_NE(e.find("_TINCTRA_CONTROL_ID(CARDINAL) = 1002"), std::string::npos) << e;

  // Tools that match WM_NAME only find the windows by their UTF-8 texts too.
  std::string found = run("xdotool search --name '絶対座標'");
  EXPECT_NE(found.find(std::to_string(tinctra::native_window(label))), std::string::npos) << found;
  // Destroying the top-level window destroys its two children with it.
  DestroyWindow(top);
}

TEST(CoreProperties, IconsArePublishedForTheTaskbar) {
  HWND top = make_top_level(RECT{100, 100, 300, 250}, "icons");
  HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
  ASSERT_NE(icon, nullptr);
  SendMessage(top, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  // WM_SETICON returns the previous icon of the same size, so 0 shows that setting the big icon
  // left the small one empty.
  EXPECT_EQ(SendMessage(top, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon)), 0);
  EXPECT_EQ(SendMessage(top, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(icon));
  pump_for(50);
  std::string p = xprop(top, "_NET_WM_ICON");
  // The property's dump can be very long, so a failure prints only its first 200 characters.
  EXPECT_NE(p.find("_NET_WM_ICON(CARDINAL) = "), std::string::npos) << p.substr(0, 200);
  DestroyWindow(top);
}

}  // namespace

// CBrush owns at most one brush: the live GDI object count (GetGuiResources) stays put
// through many Attach/DeleteObject cycles and comes back after destruction.
#include <gtest/gtest.h>

#include "platform/framework/afx.h"

namespace {

DWORD LiveGdiObjects() { return ::GetGuiResources(::GetCurrentProcess(), GR_GDIOBJECTS); }

TEST(FwBrush, OwnsAtMostOneHandleAndNeverLeaks) {
  const DWORD start = LiveGdiObjects();
  {
    CBrush brush;
    EXPECT_EQ(nullptr, brush.m_hObject);
    EXPECT_FALSE(brush.DeleteObject());   // empty: nothing to do
    EXPECT_FALSE(brush.Attach(nullptr));  // a null handle is refused
    EXPECT_EQ(nullptr, brush.m_hObject);

    for (int i = 0; i < 2000; ++i) {
      // As a colour request does: delete the old brush, make and attach a new one.
      brush.DeleteObject();
      ASSERT_TRUE(brush.Attach(::CreateSolidBrush(RGB(i & 0xFF, 0, 16))));
      ASSERT_EQ(start + 1, LiveGdiObjects()) << i;
      ASSERT_EQ(static_cast<HBRUSH>(brush), static_cast<HBRUSH>(brush.m_hObject));
    }
    // Attaching over a held brush deletes the held one.
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(brush.CreateSolidBrush(RGB(0, i, 0)));
    EXPECT_EQ(start + 1, LiveGdiObjects());
    // CLR_INVALID is passed on as it is; whatever the GDI makes of it is owned the same.
    brush.DeleteObject();
    brush.Attach(::CreateSolidBrush(CLR_INVALID));
    EXPECT_LE(LiveGdiObjects(), start + 1);

    CBrush second(RGB(0, 0, 255));
    EXPECT_NE(nullptr, second.m_hObject);
    EXPECT_LE(LiveGdiObjects(), start + 2);
    // Detach gives the handle up without deleting it.
    HGDIOBJ kept = second.Detach();
    EXPECT_EQ(nullptr, second.m_hObject);
    EXPECT_TRUE(::DeleteObject(kept));
  }
  EXPECT_EQ(start, LiveGdiObjects());  // the destructor deleted the one still held

  // A temporary wrapper of a brush we do not own never deletes it.
  HBRUSH foreign = ::CreateSolidBrush(RGB(1, 2, 3));
  CBrush* temp = CBrush::FromHandle(foreign);
  ASSERT_NE(nullptr, temp);
  EXPECT_EQ(foreign, static_cast<HBRUSH>(*temp));
  AfxFreeTempObjects(0);
  EXPECT_EQ(start + 1, LiveGdiObjects());
  EXPECT_TRUE(::DeleteObject(foreign));
  EXPECT_EQ(start, LiveGdiObjects());
}

}  // namespace

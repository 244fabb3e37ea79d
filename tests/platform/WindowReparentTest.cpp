// A child window given no parent becomes a window of its own where it stood on the screen, and
// comes back into its parent when given one again (the player screen's full-screen host does both).
#include <gtest/gtest.h>

#include <QWidget>

#include "resource.h"
#include "testing/ModalAnswers.h"
#include "ui/Ui.h"
#include "ui/WindowImpl.h"

namespace {

TEST(WindowReparent, AChildWithoutParentIsTopLevelAndReturns) {
  CDialog parent;
  ASSERT_TRUE(parent.Create(IDD_POPUP, nullptr));
  parent.MoveWindow(100, 80, 400, 300);
  parent.ShowWindow(SW_SHOW);
  CDialog child;
  ASSERT_TRUE(child.Create(IDD_FLASH_VIEWER, &parent));
  child.MoveWindow(10, 20, 50, 40);
  child.ShowWindow(SW_SHOW);
  CRect before;
  child.GetWindowRect(&before);

  child.SetParent(nullptr);
  child.ModifyStyle(WS_CHILD, 0);
  QWidget* widget = qvui::WidgetOf(child.GetSafeHwnd());
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->isWindow());
  EXPECT_EQ(child.GetParent(), nullptr);
  CRect alone;
  child.GetWindowRect(&alone);
  EXPECT_EQ(alone.TopLeft(), before.TopLeft()) << "it stays where it stood";
  EXPECT_TRUE(child.IsWindowVisible());
  child.MoveWindow(0, 0, 200, 100);
  child.GetWindowRect(&alone);
  EXPECT_EQ(alone, CRect(0, 0, 200, 100)) << "a top-level window moves on the screen";

  child.ModifyStyle(0, WS_CHILD);
  child.SetParent(&parent);
  EXPECT_FALSE(widget->isWindow());
  EXPECT_EQ(child.GetParent(), &parent);
  child.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace

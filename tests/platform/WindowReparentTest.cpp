// A child window given no parent becomes a window of its own where it stood on the screen, and
// comes back into its parent when given one again (the player screen's full-screen host does both).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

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

std::vector<std::string> g_warnings;
void Record(QtMsgType, const QMessageLogContext&, const QString& text) { g_warnings.push_back(text.toStdString()); }

// A pop-up given a child window as its owner is owned by that child's top-level window, as the
// window system has it: shown, it stands by that window, and the child gets no window of its own.
TEST(WindowReparent, APopUpOwnedByAChildStandsByItsTopLevelWindow) {
  CDialog top;
  ASSERT_TRUE(top.Create(IDD_POPUP, nullptr));
  top.ShowWindow(SW_SHOW);
  CDialog child;
  ASSERT_TRUE(child.Create(IDD_FLASH_VIEWER, &top));
  child.ShowWindow(SW_SHOW);
  CWnd popup;
  ASSERT_TRUE(popup.CreateEx(0, nullptr, "hint", WS_POPUP, 0, 0, 60, 20, child.GetSafeHwnd(), nullptr));

  g_warnings.clear();
  QtMessageHandler previous = qInstallMessageHandler(Record);
  popup.ShowWindow(SW_SHOWNA);
  qInstallMessageHandler(previous);
  EXPECT_EQ(g_warnings, std::vector<std::string>{});
  QWidget* popupWidget = qvui::WidgetOf(popup.GetSafeHwnd());
  QWidget* topWidget = qvui::WidgetOf(top.GetSafeHwnd());
  ASSERT_NE(popupWidget->windowHandle(), nullptr);
  EXPECT_EQ(popupWidget->windowHandle()->transientParent(), topWidget->windowHandle());
  EXPECT_FALSE(qvui::WidgetOf(child.GetSafeHwnd())->testAttribute(Qt::WA_NativeWindow));
  popup.DestroyWindow();
  child.DestroyWindow();
  top.DestroyWindow();
}

// A pop-up centred on an owner the user cannot see (off the screen, as the main dialog stands)
// comes over the window that owner shows, and on the screen while it shows none.
TEST(WindowReparent, CentredOnAnUnseenOwnerIsCentredOnWhatItShows) {
  CWnd owner, shown, box;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP, 600, 2000, 10, 10, nullptr, nullptr));
  ASSERT_TRUE(shown.CreateEx(0, nullptr, "frame", WS_POPUP, 40, 30, 400, 300, owner.GetSafeHwnd(), nullptr));
  ASSERT_TRUE(box.CreateEx(0, nullptr, "box", WS_POPUP, 0, 0, 100, 50, owner.GetSafeHwnd(), nullptr));
  owner.ShowWindow(SW_SHOWNA);
  shown.ShowWindow(SW_SHOWNA);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* what;
    bool frameShown;
    CPoint centre;
  } cases[] = {{"over the shown window", true, CPoint(240, 180)},
               {"on the screen", false, CPoint(screen.left() + screen.width() / 2, screen.top() + screen.height() / 2)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown.ShowWindow(c.frameShown ? SW_SHOWNA : SW_HIDE);
    box.CenterWindow();
    CRect r;
    box.GetWindowRect(&r);
    EXPECT_NEAR(r.CenterPoint().x, c.centre.x, 1);
    EXPECT_NEAR(r.CenterPoint().y, c.centre.y, 1);
  }
  box.DestroyWindow();
  shown.DestroyWindow();
  owner.DestroyWindow();
}

}  // namespace

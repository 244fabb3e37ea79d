// F1 and the help message on real windows: F1 on its own asks the focused window for help, a
// child's default passes the question to its parent, and the drag icon is asked of the map and
// loaded from a module's icon resource.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>

#include <string>
#include <vector>

#include "testing/ModalAnswers.h"
#include "ui/Ui.h"
#include "ui/WindowImpl.h"

namespace {

constexpr UINT IDC_INNER = 4711;

// A window that writes down each help question it gets; it may leave it to its default.
class CHelpWnd : public CWnd {
 public:
  std::vector<HELPINFO> asked;
  BOOL passOn = FALSE;
  HCURSOR dragIcon = nullptr;

 protected:
  afx_msg BOOL OnHelpInfo(HELPINFO* pHelpInfo) {
    asked.push_back(*pHelpInfo);
    if (passOn) return CWnd::OnHelpInfo(pHelpInfo);
    return TRUE;
  }
  afx_msg HCURSOR OnQueryDragIcon() { return dragIcon; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CHelpWnd, CWnd)
  ON_WM_HELPINFO()
  ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

void SendKey(CWnd* pWnd, int qtKey, Qt::KeyboardModifiers modifiers) {
  QWidget* w = qvui::WidgetOf(pWnd->m_hWnd);
  ASSERT_NE(w, nullptr);
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers);
  QCoreApplication::sendEvent(w, &release);
}

class UiHelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qvtest::ResetUiState();
    ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP, 10, 10, 200, 100, nullptr, nullptr));
    ASSERT_TRUE(middle.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 150, 80), &top, 100));
    ASSERT_TRUE(inner.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(5, 5, 60, 30), &middle, IDC_INNER));
    middle.passOn = TRUE;
  }
  void TearDown() override {
    top.DestroyWindow();
    qvtest::ResetUiState();
  }
  CHelpWnd top;
  CHelpWnd middle;
  CWnd inner;  // maps nothing: everything goes to its default
};

TEST_F(UiHelpTest, F1AloneAsksTheFocusedWindowAndTheQuestionClimbsToTheFirstWindowThatTakesIt) {
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    size_t asked;
  };
  const Case cases[] = {
      {"F1", Qt::Key_F1, Qt::NoModifier, 1},
      {"Shift+F1", Qt::Key_F1, Qt::ShiftModifier, 0},
      {"Ctrl+F1", Qt::Key_F1, Qt::ControlModifier, 0},
      {"Alt+F1", Qt::Key_F1, Qt::AltModifier, 0},
      {"F2", Qt::Key_F2, Qt::NoModifier, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    top.asked.clear();
    middle.asked.clear();
    SendKey(&inner, c.key, c.modifiers);
    ASSERT_EQ(middle.asked.size(), c.asked) << "the middle window passes it on";
    ASSERT_EQ(top.asked.size(), c.asked) << "the top-level window takes it";
    if (!c.asked) continue;
    const HELPINFO& info = top.asked[0];
    EXPECT_EQ(info.cbSize, sizeof(HELPINFO));
    EXPECT_EQ(info.iContextType, HELPINFO_WINDOW);
    EXPECT_EQ(info.iCtrlId, (int)IDC_INNER) << "the window the key was pressed in";
    EXPECT_EQ(info.hItemHandle, (HANDLE)inner.m_hWnd);
  }

  // A window that takes the question keeps it from its parent.
  middle.passOn = FALSE;
  top.asked.clear();
  middle.asked.clear();
  SendKey(&inner, Qt::Key_F1, Qt::NoModifier);
  EXPECT_EQ(middle.asked.size(), 1u);
  EXPECT_TRUE(top.asked.empty());
}

TEST_F(UiHelpTest, TheDragIconIsTheMapsAnswerAndNoneByDefault) {
  top.dragIcon = reinterpret_cast<HCURSOR>(0x1234);
  EXPECT_EQ(top.SendMessage(WM_QUERYDRAGICON, 0, 0), (LRESULT)0x1234);
  EXPECT_EQ(inner.SendMessage(WM_QUERYDRAGICON, 0, 0), 0);
}

TEST(UiIconTest, AnIconResourceLoadsAsAPictureAndAMissingOneAsNothing) {
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(picture.save(&buffer, "PNG"));
  // The resource compiler keeps an icon file whole under the group type.
  const AFX_RESOURCE_ENTRY entries[] = {
      {(WORD)(ULONG_PTR)RT_GROUP_ICON, nullptr, 128, nullptr, 0, reinterpret_cast<const BYTE*>(png.constData()),
       (DWORD)png.size(), nullptr},
  };
  const AFX_RESOURCE_TABLE table = {0, nullptr, 0, entries, 1};
  HINSTANCE module = AfxCreateResourceModule("/opt/q/icons.dll", &table);
  HICON icon = ::LoadIconA(module, MAKEINTRESOURCE(128));
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(qvui::PixmapOfIcon(icon).size(), QSize(16, 16));
  EXPECT_EQ(::LoadIconA(module, MAKEINTRESOURCE(129)), nullptr);
  AfxFreeResourceModule(module);
}

}  // namespace

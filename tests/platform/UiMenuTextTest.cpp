// A menu item of any length (a station's name from an older database) shows cut to what fits on
// the screen, with an ellipsis; other items show as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "testing/TextTesting.h"
#include "ui/Ui.h"

namespace {

const std::string kEllipsis = "\xE2\x80\xA6";

TEST(UiMenuText, AnItemOfAnyLengthShowsCutToWhatFitsTheScreen) {
  qvtest::ResetUiState();
  qvtest::ModalAnswers::Reset();
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
  std::string zeroWidth;
  for (int i = 0; i < 8000; ++i) zeroWidth += "\xE2\x80\x8B";
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, 1, ("Play " + std::string(8 * 1024 * 1024, 'n')).c_str());
  menu.AppendMenu(MF_STRING, 2, "Add To &Favourites");
  menu.AppendMenu(MF_STRING, 3, ("Now Playing: " + zeroWidth).c_str());
  menu.AppendMenu(MF_STRING, 4, "Exit\tAlt+F4");
  qvtest::ModalAnswers::RunWith([](CWnd*) {});  // the menu runs for real; ReadPopupMenu ends it
  const std::vector<std::string> shown = qvtest::ReadPopupMenu([&] { menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner); });
  ASSERT_EQ(shown.size(), 4u);
  const int screen = qvtest::ScreenSize().cx;
  const std::string& play = shown[0];
  EXPECT_EQ(play.substr(0, 8), "Play nnn");
  EXPECT_EQ(play.substr(play.size() - kEllipsis.size()), kEllipsis);
  EXPECT_LT(play.size(), (size_t)screen) << "no more letters than the screen has pixels";
  EXPECT_EQ(shown[1], "Add To Favourites");
  EXPECT_EQ(shown[2].substr(0, 13), "Now Playing: ");
  EXPECT_LE(shown[2].size(), 13 + 1024 + kEllipsis.size()) << "letters without width are cut at the bound";
  EXPECT_EQ(shown[2].substr(shown[2].size() - kEllipsis.size()), kEllipsis);
  EXPECT_EQ(shown[3], "Exit\tAlt+F4");
  owner.DestroyWindow();
}

}  // namespace

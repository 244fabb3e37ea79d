// The channel editor on a real screen over the program's own database: a catalogue station in
// the expanded form, on its skin, with its lists filled from the lookups.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BuildPaths.h"
#include "database/ClientDBManager.h"
#include "database/StationRecordset.h"
#include "foundation/Constants.h"
#include "foundation/RegistryKey.h"
#include "helpers/DataRoot.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/StationDetailDlg.h"
#include "system/SpecialFolders.h"
#include "testing/ModalAnswers.h"
#include "testing/ScreenTesting.h"
#include "ui/Ui.h"
#include "ui/WinApp.h"

namespace {

// The program's own database in the common folder, as an installer leaves it, and the main
// dialog that lends its manager to the editor.
class StationDetailScreen : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    DataRootTest::SetUp();
    ASSERT_NE(qvtest::PlatformName(), "offscreen");
    qvtest::ResetUiState();
    qvtest::ModalAnswers::Reset();
    const std::string db = AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str() + "Quovantero.dll";
    qvtest::WriteFile(db, qvtest::ReadFile(std::string(QV_BINARY_DIR) + "/Quovantero.dll"));
    CRegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, PRODUCT_KEY));
    ASSERT_TRUE(key.SetStringValue("", "DB Path"));
    key.Close();
    manager = std::make_unique<CClientDBManager>(nullptr);
    manager->LoadAllLookups();
    main.m_pDBManager = manager.get();
    app.m_pMainWnd = &main;
  }
  void TearDown() override {
    // The manager is the test's, not the dialog's to delete.
    main.m_pDBManager = nullptr;
    app.m_pMainWnd = nullptr;
    manager.reset();
    DataRootTest::TearDown();
  }
  CString Column(const char* column, const char* sn) {
    CString value;
    std::unique_ptr<CDaoRecordset> set(
        manager->OpenRecordset(DBT_STATION, CString("select * from station where StationSN='") + sn + "'"));
    if (set && !set->IsEOF()) value = set->GetFieldValue(column).AsString();
    if (set) set->Close();
    return value;
  }

  static constexpr int bx = 660, by = 40, bw = 560, bh = 600;
  std::unique_ptr<CClientDBManager> manager;
  CWinApp app{nullptr};
  CMainDialog main{nullptr, -1, 1};
};

TEST_F(StationDetailScreen, ShowsAStationOfTheProgramsDatabaseExpandedOnItsSkin) {
  CString sn;
  {
    CDaoRecordset* set = manager->OpenRecordset(DBT_STATION, "select * from station where StationSN like 'SSN*'");
    ASSERT_NE(set, nullptr);
    ASSERT_FALSE(set->IsEOF());
    sn = static_cast<CStationRecordset*>(set)->GetStationSN();
    set->Close();
    delete set;
  }

  qvtest::Backdrop backdrop(bx, by, bw, bh);
  qvtest::Pump(200);
  const qvtest::Picture desk = qvtest::GrabScreen();
  const int x = bx + (bw - 494) / 2, y = by + (bh - 532) / 2;
  CStationDetailDlg editor(nullptr, nullptr, sn, 4, "3", "Music");
  bool saved = false;
  int genres = 0;
  CString name;
  qvtest::ModalAnswers::RunWith([&](CWnd* dlg) {
    dlg->MoveWindow(x, y, 494, 532);
    qvtest::Pump(300);
    const qvtest::Picture shot = qvtest::GrabScreen();
    // The rounded corner is cut away; the body, the comments box and the buttons row are drawn.
    EXPECT_EQ(shot.At(x, y), desk.At(x, y));
    EXPECT_NE(shot.At(x + 250, y + 60), desk.At(x + 250, y + 60));
    EXPECT_NE(shot.At(x + 250, y + 420), desk.At(x + 250, y + 420));
    genres = editor.m_genreList.GetCount();
    dlg->GetDlgItemText(IDC_DETAIL_NAME, name);
    saved = shot.Copy(bx, by, bw, bh).Save(std::string(QV_BINARY_DIR "/screenshots/") + "channel-editor.png");
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(16022, BN_CLICKED));
  });
  EXPECT_EQ(editor.DoModal(), IDCANCEL);
  EXPECT_TRUE(saved);
  EXPECT_GT(genres, 1);
  EXPECT_FALSE(name.IsEmpty());
  EXPECT_EQ(qvtest::ModalAnswers::Unanswered(), 0) << "an unchanged station closes without a question";
}

// The bundled web-page station: its player type is one the list does not offer for a new
// channel; it shows as what it is, and saving another change keeps it.
TEST_F(StationDetailScreen, AWebPageStationShowsItsPlayerAndKeepsItWhenSaved) {
  const char* const sn = "SSN00000103";
  ASSERT_EQ(Column("PlayerTypeSN", sn), "PT5");
  qvtest::Backdrop backdrop(bx, by, bw, bh);
  qvtest::Pump(200);
  const int x = bx + (bw - 494) / 2, y = by + (bh - 532) / 2;
  CStationDetailDlg editor(nullptr, nullptr, sn, 4, "1", "News");
  bool saved = false;
  CString player;
  qvtest::ModalAnswers::RunWith([&](CWnd* dlg) {
    dlg->MoveWindow(x, y, 494, 532);
    qvtest::Pump(300);
    if (editor.m_playerTypeList.GetCurSel() >= 0) editor.m_playerTypeList.GetLBText(editor.m_playerTypeList.GetCurSel(), player);
    saved = qvtest::GrabScreen().Copy(bx, by, bw, bh).Save(std::string(QV_BINARY_DIR "/screenshots/") +
                                                           "channel-editor-web-page.png");
    dlg->SetDlgItemText(IDC_DETAIL_COMMENTS, "A test page");
    // The question before the save comes next and is answered with OK.
    qvtest::ModalAnswers::Answer(IDOK);
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MESSAGE_OK, BN_CLICKED));
  });
  EXPECT_EQ(editor.DoModal(), IDOK);
  EXPECT_TRUE(saved);
  EXPECT_EQ(player, "HTML Page");
  EXPECT_EQ(Column("UserComments", sn), "A test page");
  EXPECT_EQ(Column("PlayerTypeSN", sn), "PT5") << "the type the list does not offer is kept";
}

}  // namespace

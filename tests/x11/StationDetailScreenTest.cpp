// The channel editor on a real screen over the program's own database: a catalogue station in
// the expanded form, on its skin, with its lists filled from the lookups.
#include <gtest/gtest.h>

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

class StationDetailScreen : public qvtest::DataRootTest {};

TEST_F(StationDetailScreen, ShowsAStationOfTheProgramsDatabaseExpandedOnItsSkin) {
  ASSERT_NE(qvtest::PlatformName(), "offscreen");
  qvtest::ResetUiState();
  qvtest::ModalAnswers::Reset();
  // What an installer does: the bundled database in the common folder.
  const std::string db = AfxGetSpecialFolder(CSIDL_COMMON_APPDATA).str() + "Quovantero.dll";
  qvtest::WriteFile(db, qvtest::ReadFile(std::string(QV_BINARY_DIR) + "/Quovantero.dll"));
  CRegistryKey key;
  ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, PRODUCT_KEY));
  ASSERT_TRUE(key.SetStringValue("", "DB Path"));
  key.Close();
  CClientDBManager manager(nullptr);
  manager.LoadAllLookups();
  CWinApp app(nullptr);
  CMainDialog main(nullptr, -1, 1);
  // The main dialog lends its manager to the editor; it is the test's, not the dialog's to delete.
  struct Lend {
    CMainDialog& main;
    ~Lend() { main.m_pDBManager = nullptr; }
  } lend{main};
  main.m_pDBManager = &manager;
  app.m_pMainWnd = &main;

  CString sn;
  {
    CDaoRecordset* set = manager.OpenRecordset(DBT_STATION, "select * from station where StationSN like 'SSN*'");
    ASSERT_NE(set, nullptr);
    ASSERT_FALSE(set->IsEOF());
    sn = static_cast<CStationRecordset*>(set)->GetStationSN();
    set->Close();
    delete set;
  }

  const int bx = 660, by = 40, bw = 560, bh = 600;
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
  app.m_pMainWnd = nullptr;
}

}  // namespace

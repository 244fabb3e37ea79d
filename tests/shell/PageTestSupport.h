// What the station page, game page and genre selector tests share: a real start-up over a small
// catalogue of genres and countries, and the SNs a browser lists.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "resource.h"
#include "shell/ShellTestSupport.h"
#include "shell/StationListCtrl.h"
#include "shell/StationListViewer.h"
#include "shell/TabPagesViewer.h"
#include "testing/ModalAnswers.h"

namespace qvtest {

// Countries (the table keeps them by ID): 99 has only a deleted station, 77 and 42 live ones, 200
// none; 5 is one of the fixed entries.
inline std::vector<std::string> PageCatalogueRows() {
  return {"INSERT INTO Country VALUES (99, 'Deletedland')",
          "INSERT INTO Country VALUES (77, 'Liveland')",
          "INSERT INTO Country VALUES (5, 'Australia')",
          "INSERT INTO Country VALUES (200, 'Emptyland')",
          "INSERT INTO Country VALUES (42, 'Otherland')",
          "INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank) "
          "VALUES ('SSNA', 'Alpha', 1, 77, 0, 3)",
          "INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank) "
          "VALUES ('SSNB', 'Bravo', 1, 1, 0, 3)",
          "INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank) "
          "VALUES ('SSNC', 'Charlie', 1, 99, 1, 3)",
          "INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank) "
          "VALUES ('SSND', 'Delta', 3, 42, 0, 3)",
          "INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank) "
          "VALUES ('SSNE', 'Echo', 13, 77, 0, 3)",
          "INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank) "
          "VALUES ('SSNF', 'O''Neil News', 5, 1, 0, 3)",
          "INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank) "
          "VALUES ('SSNG', 'Arcade', 12, 1, 0, 3)",
          "INSERT INTO Station (StationSN, StationName, GenreID, CountryID, IsDeleted, QualityRank) "
          "VALUES ('SSNH', 'Pinball', 12, 77, 0, 3)"};
}

// The SNs of both lists of a browser, sorted.
inline std::vector<std::string> ListedSNs(CStationListViewer* pBrowser) {
  std::vector<std::string> sns;
  for (CStationListCtrl* list : {pBrowser->m_pLeftList, pBrowser->m_pRightList})
    if (list && list->GetSafeHwnd())
      for (int i = 0; i < list->GetItemCount(); ++i) sns.push_back(list->GetItemText(i, 0).str());
  std::sort(sns.begin(), sns.end());
  return sns;
}

// A browser whose window cannot be made.
class CUncreatableBrowser : public CStationListViewer {
 public:
  using CStationListViewer::CStationListViewer;
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd) override { return FALSE; }
};

// A page of either kind whose browser cannot be made.
template <class Page>
class CPageWithoutBrowser : public Page {
 protected:
  CStationListViewer* NewBrowser() override { return new CUncreatableBrowser(this); }
};

// Creates such a page, which says so in the standard box and goes on.
inline void CreatePageWithoutBrowser(CDialog& page, CWnd* pParent) {
  ModalAnswers::Answer(IDOK);
  ASSERT_TRUE(page.Create(IDD_LIST_PAGE, pParent));
  ASSERT_EQ(ModalAnswers::Asked().size(), 1u);
  EXPECT_EQ(ModalAnswers::Asked()[0].text,
            "Failed to initialize the station list viewer, please report to relevant technical supports.");
  EXPECT_EQ(ModalAnswers::Asked()[0].caption, "Quovantero Alert");
}

// The program started over the catalogue, with its frame shown.
class PageProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    MakeStartupDatabase(PageCatalogueRows());
    BeforeStart();
    ASSERT_TRUE(app.CreateMainDialog(1));
    ASSERT_NE(app.last, nullptr);
    frame = app.last->Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return app.last->IsFrameVisible() != FALSE; }));
    // The country list is filled once the frame has been painted.
    ASSERT_TRUE(PumpUntil([&] { return !frame->m_bCountriesPending; }));
    ModalAnswers::Reset();
  }
  void TearDown() override {
    StopProgram();
    ProgramTest::TearDown();
  }
  virtual void BeforeStart() {}

  CRecordingFrame* frame = nullptr;
};

}  // namespace qvtest

/*
 * Builds a skinned dialog once, when its window comes up, and then waits to be closed.
 * OnInitDialog lets the base attach the template's labels, lays the skin, creates two picture
 * buttons, reads the version data and passes the label texts through SetUpLine, which gives them
 * one look and a fixed place. Positions are pixels on the skin picture, so another skin needs
 * other numbers. Both buttons report to OnCommand, which ends the dialog for either one.
 */
#include "shell/QuovantaAbout.h"

#include <ctime>

#include "foundation/Constants.h"
#include "foundation/FileVersion.h"
#include "foundation/FreeHelpers.h"
#include "foundation/MessageTexts.h"
#include "resource.h"
#include "skin/SkinBitmap.h"
#include "ui/Cursor.h"
#include "ui/DataExchange.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// SWP_NOSIZE makes the zero width and height count for nothing, so the button keeps the size it
// has.
void Place(CWnd& wnd, int x, int y) { wnd.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }

// A white Verdana line on the skin at its place.
void SetUpLine(CSkinLabel& label, const CString& text, int points, int x, int y, int cx, int cy) {
  label.SetTransparentBackground(TRUE)
      .SetFaceName("Verdana", DEFAULT_CHARSET)
      .SetTextColor(kWhite)
      .SetPointSize(points)
      .SetLabelText(text);
  label.SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER);
}

}  // namespace

IMPLEMENT_DYNAMIC(CQuovantaAbout, CSkinableDialog)

BEGIN_MESSAGE_MAP(CQuovantaAbout, CSkinableDialog)
  ON_STN_CLICKED(IDC_ABOUT_MAIL, OnMail)
END_MESSAGE_MAP()

CQuovantaAbout::CQuovantaAbout(CWnd* pParent) : CSkinableDialog(IDD_QUOVANTA_ABOUT, pParent) {}

CQuovantaAbout::~CQuovantaAbout() = default;

void CQuovantaAbout::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  // The labels exist in the template and are attached here; the two buttons are not listed because
  // OnInitDialog creates them itself.
  DDX_Control(pDX, IDC_ABOUT_TITLE, m_titleLabel);
  DDX_Control(pDX, IDC_ABOUT_BUILD, m_buildLabel);
  DDX_Control(pDX, IDC_ABOUT_COPYRIGHT, m_copyrightLabel);
  DDX_Control(pDX, IDC_ABOUT_YEARS, m_yearsLabel);
  DDX_Control(pDX, IDC_ABOUT_RIGHTS, m_rightsLabel);
  DDX_Control(pDX, IDC_ABOUT_SUPPORT_CAPTION, m_supportCaption);
  DDX_Control(pDX, IDC_ABOUT_SUPPORT_LINK, m_supportLink);
}

CString CQuovantaAbout::FormatYears(CTime time) {
  const time_t t = time.GetTime();
  struct tm local = {};
  // tm_year counts from 1900: a tm_year of 124 gives 2024 and the text "1996-2024.  ".
  const int year = localtime_r(&t, &local) ? local.tm_year + 1900 : 0;
  CString years;
  years.Format("1996-%d.  ", year);
  return years;
}

BOOL CQuovantaAbout::OnInitDialog() {
  // The base call has to come first: its data exchange attaches the labels that SetUpLine works on
  // below.
  CSkinableDialog::OnInitDialog();
  SetSkin(IDB_MESSAGE_LARGE, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);

  // The normal picture is passed a second time as the fourth one. The control id must be one of
  // the two that OnCommand tests, or a click would not close the box.
  m_okButton.CreateFromResources("", kButtonStyle, IDB_OK_NORMAL, IDB_OK_HOVER, IDB_OK_PRESSED, IDB_OK_NORMAL,
                                 SKIN_TRANSPARENT_COLOR, this, IDC_MESSAGE_OK, SKIN_COLOR_TOLERANCE);
  m_closeButton.CreateFromResources("", kButtonStyle, IDB_TITLE_CLOSE, IDB_TITLE_CLOSE_HOVER, IDB_TITLE_CLOSE_PRESSED,
                                    IDB_TITLE_CLOSE, SKIN_TRANSPARENT_COLOR, this, IDC_MESSAGE_CLOSE,
                                    SKIN_COLOR_TOLERANCE);
  Place(m_okButton, 340, 200);
  Place(m_closeButton, 400, 6);
  m_okButton.ShowWindow(SW_SHOW);
  m_closeButton.ShowWindow(SW_SHOW);

  CFileVersion version;
  version.Create();
  m_strVersion = CString(PRODUCT_NAME) + " v" + version.GetFileVersionString();
  m_strYears = FormatYears(CTime::GetCurrentTime());

  SetUpLine(m_titleLabel, m_strVersion, 19, 105, 40, 250, 30);
  // The template's word for the line, then the number: "Build 1001", centred under the title.
  CString buildWord;
  // Read before SetUpLine, which replaces the label's text. An empty word leaves the number alone,
  // without a leading space.
  m_buildLabel.GetWindowText(buildWord);
  const CString build = version.GetPrivateBuild();
  SetUpLine(m_buildLabel, buildWord.IsEmpty() ? build : buildWord + " " + build, 9, 175, 72, 100, 21);
  SetUpLine(m_copyrightLabel, LoadText(IDS_COPYRIGHT), 7, 114, 196, 83, 21);
  SetUpLine(m_yearsLabel, m_strYears, 7, 209, 196, 100, 21);
  SetUpLine(m_rightsLabel, version.GetCompanyName() + LoadText(IDS_ALL_RIGHTS_RESERVED), 7, 5, 210, 420, 21);
  SetUpLine(m_supportCaption, LoadText(IDS_SUPPORT_CAPTION), 9, 77, 160, 60, 21);
  // Without notification a click on the link opens the label's window text: the support page.
  const CString supportPage = MsgSupportUrl();
  m_supportLink.SetWindowText(supportPage);
  m_supportLink.SetLinkMode(TRUE, FALSE).SetLinkCursor(::LoadCursor(nullptr, IDC_HAND));
  SetUpLine(m_supportLink, supportPage, 8, 138, 160, 300, 21);

  for (UINT id : {IDC_ABOUT_ADDRESS, IDC_ABOUT_TELEPHONE, IDC_ABOUT_MAIL})
    if (CWnd* line = GetDlgItem(id)) line->ShowWindow(SW_HIDE);
  return TRUE;
}

BOOL CQuovantaAbout::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // The handle is copied because OnOK may destroy the window. The base is called only while the
  // window still exists.
  const HWND hWnd = m_hWnd;
  if (id == IDC_MESSAGE_OK || id == IDC_MESSAGE_CLOSE) OnOK();
  if (!::IsWindow(hWnd)) return TRUE;
  return CSkinableDialog::OnCommand(wParam, lParam);
}

void CQuovantaAbout::OnMail() { ShellOpen(LoadText(IDS_SUPPORT_MAIL)); }

/*
 * Runs a small search box that hides itself when a search starts or when it loses the activation.
 * FillSearchScopes loads the scope list and, in the same order, the values behind it; DoSearch
 * later uses the selected row as an index into those values. Row 0 goes through SearchInFrame to
 * the frame's own search, and a later row becomes a web address from BuildVideoSearchURL that the
 * shell opens. The go button and OnOK both lead to DoSearch.
 */
#include "shell/SearchArea.h"

#include "foundation/MessageTexts.h"
#include "database/ClientDBManager.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/TabPagesViewer.h"
#include "skin/SkinBitmap.h"
#include "system/Shell.h"
#include "ui/DataExchange.h"
#include "ui/MessageBox.h"
#include "ui/WinApp.h"
#include "ui/WaitCursor.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
// The three controls stand in a row with 5 pixels between them: the list ends at 24 + 120 = 144,
// the field runs from 149 to 299, the button starts at 304.
constexpr int kScopeX = 24, kScopeY = 4, kScopeWidth = 120, kScopeHeight = 20;
constexpr int kFieldX = 149, kFieldY = 5, kFieldWidth = 150, kFieldHeight = 20;
constexpr int kGoX = 304, kGoY = 5, kGoWidth = 53, kGoHeight = 19;
// The first scope searches the channel database.
const char kStationScope[] = "Stations";
// The frame's search kinds.
constexpr int kSearchStations = 0;

// Null when there is no main window or it is of another class, so callers test the result.
CMainDialog* MainDialog() { return dynamic_cast<CMainDialog*>(AfxGetMainWnd()); }

BOOL StartsWithNoCase(const CString& text, const char* prefix) {
  const int n = static_cast<int>(strlen(prefix));
  return text.GetLength() >= n && text.Left(n).CompareNoCase(prefix) == 0;
}

BOOL IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

}  // namespace

IMPLEMENT_DYNAMIC(CSearchArea, CSkinableDialog)

BEGIN_MESSAGE_MAP(CSearchArea, CSkinableDialog)
  ON_WM_ACTIVATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CSearchArea::CSearchArea(CWnd* pOwner, int nValue)
    : CSkinableDialog(IDD_SEARCH_AREA, pOwner), m_pOwner(pOwner), m_nValue(nValue), m_scopeValues(10) {}

CSearchArea::~CSearchArea() = default;

void CSearchArea::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEARCH_TEXT, m_searchField);
  DDX_Control(pDX, IDC_SEARCH_LABEL, m_label);
  // Ties the field's text to m_strText, which DoSearch refreshes with UpdateData(TRUE).
  DDX_Text(pDX, IDC_SEARCH_TEXT, m_strText);
}

BOOL CSearchArea::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  SetSkin(IDB_SEARCH_AREA, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);

  m_label.SetTransparentBackground(TRUE).SetFaceName("Verdana", DEFAULT_CHARSET).SetPointSize(9).SetLabelText("");

  m_goButton.CreateFromResources("One", kButtonStyle, IDB_SEARCH_GO, IDB_SEARCH_GO_HOVER, IDB_SEARCH_GO_PRESSED,
                                 IDB_SEARCH_GO, SKIN_TRANSPARENT_COLOR, this, IDC_SEARCH_GO, SKIN_COLOR_TOLERANCE);
  m_goButton.SetWindowPos(nullptr, kGoX, kGoY, kGoWidth, kGoHeight, SWP_NOZORDER | SWP_SHOWWINDOW);

  m_searchField.SetWindowPos(nullptr, kFieldX, kFieldY, kFieldWidth, kFieldHeight, SWP_NOZORDER | SWP_SHOWWINDOW);

  // The style has no CBS_SORT, so AddString appends. Sorting would move the rows away from their
  // entries in m_scopeValues.
  m_scopeList.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                     CRect(kScopeX, kScopeY, kScopeX + kScopeWidth, kScopeY + kScopeHeight), this, IDC_SEARCH_SCOPE);

  // The size is in tenths of a point, so 90 is 9 points. The font is a member because the controls
  // only borrow it and it must outlive them.
  m_font.CreatePointFont(90, "Tahoma");
  m_scopeList.SetFont(&m_font);
  m_searchField.SetFont(&m_font);
  return TRUE;
}

void CSearchArea::FillSearchScopes() {
  m_scopeValues.RemoveAll();
  // The list and the values stay parallel, also when the scopes are filled again.
  if (m_scopeList.GetSafeHwnd()) m_scopeList.ResetContent();
  // Without a main window, database manager or site list both lists stay empty, and DoSearch then
  // falls back to the database search.
  CMainDialog* main = MainDialog();
  CodeNameArray* sites = main && main->m_pDBManager ? main->m_pDBManager->GetSites() : nullptr;
  if (!sites || !m_scopeList.GetSafeHwnd()) return;
  m_scopeList.AddString(kStationScope);
  m_scopeValues.AddTail(CString(kStationScope));
  for (int i = 0; i < sites->count; ++i) {
    // The code is what the user sees and the name is what DoSearch uses as the site's address.
    // Site i lands in row i + 1, after "Stations": row 2 belongs to names[1].
    m_scopeList.AddString(sites->codes[i]);
    m_scopeValues.AddTail(sites->names[i]);
  }
  m_scopeList.SetCurSel(0);
}

CString CSearchArea::GetSearchText() {
  CString text;
  m_searchField.GetWindowText(text);
  if (text.IsEmpty()) return "";
  // All double quotes are dropped and the field shows the result. A text of nothing but quotes
  // comes back empty, and DoSearch treats it as missing.
  text.Remove('"');
  m_searchField.SetWindowText(text);
  return text;
}

CString CSearchArea::BuildVideoSearchURL(const CString& strSiteURL, const CString& strText) {
  if (!StartsWithNoCase(strSiteURL, "http://") && !StartsWithNoCase(strSiteURL, "https://")) return "";
  CString url = strSiteURL;
  for (const char* p = strText; *p; ++p) {
    // Unsigned, because a negative char would be widened and print as FFFFFFC3 instead of C3.
    // Encoding goes byte by byte: "a b&c" becomes "a%20b%26c".
    const unsigned char c = static_cast<unsigned char>(*p);
    if (IsUnreserved(c))
      url += static_cast<char>(c);
    else
      url.AppendFormat("%%%02X", c);
  }
  return url;
}

void CSearchArea::ClearSearchText() {
  // Both copies are emptied; a later UpdateData(FALSE) would otherwise write the old text back
  // into the field.
  m_strText.Empty();
  if (m_searchField.GetSafeHwnd()) m_searchField.SetWindowText("");
}

void CSearchArea::SearchInFrame(const CString& strText, int nKind) {
  CMainDialog* main = MainDialog();
  // The owner is tried only when there is no main dialog. A main dialog without a frame means no
  // search is made.
  CTabPagesViewer* frame = main ? main->m_pFrame : dynamic_cast<CTabPagesViewer*>(m_pOwner);
  if (frame) frame->Search(strText, nKind);
}

void CSearchArea::ShowSearchMessage() {
  if (CMainDialog* main = MainDialog()) main->ShowMessage(this, MsgFillSearchCriteria());
}

void CSearchArea::DoSearch() {
  CWaitCursor wait;
  // Fetches the typed text into m_strText for the site search; the database search reads the field
  // itself through GetSearchText.
  UpdateData(TRUE);
  ShowWindow(SW_HIDE);
  const int scope = m_scopeList.GetSafeHwnd() ? m_scopeList.GetCurSel() : CB_ERR;
  // Without scopes nothing is selected: the database search is the one that needs no site.
  if (scope <= 0) {
    CString text = GetSearchText();
    if (text.IsEmpty()) {
      ShowSearchMessage();
      return;
    }
    SearchInFrame(text, kSearchStations);
    ClearSearchText();
    return;
  }
  // This is the text as typed, so double quotes survive here and reach the site as %22.
  if (m_strText.IsEmpty()) {
    ShowSearchMessage();
    return;
  }
  POSITION pos = m_scopeValues.FindIndex(scope);
  // The site's own search page, in the desktop's browser; the shell opens only http and https.
  const CString url = pos ? BuildVideoSearchURL(m_scopeValues.GetAt(pos), m_strText) : CString();
  // A refused address, or a row without a value, opens nothing, yet the text is still cleared.
  if (!url.IsEmpty()) ShellExecuteA(GetSafeHwnd(), "open", url, nullptr, nullptr, SW_SHOWNORMAL);
  ClearSearchText();
}

BOOL CSearchArea::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_SEARCH_GO) {
    // Reset before DoSearch hides the box along with the button.
    m_goButton.ResetHover();
    DoSearch();
  }
  return CSkinableDialog::OnCommand(wParam, lParam);
}

void CSearchArea::OnOK() {
  // The search reads the field and the list, so it runs before the base closes the dialog.
  DoSearch();
  CSkinableDialog::OnOK();
}

void CSearchArea::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CSkinableDialog::OnActivate(nState, pWndOther, bMinimized);
  // Clicking elsewhere is enough to dismiss the box; the typed text stays in the field.
  if (nState == WA_INACTIVE) ShowWindow(SW_HIDE);
}

void CSearchArea::OnLButtonDown(UINT nFlags, CPoint point) {
  m_goButton.ShowWindow(SW_SHOWNORMAL);
  CSkinableDialog::OnLButtonDown(nFlags, point);
}

void CSearchArea::OnMouseMove(UINT nFlags, CPoint point) { ShowWindow(SW_SHOWNORMAL); }

void CSearchArea::ShowSearchArea(BOOL bShow) { ShowWindow(bShow ? SW_SHOW : SW_HIDE); }

void CSearchArea::ShowTopmost() {
  // The zeros are ignored because of the two NO flags. Without SWP_NOACTIVATE the box also becomes
  // active, so OnActivate can hide it when the user leaves.
  SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CSearchArea::ToggleTopmost() {
  // The window's own visibility is the state, so the toggle stays right after a search or
  // OnActivate has hidden the box.
  if (IsWindowVisible())
    ShowWindow(SW_HIDE);
  else
    ShowTopmost();
}

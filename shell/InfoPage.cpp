/*
 * Shows a station's state with one of three faces: loading, unavailable or plain text. SetStatus
 * chooses the face from the title, fills the member strings, shows or hides the controls to suit,
 * and then copies the strings into the labels before it asks for a repaint. OnShowWindow stops the
 * loading picture when the page is hidden and uses the strings that SetStatus left to decide
 * whether to start it again.
 */
#include "shell/InfoPage.h"

#include "foundation/Constants.h"
#include "playback/PlayerScreenViewer.h"
#include "res/resource.h"
#include "skin/SkinBitmap.h"
#include "ui/DataExchange.h"

namespace {

constexpr UINT kSkinNormal = 683;
constexpr UINT kSkinUnavailable = 712;
constexpr UINT kLoadingPicture = 693;
// A station name longer than this is written in the smaller size.
constexpr int kLongNameLength = 26;

}  // namespace

IMPLEMENT_DYNAMIC(CInfoPage, CSkinableDialog)

BEGIN_MESSAGE_MAP(CInfoPage, CSkinableDialog)
  ON_WM_SHOWWINDOW()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CInfoPage::CInfoPage(CWnd* pParent) : CSkinableDialog(IDD_INFO_PAGE, pParent) {}

CInfoPage::~CInfoPage() { m_font.DeleteObject(); }

// The three labels are bound twice: as strings, which UpdateData(FALSE) writes out, and as
// controls, through which their font, place and visibility are set.
void CInfoPage::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_INFO_TITLE, m_strTitle);
  DDX_Control(pDX, IDC_INFO_TITLE, m_titleLabel);
  DDX_Text(pDX, IDC_INFO_MESSAGE, m_strMessage);
  DDX_Control(pDX, IDC_INFO_MESSAGE, m_messageLabel);
  DDX_Text(pDX, IDC_INFO_UNAVAILABLE, m_strUnavailable);
  DDX_Control(pDX, IDC_INFO_UNAVAILABLE, m_unavailableLabel);
  DDX_Control(pDX, IDC_INFO_LOADING, m_loadingPicture);
}

BOOL CInfoPage::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  ApplySkin(kSkinNormal);
  m_titleLabel.SetFaceName(INFO_FONT_TAHOMA, DEFAULT_CHARSET)
      .SetPointSize(9)
      .SetTextColor(RGB(0, 0, 0))
      .SetTransparentBackground(TRUE);
  m_titleLabel.MoveWindow(306, 355, 389, 31);
  m_titleLabel.ShowWindow(SW_SHOW);
  m_messageLabel.SetFaceName(INFO_FONT_TAHOMA, DEFAULT_CHARSET)
      .SetPointSize(12)
      .SetTextColor(RGB(255, 255, 255))
      .SetTransparentBackground(TRUE);
  m_messageLabel.MoveWindow(200, 50, 590, 300);
  m_messageLabel.ShowWindow(SW_SHOW);
  m_unavailableLabel.SetFaceName(INFO_FONT_SYSTEM, DEFAULT_CHARSET)
      .SetPointSize(12)
      .SetTextColor(RGB(255, 255, 255))
      .SetTransparentBackground(TRUE);
  m_unavailableLabel.MoveWindow(377, 300, 235, 38);
  m_unavailableLabel.ShowWindow(SW_HIDE);
  m_strTitle.Empty();
  m_strMessage.Empty();
  m_strUnavailable.Empty();
  m_loadingPicture.LoadFromResource(MAKEINTRESOURCE(kLoadingPicture), INFO_GIF_RESOURCE_TYPE);
  // The picture and the message share a centre line: 391 + 208 / 2 and 200 + 590 / 2 both give
  // 495.
  m_loadingPicture.MoveWindow(391, 92, 208, 13);
  m_loadingPicture.ShowWindow(SW_HIDE);
  return TRUE;
}

// Repeated statuses with the same face do not set the skin again. The skin must therefore be
// changed through here, or m_nSkinId no longer tells which one is in place.
void CInfoPage::ApplySkin(UINT nSkinId) {
  if (m_nSkinId == nSkinId) return;
  m_nSkinId = nSkinId;
  SetSkin(nSkinId, SKIN_TRANSPARENT_COLOR, SKIN_COLOR_TOLERANCE);
}

void CInfoPage::StopLoadingPicture() {
  if (m_loadingPicture.IsAnimating()) m_loadingPicture.Stop();
  m_loadingPicture.ShowWindow(SW_HIDE);
}

void CInfoPage::SetStatus(CString strTitle, CString strText) {
  // If this makes the page visible, OnShowWindow may still see the previous strings; the branches
  // below then set the picture for the new ones. Under any other kind of parent the texts are
  // still updated.
  if (auto* pScreen = dynamic_cast<CPlayerScreenViewer*>(GetParent())) pScreen->ShowInfoPage();
  m_strTitle = strTitle;
  m_strMessage = strText;
  m_strUnavailable.Empty();
  // The loading text may stand anywhere in the title, in matching letter case, while the
  // unavailable title must match as a whole in either case. Loading is tested first, so it wins.
  if (strTitle.Find(INFO_TITLE_LOADING) >= 0) {
    ApplySkin(kSkinNormal);
    m_loadingPicture.ShowWindow(SW_SHOW);
    if (!m_loadingPicture.IsAnimating()) m_loadingPicture.Draw();
    if (m_strMessage.IsEmpty()) m_strMessage = INFO_TITLE_STAND_BY;
    m_messageLabel.ShowWindow(SW_SHOW);
    m_unavailableLabel.ShowWindow(SW_HIDE);
  } else if (strTitle.CompareNoCase(INFO_TITLE_UNAVAILABLE) == 0) {
    ApplySkin(kSkinUnavailable);
    StopLoadingPicture();
    m_titleLabel.ShowWindow(SW_HIDE);
    m_messageLabel.ShowWindow(SW_HIDE);
    // The text moves to a label of its own here; m_strMessage holds it too, but the message label
    // is hidden.
    m_strUnavailable = strText;
    // A name of 26 characters is written at 14 points, one of 27 at 12.
    m_unavailableLabel.SetPointSize(strText.GetLength() > kLongNameLength ? 12 : 14);
    m_unavailableLabel.ShowWindow(SW_SHOW);
  } else {
    ApplySkin(kSkinNormal);
    m_titleLabel.ShowWindow(strTitle.IsEmpty() ? SW_HIDE : SW_SHOW);
    m_messageLabel.ShowWindow(strText.IsEmpty() ? SW_HIDE : SW_SHOW);
    StopLoadingPicture();
    m_unavailableLabel.ShowWindow(SW_HIDE);
  }
  // This has to follow the branches, because they can still replace m_strMessage and
  // m_strUnavailable.
  UpdateData(FALSE);
  // Painted with the event loop's next pass, before anything else is seen: a play request that
  // shows the loading face goes on to the player first, which opens its stream meanwhile.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CInfoPage::OnShowWindow(BOOL bShow, UINT nStatus) {
  CSkinableDialog::OnShowWindow(bShow, nStatus);
  if (bShow) {
    // The strings outlast the hiding, so a page hidden while loading takes up its animation again
    // when it is shown.
    if (m_strTitle.Find(INFO_TITLE_LOADING) >= 0 || m_strMessage.Find(INFO_TITLE_LOADING) >= 0) {
      if (!m_loadingPicture.IsAnimating()) m_loadingPicture.Draw();
      m_loadingPicture.ShowWindow(SW_SHOW);
    }
  } else {
    StopLoadingPicture();
  }
}

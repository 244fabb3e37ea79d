/*
 * Builds dialog windows from templates, runs them modally or modelessly, and moves values between
 * their controls and variables. Creation funnels into CreateFromTemplate, which makes the hidden
 * window, its font and its controls, then sends WM_INITDIALOG, whose default handler fills the
 * controls through UpdateData(FALSE). DoModal wraps this with disabling the owner and a nested
 * loop that runs until EndDialog sets a flag or the window is gone. Enter, Escape and WM_CLOSE
 * become WM_COMMAND messages, so OnOK and OnCancel decide the outcome. A failed exchange throws
 * out of the DDX or DDV call, which keeps OnOK from closing the dialog.
 */
#include "ui/Dialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "gdi/Gdi.h"
#include "core/Exceptions.h"
#include "system/LayerStrings.h"
#include "system/Resources.h"
#include "ui/Cursor.h"
#include "ui/DataExchange.h"
#include "ui/MessageBox.h"
#include "ui/ModalHook.h"
#include "ui/Static.h"
#include "ui/WinApp.h"
#include "ui/WindowImpl.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOK)
  ON_COMMAND(IDCANCEL, OnCancel)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

int AfxDialogUnitsToPixelsX(int dlu) { return MulDiv(dlu, AFX_DIALOG_BASE_UNIT_X, 4); }
// A vertical dialog unit is an eighth of the base height, a horizontal one a quarter of the base
// width: 8 units down or 4 across give exactly one base unit. MulDiv rounds to the nearest pixel
// instead of cutting off.
int AfxDialogUnitsToPixelsY(int dlu) { return MulDiv(dlu, AFX_DIALOG_BASE_UNIT_Y, 8); }

// Looks in the current resource module first and falls back to the program's own, so a template in
// the first hides one of the same name in the second. Gives nullptr when neither has it or the
// entry holds no structured data.
const AFX_DIALOG_TEMPLATE* AfxFindDialogTemplate(LPCSTR lpszTemplateName) {
  HRSRC res = FindResourceA(AfxGetResourceHandle(), lpszTemplateName, RT_DIALOG);
  if (!res) res = FindResourceA(AfxGetProgramResourceModule(), lpszTemplateName, RT_DIALOG);
  const AFX_RESOURCE_ENTRY* e = res ? AfxGetResourceEntry(res) : nullptr;
  return e ? static_cast<const AFX_DIALOG_TEMPLATE*>(e->pStructured) : nullptr;
}

namespace {

// Modal dialogs running now, outermost first, with the window they keep disabled.
struct RunningModal {
  // Identifies the entry when DoModal takes it out again.
  HWND hDialog;
  // Always a top-level window; nested dialogs may share one, so several entries can name the same
  // owner.
  HWND hOwner;
};
// A function-local static, so the list is built on first use. Its order matters: DoModal appends
// at the end, which makes the last entry the innermost dialog.
std::vector<RunningModal>& RunningModals() {
  static std::vector<RunningModal> running;
  return running;
}

// An owned window stays above its owner: when the owner of running modal dialogs is brought to the
// front (a second start activating the program while a question is open), its dialogs are raised
// over it again, the innermost last, and the innermost takes the focus, as a disabled owner hands
// its activation to its enabled modal window.
class COwnerActivationFilter : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::ZOrderChange) {
      QWidget* owner = qobject_cast<QWidget*>(watched);
      // Raising waits for the next turn of the event loop, so that the owner's own activation or
      // restacking is finished first and does not end up above the dialogs. The owner may be
      // deleted in between, hence the QPointer.
      QTimer::singleShot(0, this, [owner = QPointer<QWidget>(owner)] {
        if (owner) RaiseModalsOver(owner);
      });
    }
    // The event is watched, never consumed; the owner still handles it.
    return false;
  }
  static void RaiseModalsOver(QWidget* owner) {
    QWidget* top = nullptr;
    // Going from outermost to innermost puts the innermost dialog on top and leaves it in top.
    // Dialogs of other owners, hidden ones and those without a widget are passed over.
    for (const RunningModal& m : RunningModals()) {
      QWidget* ownerWidget = qvui::WidgetOf(m.hOwner);
      QWidget* dialog = qvui::WidgetOf(m.hDialog);
      if (!dialog || !ownerWidget || ownerWidget->window() != owner || !dialog->isVisible()) continue;
      dialog->raise();
      top = dialog;
    }
    // The check avoids a needless activation when the innermost dialog already has it.
    if (top && !top->isActiveWindow()) top->activateWindow();
  }
};

// One filter serves all owners. Qt keeps a single registration per filter object and moves it when
// it is installed again, so nested dialogs on one owner do not stack up handlers.
COwnerActivationFilter& OwnerFilter() {
  static COwnerActivationFilter* filter = new COwnerActivationFilter();
  return *filter;
}

}  // namespace

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(nIDTemplate)), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd)
    : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {
  // The numeric id is kept beside the name because DoModal passes it to the answer hook; a
  // template given by string leaves it alone.
  if (IS_INTRESOURCE(lpszTemplateName)) m_nIDTemplate = (UINT)(ULONG_PTR)lpszTemplateName;
}

CDialog::~CDialog() {
  // The window goes before the font, since the dialog and its controls were handed that font's
  // handle with WM_SETFONT.
  if (m_hWnd) DestroyWindow();
  delete m_pDialogFont;
}

// A template given directly to InitModalIndirect wins over a name or id.
const AFX_DIALOG_TEMPLATE* CDialog::FindTemplate() const {
  if (m_lpDialogTemplate) return m_lpDialogTemplate;
  return m_lpszTemplateName ? AfxFindDialogTemplate(m_lpszTemplateName) : nullptr;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) { return Create(MAKEINTRESOURCE(nIDTemplate), pParentWnd); }

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  if (IS_INTRESOURCE(lpszTemplateName)) m_nIDTemplate = (UINT)(ULONG_PTR)lpszTemplateName;
  // A null parent keeps the one given to the constructor.
  if (pParentWnd) m_pParentWnd = pParentWnd;
  const AFX_DIALOG_TEMPLATE* t = FindTemplate();
  return t ? CreateFromTemplate(t, m_pParentWnd) : FALSE;
}

BOOL CDialog::CreateIndirect(const AFX_DIALOG_TEMPLATE* pTemplate, CWnd* pParentWnd) {
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return pTemplate ? CreateFromTemplate(pTemplate, m_pParentWnd) : FALSE;
}

// Stores the pointer without creating anything; DoModal reads it later, so the template must stay
// alive until then.
BOOL CDialog::InitModalIndirect(const AFX_DIALOG_TEMPLATE* pTemplate, CWnd* pParentWnd) {
  m_lpDialogTemplate = pTemplate;
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return TRUE;
}

// Shared by modal and modeless creation. Returns FALSE when the window cannot be made or is
// destroyed during WM_INITDIALOG; a control that fails to be created is just left out.
BOOL CDialog::CreateFromTemplate(const AFX_DIALOG_TEMPLATE* t, CWnd* pOwner) {
  DWORD style = t->dwStyle;
  bool child = (style & WS_CHILD) != 0;
  HWND hParent = nullptr;
  if (child) {
    // A child dialog sits inside its owner and cannot exist without one; a pop-up can, and is
    // otherwise owned by the top-level window above the given one.
    if (!pOwner) return FALSE;
    hParent = pOwner->m_hWnd;
  } else if (pOwner) {
    CWnd* top = pOwner->GetTopLevelParent();
    hParent = top ? top->m_hWnd : pOwner->m_hWnd;
  }
  int x = AfxDialogUnitsToPixelsX(t->x), y = AfxDialogUnitsToPixelsY(t->y);
  int cx = AfxDialogUnitsToPixelsX(t->cx), cy = AfxDialogUnitsToPixelsY(t->cy);
  if (!child) {
    // A pop-up's position is taken from its owner's client area and kept on the screen. An
    // owner the user cannot see lends its place to the window it shows; without one the pop-up
    // is centred.
    QWidget* place = hParent ? qvui::PlacementWindow(hParent) : nullptr;
    if (place && !(style & DS_CENTER)) {
      const QPoint o = place->mapToGlobal(QPoint(0, 0));
      x += o.x();
      y += o.y();
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if ((style & DS_CENTER) || (hParent && !place)) {
      // On a 1024 by 768 area at the origin, a 300 by 200 dialog lands at 362, 284.
      x = area.left() + (area.width() - cx) / 2;
      y = area.top() + (area.height() - cy) / 2;
    }
    // QRect::right() is the last pixel inside, hence the + 1: with an area of 0 to 1023 and a
    // width of 300, x is at most 724. The outer max wins when the dialog is larger than the area,
    // so its top left corner stays reachable.
    x = std::max<int>(area.left(), std::min<int>(x, area.right() + 1 - cx));
    y = std::max<int>(area.top(), std::min<int>(y, area.bottom() + 1 - cy));
  }
  if (t->pszFontFace && !m_pDialogFont) {
    m_pDialogFont = new CFont;
    LOGFONT lf{};
    // A negative height asks for the character height rather than the cell height. Points become
    // pixels at 96 per inch: the fallback of 8 points gives 8 * 96 / 72 = 10.67, rounded to -11.
    lf.lfHeight = -MulDiv(t->wPointSize ? t->wPointSize : 8, 96, 72);
    lf.lfWeight = t->wWeight ? t->wWeight : FW_NORMAL;
    lf.lfItalic = t->bItalic;
    lf.lfCharSet = t->bCharSet;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", t->pszFontFace);
    // Without a usable font the member returns to null, and the WM_SETFONT messages below are
    // skipped.
    if (!m_pDialogFont->Attach(::CreateFontIndirectA(&lf))) {
      delete m_pDialogFont;
      m_pDialogFont = nullptr;
    }
  }
  LPCSTR cls = t->pszClass ? t->pszClass : "#32770";
  // WS_VISIBLE is held back so that the user does not see the dialog before its controls exist and
  // WM_INITDIALOG has set them up.
  if (!CreateEx(t->dwExStyle, "#32770", t->pszCaption ? t->pszCaption : "", style & ~WS_VISIBLE, x, y, cx, cy,
                hParent, nullptr))
    return FALSE;
  // The window is created under the standard dialog class; the template's own class name is
  // recorded afterwards for it.
  if (QvWindow* w = GetQvWindow()) w->className = cls;
  if (m_pDialogFont) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pDialogFont->m_hObject), FALSE);
  for (UINT i = 0; i < t->nItems; ++i) {
    const AFX_DIALOG_ITEM& it = t->pItems[i];
    CWnd* ctl = qvui::NewStandIn(qvui::KindOfClass(it.pszClass));
    CString text = it.pszText ? it.pszText : "";
    if (!ctl->CreateEx(it.dwExStyle, it.pszClass, text, it.dwStyle | WS_CHILD, AfxDialogUnitsToPixelsX(it.x),
                       AfxDialogUnitsToPixelsY(it.y), AfxDialogUnitsToPixelsX(it.cx), AfxDialogUnitsToPixelsY(it.cy),
                       m_hWnd, reinterpret_cast<HMENU>((UINT_PTR)it.nID))) {
      delete ctl;
      continue;
    }
    if (QvWindow* cw = ctl->GetQvWindow()) cw->standIn = ctl;
    if (m_pDialogFont) ctl->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_pDialogFont->m_hObject), FALSE);
    LoadStaticPicture(ctl, it);
  }
  // The first tab stop is offered as wParam, so the controls must exist before this message is
  // sent.
  CWnd* first = GetNextDlgTabItem(nullptr);
  LRESULT focus = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first ? first->m_hWnd : nullptr), 0);
  // The handler may have destroyed the window, so nothing may touch it before this check.
  if (!m_hWnd) return FALSE;
  // A nonzero answer from OnInitDialog asks for the default focus; zero means the handler placed
  // it itself. The tab stop is looked up again because the handler may have enabled, disabled or
  // hidden controls.
  if (focus) {
    CWnd* f = GetNextDlgTabItem(nullptr);
    if (f) f->SetFocus();
  }
  // A modal dialog is shown by DoModal instead, which can skip that if the handler already ended
  // it.
  if ((style & WS_VISIBLE) && !m_bInModal) ShowWindow(SW_SHOWNORMAL);
  return TRUE;
}

// An icon static of a template names its icon by number; the dialog loads it from the resource
// module, as the system's dialog manager does.
void CDialog::LoadStaticPicture(CWnd* pCtl, const AFX_DIALOG_ITEM& item) {
  if (!item.nTextResID || qvui::KindOfClass(item.pszClass) != QvKind::Static) return;
  if ((item.dwStyle & SS_TYPEMASK) != SS_ICON) return;
  if (HICON icon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCE(item.nTextResID)))
    pCtl->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

// The first exchange, members to controls. An override that skips it leaves the controls with
// their template texts.
BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

// Returns the value given to EndDialog, or -1 when there is no template, the object already has a
// window, creation fails or the loop reports failure.
INT_PTR CDialog::DoModal() {
  const AFX_DIALOG_TEMPLATE* t = FindTemplate();
  if (!t || m_hWnd) return -1;
  CWnd* pOwner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  if (pOwner && !pOwner->m_hWnd) pOwner = nullptr;
  HWND hOwner = pOwner ? pOwner->GetTopLevelParent()->m_hWnd : nullptr;
  bool reenable = false;
  // An owner that is already disabled belongs to an outer modal dialog or was disabled by the
  // program, so it must not be enabled when this one ends.
  if (hOwner && ::IsWindowEnabled(hOwner)) {
    ::EnableWindow(hOwner, FALSE);
    reenable = true;
  }
  m_nModalResult = -1;
  m_bInModal = TRUE;
  // Cleared before creation, because OnInitDialog may already call EndDialog; the test after
  // creation then skips the loop and keeps the result.
  m_bModalEnded = FALSE;
  BOOL created = CreateFromTemplate(t, pOwner);
  if (created && m_hWnd && !m_bModalEnded) {
    ShowWindow(SW_SHOWNORMAL);
    AFX_MODAL_REQUEST req{};
    req.kind = AfxModalDialog;
    req.pWnd = this;
    req.nTemplateID = m_nIDTemplate;
    req.strClassName = GetRuntimeClass()->m_lpszClassName;
    GetWindowText(req.strText);
    INT_PTR answer = 0;
    // An answer from the hook ends the dialog at once; the loop condition below is then false from
    // the start.
    if (AfxAskModalAnswerHook(req, &answer)) EndDialog((int)answer);
    // The nested loop can run code that deletes the owner's widget, so the pointer must notice
    // that.
    QPointer<QWidget> ownerWidget = hOwner ? qvui::WidgetOf(hOwner) : nullptr;
    if (ownerWidget) {
      RunningModals().push_back({m_hWnd, hOwner});
      ownerWidget->window()->installEventFilter(&OwnerFilter());
    }
    // The loop stops on the flag or when the window handle is gone, so destroying the dialog
    // directly also ends it.
    if (!qvui::RunModalLoop([this] { return m_hWnd && !m_bModalEnded; })) m_nModalResult = -1;
    if (ownerWidget) {
      auto& running = RunningModals();
      running.erase(std::remove_if(running.begin(), running.end(), [this](const RunningModal& m) { return m.hDialog == m_hWnd; }),
                    running.end());
      const bool stillOwning = std::any_of(running.begin(), running.end(), [hOwner](const RunningModal& m) { return m.hOwner == hOwner; });
      // Another dialog may still run over the same owner and needs the filter, so the last one
      // removes it.
      if (!stillOwning) ownerWidget->window()->removeEventFilter(&OwnerFilter());
    }
  }
  m_bInModal = FALSE;
  // The owner is enabled before the dialog is hidden and destroyed: a disabled window cannot take
  // the activation, which could otherwise pass to another program's window.
  if (reenable) ::EnableWindow(hOwner, TRUE);
  if (m_hWnd) {
    ShowWindow(SW_HIDE);
    DestroyWindow();
  }
  if (hOwner && ::IsWindowVisible(hOwner)) ::SetForegroundWindow(hOwner);
  return m_nModalResult;
}

// Does not destroy the window. For a modal dialog DoModal does so once its loop returns; a
// modeless one is merely hidden and remains for its creator to destroy.
void CDialog::EndDialog(int nResult) {
  m_nModalResult = nResult;
  if (m_bInModal) {
    m_bModalEnded = TRUE;
    // The loop may be idle waiting for events; without a wake-up it would not test the flag until
    // the next one came.
    qvui::WakeModalLoops();
  }
  if (m_hWnd) ShowWindow(SW_HIDE);
}

void CDialog::OnOK() {
  // A failed validation leaves the dialog open, with the focus on the control that Fail chose.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

namespace {

// Check boxes and radio buttons are buttons too, but Enter on them must run the default command,
// so the type bits decide.
bool IsPushButton(QvWindow* w) {
  if (!w || w->kind != QvKind::Button) return false;
  DWORD type = w->style & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
}

}  // namespace

// Returning TRUE means the key is used up and must not be dispatched. Keys for windows outside
// this dialog are left alone.
BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN || (pMsg->wParam != VK_RETURN && pMsg->wParam != VK_ESCAPE)) return FALSE;
  if (pMsg->hwnd != m_hWnd && !IsChild(FromHandle(pMsg->hwnd))) return FALSE;
  QvWindow* target = qvui::Lookup(pMsg->hwnd);
  if (pMsg->wParam == VK_ESCAPE) {
    HWND hCancel = ::GetDlgItem(m_hWnd, IDCANCEL);
    // A disabled Cancel button blocks Escape; a dialog with no such button still gets the command.
    if (hCancel && !::IsWindowEnabled(hCancel)) {
      ::MessageBeep(0);
      return TRUE;
    }
    SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(hCancel));
    return TRUE;
  }
  // Enter: a multi-line edit that wants it keeps it; a focused push button is pressed; else the
  // default button's command (IDOK unless the dialog set another).
  if (target && target->kind == QvKind::Edit && (target->style & ES_MULTILINE) && (target->style & ES_WANTRETURN))
    return FALSE;
  UINT id;
  HWND hButton;
  if (target && target != GetQvWindow() && IsPushButton(target)) {
    id = target->id;
    hButton = target->hwnd;
  } else {
    // DM_GETDEFID answers with the id in the low word and DC_HASDEFID in the high word.
    id = LOWORD(GetDefID());
    hButton = ::GetDlgItem(m_hWnd, (int)id);
  }
  if (hButton && !::IsWindowEnabled(hButton)) {
    ::MessageBeep(0);
    return TRUE;
  }
  SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(hButton));
  return TRUE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  QvWindow* w = GetQvWindow();
  switch (message) {
    case WM_CLOSE:
      if (w && w->bridgedMessage == message) w->qtDefault = true;
      // Closing becomes a Cancel command and does not reach the base class, so OnCancel decides
      // whether the dialog really goes away.
      SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
      return 0;
    case DM_GETDEFID: return w ? MAKELONG(w->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (w) w->defId = (UINT)wParam;
      return TRUE;
    case WM_ERASEBKGND: {
      if (w && w->bridgedMessage == message) w->qtDefault = true;
      HDC hdc = reinterpret_cast<HDC>(wParam);
      // The brush is asked for through WM_CTLCOLORDLG, so a dialog can change its background by
      // answering that message.
      HBRUSH br = reinterpret_cast<HBRUSH>(SendMessage(WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(m_hWnd)));
      if (br && hdc) {
        CRect rc;
        GetClientRect(&rc);
        ::FillRect(hdc, &rc, br);
      }
      return TRUE;
    }
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}

void CDialog::MapDialogRect(LPRECT r) const {
  r->left = AfxDialogUnitsToPixelsX(r->left);
  r->right = AfxDialogUnitsToPixelsX(r->right);
  r->top = AfxDialogUnitsToPixelsY(r->top);
  r->bottom = AfxDialogUnitsToPixelsY(r->bottom);
}

void CDialog::NextDlgCtrl() const {
  if (CWnd* n = GetNextDlgTabItem(GetFocus())) n->SetFocus();
}

void CDialog::PrevDlgCtrl() const {
  if (CWnd* n = GetNextDlgTabItem(GetFocus(), TRUE)) n->SetFocus();
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
  if (pWndCtrl) pWndCtrl->SetFocus();
}

void CDialog::SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID, 0); }

DWORD CDialog::GetDefID() const { return (DWORD)SendMessage(DM_GETDEFID, 0, 0); }

// ---- data exchange ----------------------------------------------------------------------------

HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  // Remembered for Fail, so a DDV check must come right after the DDX call of its control;
  // otherwise the focus goes to the wrong one.
  m_hWndLastControl = h;
  return h;
}

void CDataExchange::Fail() {
  if (m_hWndLastControl) ::SetFocus(m_hWndLastControl);
  // The exception leaves the whole exchange, so controls later in the sequence are not read, while
  // members already stored keep their new values.
  AfxThrowUserException();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // Exchanges run repeatedly, but a control is bound once; later passes return here.
  if (rControl.m_hWnd) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!h || !rControl.SubclassWindow(h)) AfxThrowNotSupportedException();
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  CWnd* c = CWnd::FromHandle(h);
  if (!c) return;
  if (pDX->m_bSaveAndValidate)
    c->GetWindowText(value);
  else
    c->SetWindowText(value);
}

namespace {
// Shared by the integer overloads; isSigned selects the parser and the output format.
template <class T>
void TextNumber(CDataExchange* pDX, int nIDC, T& value, bool isSigned) {
  HWND h = pDX->PrepareCtrl(nIDC);
  CWnd* c = CWnd::FromHandle(h);
  if (!c) return;
  if (pDX->m_bSaveAndValidate) {
    CString s;
    c->GetWindowText(s);
    s.Trim();
    char* end = nullptr;
    long long v = isSigned ? std::strtoll(s, &end, 10) : (long long)std::strtoull(s, &end, 10);
    // The whole text must be a number: " 12 " is trimmed and accepted, while "12a" stops at the a
    // and is refused. Empty text needs its own test, since parsing it also ends at the terminator.
    if (s.IsEmpty() || !end || *end) {
      AfxMessageBox(AfxLoadLayerText(AFX_IDS_PARSE_INT, "Please enter an integer."), MB_ICONEXCLAMATION);
      pDX->Fail();
    }
    value = (T)v;
  } else {
    CString s;
    if (isSigned)
      s.Format("%lld", (long long)value);
    else
      s.Format("%llu", (unsigned long long)value);
    c->SetWindowText(s);
  }
}
}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) { TextNumber(pDX, nIDC, value, true); }
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) { TextNumber(pDX, nIDC, value, false); }
void DDX_Text(CDataExchange* pDX, int nIDC, long& value) { TextNumber(pDX, nIDC, value, true); }

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = (int)::SendMessage(h, BM_GETCHECK, 0, 0);
  else
    ::SendMessage(h, BM_SETCHECK, (WPARAM)value, 0);
}

// The id names the first button of a group and the value is a zero-based position: with the third
// of three checked it is 2. It is -1 when none is checked, and writing -1 clears the group.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND first = pDX->PrepareCtrl(nIDC);
  CWnd* c = CWnd::FromHandle(first);
  if (pDX->m_bSaveAndValidate) value = -1;
  for (int i = 0; c; ++i, c = c->GetWindow(GW_HWNDNEXT)) {
    // WS_GROUP marks the start of a group, so the first button may carry it; on a later sibling it
    // means the next group begins.
    if (i > 0 && (c->GetStyle() & WS_GROUP)) break;
    if (pDX->m_bSaveAndValidate) {
      if (c->SendMessage(BM_GETCHECK)) value = i;
    } else {
      c->SendMessage(BM_SETCHECK, i == value ? BST_CHECKED : BST_UNCHECKED);
    }
  }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    index = (int)::SendMessage(h, 0x0147 /* CB_GETCURSEL */, 0, 0);
  else
    ::SendMessage(h, 0x014E /* CB_SETCURSEL */, (WPARAM)index, 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) { DDX_Text(pDX, nIDC, value); }

// Acts when saving only, so a member that is already too long can still be shown.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
    AfxMessageBox(AfxLoadLayerText(AFX_IDS_PARSE_STRING_SIZE, "Enter no more than %1 characters.",
                                   std::to_string(nChars).c_str()),
                  MB_ICONEXCLAMATION);
    pDX->Fail();
  }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  // Both bounds are allowed values: with 1 and 10, both 1 and 10 pass, while 0 and 11 are refused.
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
    AfxMessageBox(AfxLoadLayerText(AFX_IDS_PARSE_INT_RANGE, "Enter an integer between %1 and %2.",
                                   std::to_string(minVal).c_str(), std::to_string(maxVal).c_str()),
                  MB_ICONEXCLAMATION);
    pDX->Fail();
  }
}

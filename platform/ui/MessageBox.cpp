#include "ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

#include "system/Shell.h"
#include "ui/ModalHook.h"
#include "ui/PlainText.h"
#include "ui/WinApp.h"
#include "ui/WindowImpl.h"

namespace {

AFX_MODAL_ANSWER_HOOK g_hook = nullptr;

struct ButtonDef {
  int id;
  const char* text;
  QMessageBox::ButtonRole role;
};

std::vector<ButtonDef> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK", QMessageBox::AcceptRole}, {IDCANCEL, "Cancel", QMessageBox::RejectRole}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort", QMessageBox::RejectRole},
              {IDRETRY, "&Retry", QMessageBox::AcceptRole},
              {IDIGNORE, "&Ignore", QMessageBox::AcceptRole}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Yes", QMessageBox::YesRole}, {IDNO, "&No", QMessageBox::NoRole}, {IDCANCEL, "Cancel", QMessageBox::RejectRole}};
    case MB_YESNO: return {{IDYES, "&Yes", QMessageBox::YesRole}, {IDNO, "&No", QMessageBox::NoRole}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry", QMessageBox::AcceptRole}, {IDCANCEL, "Cancel", QMessageBox::RejectRole}};
  }
  return {{IDOK, "OK", QMessageBox::AcceptRole}};
}

// A target the desktop's opener failed on is said in the application's box, on the user-interface
// thread, whenever the failure comes to light.
void ShowShellFailure(LPCSTR lpszTarget, LPCSTR lpszWhy) {
  const CString text = AfxShellFailureText(lpszTarget, lpszWhy);
  QCoreApplication* app = QCoreApplication::instance();
  if (!qobject_cast<QApplication*>(app)) {
    std::fprintf(stderr, "%s\n", text.GetString());
    return;
  }
  QMetaObject::invokeMethod(app, [text] { AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION); }, Qt::QueuedConnection);
}

const bool kShellFailuresShown = (AfxSetShellFailureReporter(ShowShellFailure), true);

}  // namespace

void AfxSetModalAnswerHook(AFX_MODAL_ANSWER_HOOK hook) { g_hook = hook; }

BOOL AfxAskModalAnswerHook(const AFX_MODAL_REQUEST& request, INT_PTR* pResult) {
  return g_hook ? g_hook(request, pResult) : FALSE;
}

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  if (!qvui::IsUiThread()) {
    int r = 0;
    qvui::RunOnUiThread([&] { r = MessageBoxA(hWnd, lpText, lpCaption, uType); });
    return r;
  }
  AFX_MODAL_REQUEST req{};
  req.kind = AfxModalMessageBox;
  req.pWnd = CWnd::FromHandle(hWnd);
  req.strText = lpText;
  req.strCaption = lpCaption ? lpCaption : "Error";
  req.nType = uType;
  INT_PTR answer = 0;
  if (AfxAskModalAnswerHook(req, &answer)) return (int)answer;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;

  // The box is centred over its owner, or over what stands for an owner the user cannot see.
  QWidget* owner = hWnd ? qvui::PlacementWindow(hWnd) : QApplication::activeWindow();
  QMessageBox box(owner);
  qvui::SetWindowTitle(&box, QString::fromUtf8(req.strCaption.GetString()));
  qvui::SetMessageText(&box, QString::fromUtf8(lpText ? lpText : ""));
  switch (uType & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
  }
  if (uType & (MB_TOPMOST | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  std::vector<ButtonDef> defs = ButtonsOf(uType);
  std::vector<QPushButton*> buttons;
  for (auto& d : defs) buttons.push_back(box.addButton(QString::fromUtf8(d.text), d.role));
  size_t def = (uType & MB_DEFBUTTON3) ? 2 : (uType & MB_DEFBUTTON2) ? 1 : 0;
  if (def < buttons.size()) box.setDefaultButton(buttons[def]);
  // Escape answers Cancel where there is one, and OK in a box with only OK.
  for (size_t i = 0; i < defs.size(); ++i)
    if (defs[i].id == IDCANCEL || defs.size() == 1) box.setEscapeButton(buttons[i]);
  box.exec();
  for (size_t i = 0; i < buttons.size(); ++i)
    if (box.clickedButton() == buttons[i]) return defs[i].id;
  return (uType & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
}

// AfxMessageBox goes through the core hook, so that a replaced hook sees every box; the window
// system's hook is the real box.
int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT) { return AfxGetMessageBoxHandler()(lpszText, nType); }

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT) {
  CString s;
  s.LoadString(nIDPrompt);
  return AfxMessageBox(s, nType, 0);
}

namespace {

// A box whose caller gives no icon gets the class library's one for its buttons.
UINT WithDefaultIcon(UINT nType) {
  if (nType & MB_ICONMASK) return nType;
  switch (nType & MB_TYPEMASK) {
    case MB_OK:
    case MB_OKCANCEL: return nType | MB_ICONEXCLAMATION;
    case MB_YESNO:
    case MB_YESNOCANCEL: return nType | MB_ICONQUESTION;
  }
  return nType;
}

}  // namespace

int AfxWindowMessageBox(LPCSTR lpszText, UINT nType) {
  CWnd* main = AfxGetMainWnd();
  HWND owner = main && main->IsWindowVisible() ? main->m_hWnd : nullptr;
  return MessageBoxA(owner, lpszText, AfxGetAppName(), WithDefaultIcon(nType));
}

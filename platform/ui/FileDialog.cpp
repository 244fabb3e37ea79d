/*
 * Puts the desktop's file chooser behind the CFileDialog interface. The constructor copies its
 * texts into the object and points m_ofn at the copies; DoModal reads m_ofn, so changes the caller
 * makes there before the call take effect. A modal answer hook is asked first, and a QFileDialog
 * is shown when the hook does not answer. Either way the chosen path lands in m_strPathName, from
 * which the path, name and extension are derived, and which is empty after a cancel.
 */
#include "ui/FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>

#include "system/Paths.h"
#include "ui/ModalHook.h"
#include "ui/PlainText.h"
#include "ui/WinApp.h"
#include "ui/WindowImpl.h"

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace {

QString Q(const CString& s) { return QString::fromUtf8(s.GetString()); }

// "text|pattern|text|pattern||" as Qt's name filters, "text (pattern pattern)".
QStringList NameFilters(const CString& filter) {
  // "Text|*.txt;*.log||" splits into "Text", "*.txt;*.log" and two empty parts: the first pair
  // becomes "Text (*.txt *.log)" and the empty pair ends the loop. A last text without a pattern
  // is dropped.
  QStringList parts = Q(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;
    QString patterns = parts[i + 1];
    patterns.replace(';', ' ');
    out << parts[i] + " (" + patterns.simplified() + ")";
  }
  return out;
}

}  // namespace

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags,
                         LPCSTR lpszFilter, CWnd* pParentWnd)
    : CDialog((UINT)0, pParentWnd),
      m_ofn{},
      m_bOpenFileDialog(bOpenFileDialog),
      m_strDefExt(lpszDefExt ? lpszDefExt : ""),
      m_strFileName(lpszFileName ? lpszFileName : ""),
      m_strFilter(lpszFilter ? lpszFilter : "") {
  // The pointers are set here and not in the initialiser list because m_ofn is declared before the
  // strings it points into. They hold as long as those strings are not changed.
  m_ofn.lStructSize = sizeof(OPENFILENAME);
  m_ofn.lpstrFilter = m_strFilter.IsEmpty() ? nullptr : m_strFilter.GetString();
  m_ofn.nFilterIndex = 1;
  m_ofn.lpstrFile = m_strFileName.GetString();
  m_ofn.Flags = dwFlags;
  m_ofn.lpstrDefExt = m_strDefExt.IsEmpty() ? nullptr : m_strDefExt.GetString();
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
  m_strPathName.Empty();
  CWnd* pOwner = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
  // An owner object without a window counts as no owner.
  if (pOwner && !pOwner->GetSafeHwnd()) pOwner = nullptr;
  m_ofn.hwndOwner = pOwner ? pOwner->m_hWnd : nullptr;

  AFX_MODAL_REQUEST req{};
  req.kind = AfxModalFileDialog;
  req.pWnd = pOwner;
  req.strClassName = GetRuntimeClass()->m_lpszClassName;
  req.strText = m_ofn.lpstrFile ? m_ofn.lpstrFile : "";
  req.strCaption = m_ofn.lpstrTitle ? m_ofn.lpstrTitle : "";
  req.nType = m_ofn.Flags;
  req.strFilter = m_ofn.lpstrFilter ? m_ofn.lpstrFilter : "";
  req.strInitialDir = m_ofn.lpstrInitialDir ? m_ofn.lpstrInitialDir : "";
  req.bOpenFileDialog = m_bOpenFileDialog;
  CString chosen;
  req.pstrChosenPath = &chosen;
  INT_PTR answer = 0;
  // The hook's path arrives through pstrChosenPath, and an answer other than IDOK is a cancel.
  if (AfxAskModalAnswerHook(req, &answer)) {
    if (answer != IDOK) return IDCANCEL;
    m_strPathName = chosen;
    return IDOK;
  }
  // A QFileDialog is a widget and needs a QApplication; without one the call ends as a cancel.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return IDCANCEL;

  QFileDialog dialog(pOwner ? qvui::WidgetOf(pOwner->m_hWnd) : nullptr);
  if (m_ofn.lpstrTitle && *m_ofn.lpstrTitle) qvui::SetWindowTitle(&dialog, QString::fromUtf8(m_ofn.lpstrTitle));
  if (m_ofn.lpstrInitialDir && *m_ofn.lpstrInitialDir)
    dialog.setDirectory(Q(AfxNativePath(m_ofn.lpstrInitialDir)));
  if (m_ofn.lpstrFile && *m_ofn.lpstrFile) dialog.selectFile(Q(AfxNativePath(m_ofn.lpstrFile)));
  if (m_bOpenFileDialog) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the option is set when the flag is missing.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(m_ofn.Flags & OFN_OVERWRITEPROMPT));
    if (m_ofn.lpstrDefExt && *m_ofn.lpstrDefExt) dialog.setDefaultSuffix(QString::fromUtf8(m_ofn.lpstrDefExt));
  }
  QStringList filters = NameFilters(m_ofn.lpstrFilter ? m_ofn.lpstrFilter : "");
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // The index counts from 1: 2 selects filters[1], and 0 is taken as the first. One past the end
    // leaves Qt's own selection.
    int index = m_ofn.nFilterIndex > 0 ? (int)m_ofn.nFilterIndex - 1 : 0;
    if (index < filters.size()) dialog.selectNameFilter(filters[index]);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
  m_strPathName = CString(dialog.selectedFiles().first().toUtf8().constData());
  return IDOK;
}

CString CFileDialog::GetPathName() const { return m_strPathName; }

CString CFileDialog::GetFileName() const { return AfxPathFileName(m_strPathName); }

// "a.tar.gz" gives "gz"; a name without a dot gives an empty string.
CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

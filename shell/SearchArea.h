// CSearchArea: the search box. For now the least the start-up and the frame call: a pop-up
// window from its template.
#pragma once

#include "core/Afx.h"
#include "ui/Dialog.h"

class CSearchArea : public CDialog {
 public:
  CSearchArea(CWnd* pOwner, int nValue) : m_pOwner(pOwner), m_nValue(nValue) {}
  virtual void FillSearchScopes() {}

  CWnd* m_pOwner;
  int m_nValue;

 protected:
  void OnOK() override {}
  void OnCancel() override {}
};

// CSkinableDialog: the base of the program's skinned dialogs. The window's shape and background
// come from one bitmap whose key-coloured pixels are cut away; pressing on the surface and
// moving the mouse drags the whole window.
#pragma once

#include "core/Afx.h"
#include "gdi/Gdi.h"
#include "ui/Dialog.h"

class CSkinBitmap;

class CSkinableDialog : public CDialog {
  DECLARE_DYNAMIC(CSkinableDialog)
 public:
  CSkinableDialog(UINT nIDTemplate, CWnd* pParentWnd);
  ~CSkinableDialog() override;

  BOOL SetSkin(const UINT& nBitmapID, COLORREF crKey, COLORREF crTolerance);
  BOOL SetSkinSized(int cx, int cy, const UINT& nBitmapID, COLORREF crKey);
  // Loads these skin pictures and cuts their regions on a thread of its own while the caller goes
  // on (a picture listed twice is prepared twice, for two dialogs); SetSkin and SetSkinSized take
  // a prepared one of the same picture, key colour and tolerance instead of doing the work, and
  // wait while it is still being prepared. What nobody takes stays until EndSkinsAhead.
  static void PrepareSkinsAhead(const UINT* pBitmapIDs, int nCount, COLORREF crKey, COLORREF crTolerance);
  // Stops the preparing (the picture under way is finished), waits for the thread and frees
  // what nobody took. The owner of the start-up calls it when it goes, before the process ends:
  // the thread uses the resources and the drawing objects' table, which end with the process.
  static void EndSkinsAhead();
  BOOL SetSkinFromFile(LPCTSTR lpszPath, COLORREF crKey, COLORREF crTolerance);
  void SetSkinCursor(HCURSOR hCursor);
  void DrawRegionOutline(int x, int y);
  BOOL RealizeSkinPalette();
  void SetDragging(BOOL bDragging) { m_bDragging = bDragging; }
  BOOL GetDragging() const { return m_bDragging; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);

  CSkinBitmap* m_pSkinBitmap;
  // The bitmap the skin object loaded; the skin object owns it.
  HBITMAP m_hSkinBitmap;
  BOOL m_bDragging;
  int m_nAnchorX;
  int m_nAnchorY;
  CDC m_drawDC;
  HCURSOR m_hCursor;
  // The region last given to the window; the window owns it.
  HRGN m_hWindowRgn;
  // A skin prepared ahead for this picture, key colour and tolerance, waiting while it is still
  // being prepared: TRUE and both handles, which the caller owns from now on; FALSE when none was
  // prepared (or it could not be loaded).
  static BOOL TakePreparedSkin(UINT nBitmapID, COLORREF crKey, COLORREF crTolerance, HBITMAP* phBitmap, HRGN* phRgn);

 private:
  // Steps shared by the skin setters: the skin object holds the new bitmap; the window is cut
  // to its shape and sized cx x cy, or to the shape's box when cx is negative.
  BOOL ApplySkin(HBITMAP hBitmap, COLORREF crKey, COLORREF crTolerance, int cx, int cy);
  BOOL ApplySkinRegion(HBITMAP hBitmap, HRGN hRgn, int cx, int cy);
  // The skin from resource nBitmapID: prepared ahead when it was, else loaded and cut now.
  BOOL SetResourceSkin(UINT nBitmapID, COLORREF crKey, COLORREF crTolerance, int cx, int cy);

  DECLARE_MESSAGE_MAP()
};

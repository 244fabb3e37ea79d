/*
 * Turns logical font descriptions into Qt fonts and gives them out as GDI handles. Creating a font
 * only copies the LOGFONTA into a registered FontObj; the QFont is built when first asked for and
 * then kept. The CFont creation calls all end in CreateFontIndirectA, the point-size ones after
 * converting tenths of a point to a negative pixel height.
 */
#include "gdi/Font.h"

#include <QFontMetricsF>

#include <cmath>
#include <cstring>

#include "gdi/DC.h"
#include "gdi/GdiApi.h"
#include "gdi/GdiInternal.h"
#include "gdi/GdiPrivate.h"

using namespace qvgdi;

namespace qvgdi {

// The comparison ignores case and surrounding blanks, so " arial" becomes DejaVu Sans. A name in
// neither list comes back trimmed but otherwise as given, leaving the match to Qt.
QString MapFaceName(const char* faceName) {
  static const char* const kMapped[] = {"",
                                        "Tahoma",
                                        "Verdana",
                                        "System",
                                        "MS Sans Serif",
                                        "MS Shell Dlg",
                                        "MS Shell Dlg 2",
                                        "Microsoft Sans Serif",
                                        "Arial",
                                        "Helvetica",
                                        "Segoe UI"};
  QString face = QString::fromUtf8(faceName ? faceName : "").trimmed();
  for (const char* m : kMapped) {
    if (face.compare(QLatin1String(m), Qt::CaseInsensitive) == 0) return QStringLiteral("DejaVu Sans");
  }
  if (face.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0 ||
      face.compare(QLatin1String("Courier"), Qt::CaseInsensitive) == 0 ||
      face.compare(QLatin1String("Fixedsys"), Qt::CaseInsensitive) == 0)
    return QStringLiteral("DejaVu Sans Mono");
  return face;
}

QFont MakeQFont(const LOGFONTA& lf) {
  char face[LF_FACESIZE + 1] = {};
  // The buffer is zeroed and one byte longer than lfFaceName, so a name that fills the whole field
  // is still terminated.
  std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
  QFont f(MapFaceName(face));
  // The hint matters only when Qt cannot find the requested family.
  f.setStyleHint(QFont::SansSerif);
  // The narrow faces take DejaVu Sans set a little tighter, so that widths and the dialog font's base
  // units come out as the layouts expect; Verdana is as wide as DejaVu Sans itself.
  const bool narrow = f.family() == QLatin1String("DejaVu Sans") &&
                      QString::fromUtf8(face).compare(QLatin1String("Verdana"), Qt::CaseInsensitive) != 0;
  // Negative heights are the character height (the em), positive ones the cell height.
  int px = 12;
  if (lf.lfHeight < 0) {
    px = -lf.lfHeight;
  } else if (lf.lfHeight > 0) {
    // Measures the face at 100 pixels to learn its ratio of cell to em. If the cell there is 116,
    // an lfHeight of 16 gives 1600 / 116 = 13.8, so 14 pixels.
    QFont probe = f;
    probe.setPixelSize(100);
    QFontMetricsF fm(probe);
    double cell = fm.ascent() + fm.descent();
    px = cell > 0 ? std::max(1, (int)std::lround(lf.lfHeight * 100.0 / cell)) : lf.lfHeight;
  }
  // Qt needs a pixel size above zero. This must run before the letter spacing, which reads the
  // size back.
  f.setPixelSize(std::max(1, std::min(px, 2000)));
  // The spacing is in pixels and grows with the font: at 12 pixels each character advances 0.54
  // less.
  if (narrow) f.setLetterSpacing(QFont::AbsoluteSpacing, -0.045 * f.pixelSize());
  // Zero and negative weights mean normal; 700 passes unchanged and 1200 is cut to 1000.
  int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(lf.lfWeight, 1000);
  f.setWeight(QFont::Weight(weight));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  // Without kerning, a character's advance does not depend on its neighbours.
  f.setKerning(false);
  if (lf.lfQuality == NONANTIALIASED_QUALITY) f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

QFont FontFromLogFont(const LOGFONTA& lf) { return MakeQFont(lf); }

const QFont& FontObj::Font() {
  // Later changes to lf are not picked up once the font is made. The returned reference lasts only
  // as long as this object.
  if (!made) {
    font = MakeQFont(lf);
    made = true;
  }
  return font;
}

QFont FontOf(HFONT hfont) {
  auto* f = LookupAs<FontObj>(hfont, OBJ_FONT);
  // A null handle, or one that is not a font, draws with the system font, so that stock object has
  // to resolve to a FontObj.
  if (!f) f = LookupAs<FontObj>(GetStockObject(SYSTEM_FONT), OBJ_FONT);
  return f->Font();
}

}  // namespace qvgdi

HFONT CreateFontIndirectA(const LOGFONTA* lplf) {
  if (!lplf) return nullptr;
  auto* f = new FontObj;
  f->lf = *lplf;
  // Cuts the stored copy at LF_FACESIZE - 1 bytes, whatever the caller put in the last one.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return (HFONT)Register(f);
}

HFONT CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName) {
  LOGFONTA lf{};
  lf.lfHeight = cHeight;
  lf.lfWidth = cWidth;
  lf.lfEscapement = cEscapement;
  lf.lfOrientation = cOrientation;
  lf.lfWeight = cWeight;
  lf.lfItalic = (BYTE)bItalic;
  lf.lfUnderline = (BYTE)bUnderline;
  lf.lfStrikeOut = (BYTE)bStrikeOut;
  lf.lfCharSet = (BYTE)iCharSet;
  lf.lfOutPrecision = (BYTE)iOutPrecision;
  lf.lfClipPrecision = (BYTE)iClipPrecision;
  lf.lfQuality = (BYTE)iQuality;
  lf.lfPitchAndFamily = (BYTE)iPitchAndFamily;
  // strncpy adds no terminator to a long name; the zeroed structure supplies it in the last byte.
  if (pszFaceName) std::strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

IMPLEMENT_DYNAMIC(CFont, CGdiObject)

CFont* PASCAL CFont::FromHandle(HFONT hFont) {
  // The type is tested before the cast, so the handle of a pen or brush gives null instead of a
  // CFont pointer to another kind of object.
  return LookupAs<FontObj>(hFont, OBJ_FONT) ? static_cast<CFont*>(CGdiObject::FromHandle(hFont)) : nullptr;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) { return Attach(::CreateFontIndirectA(lpLogFont)); }

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename) {
  return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                              nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  // Still in tenths of a point here; CreatePointFontIndirect does the conversion.
  lf.lfHeight = nPointSize;
  if (lpszFaceName) std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
  return CreatePointFontIndirect(&lf, pDC);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC) {
  if (!lpLogFont) return FALSE;
  LOGFONT lf = *lpLogFont;
  // One point is 1/72 inch, hence 720 for tenths. At 96 dpi a height of 90 (9 points) gives 90 *
  // 96 / 720 = 12, stored as -12, so MakeQFont takes it as the em height. Either sign of input
  // ends up negative.
  int dpi = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : ::GetDeviceCaps(qvgdi::ScreenDC(), LOGPIXELSY);
  // Tenths of a point to pixels, rounded as the device conversion rounds.
  lf.lfHeight = -std::abs(MulDiv(lf.lfHeight, dpi, 720));
  return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONT* pLogFont) const { return GetObject(sizeof(LOGFONT), pLogFont); }

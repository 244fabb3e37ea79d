/*
 * Drives an embedded Flash ActiveX control by turning typed C++ calls into automation calls on its
 * dispatch IDs. Create has to succeed first, because the members test this object's window handle:
 * without a window, reads give a fixed answer and writes do nothing. Simple members share a few
 * helpers, picked by value type and by property or method call; those with other argument shapes
 * call InvokeHelper themselves with a byte string that names each argument's type. No copy of a
 * value is kept here, so a read asks the control each time.
 */
#include "playback/ShockwaveFlash.h"

#include "dao/DaoDefs.h"

// Lets MFC construct an object from its runtime class. Such an object has no window yet, so it
// still needs Create before its members have an effect.
IMPLEMENT_DYNCREATE(CShockwaveFlash, CWnd)

namespace {

// Parameter kinds the layer's dispatch does not carry (a floating-point number, an unknown
// interface) are still named, so that the control sees the call's shape.
const BYTE kTextLongDouble[] = {VT_BSTR, VT_I4, VT_R8, 0};
// One byte describes one argument and the zero ends the list, so this list stands for a single
// interface pointer.
const BYTE kUnknown[] = {13, 0};  // VT_UNKNOWN

}  // namespace

// The class name and the last parameter are unnamed because they are ignored: GetClsid alone
// decides which control is made. When creation fails the window handle stays null, and later calls
// on the object fall through their GetSafeHwnd tests instead of reaching a control.
BOOL CShockwaveFlash::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                             UINT nID, void*) {
  return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

// Reads a number from a property or from a method without arguments; wFlags says which, and
// callers that leave it out take the header's default. Without a window the answer is -1, which a
// caller can't tell from a real -1 given by the control.
long CShockwaveFlash::GetLong(DISPID dispid, WORD wFlags) {
  if (!GetSafeHwnd()) return -1;
  long result = -1;
  InvokeHelper(dispid, wFlags, VT_I4, &result, nullptr);
  return result;
}

// Property reads only; methods that return text make their own call. Without a window the result
// is an empty string, the same as for a property that is empty.
CString CShockwaveFlash::GetText(DISPID dispid) {
  CString result;
  if (GetSafeHwnd()) InvokeHelper(dispid, DISPATCH_PROPERTYGET, VT_BSTR, &result, nullptr);
  return result;
}

// Writes a numeric property and reports nothing back: a write skipped for want of a window looks
// the same to the caller as one that was made.
void CShockwaveFlash::PutLong(DISPID dispid, long nValue) {
  // The VTS macros are string literals, so the array also gets the closing zero that ends the
  // argument list.
  static const BYTE parms[] = VTS_I4;
  if (GetSafeHwnd()) InvokeHelper(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, nValue);
}

// Kept apart from PutLong so that the argument is described to the control as a Boolean and not as
// a number, although BOOL is itself an integer type in C++.
void CShockwaveFlash::PutBool(DISPID dispid, BOOL bValue) {
  static const BYTE parms[] = VTS_BOOL;
  if (GetSafeHwnd()) InvokeHelper(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, bValue);
}

void CShockwaveFlash::PutText(DISPID dispid, LPCSTR lpszValue) {
  // InvokeHelper takes its values through an ellipsis, so the compiler can't check them against
  // this list. Type, number and order must agree with the arguments passed, here one C string.
  static const BYTE parms[] = VTS_BSTR;
  if (GetSafeHwnd()) InvokeHelper(dispid, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, parms, lpszValue);
}

// For methods with neither arguments nor a result: the null argument list means that nothing
// follows it, and VT_EMPTY with a null result pointer means that no answer is wanted.
void CShockwaveFlash::Invoke0(DISPID dispid) {
  if (GetSafeHwnd()) InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

// The method counterpart of PutText: the same argument list, but sent as DISPATCH_METHOD. A
// dispatch ID that names a property belongs in PutText instead.
void CShockwaveFlash::InvokeText(DISPID dispid, LPCSTR lpszText) {
  static const BYTE parms[] = VTS_BSTR;
  if (GetSafeHwnd()) InvokeHelper(dispid, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, lpszText);
}

// ---- properties -------------------------------------------------------------------------------

long CShockwaveFlash::GetReadyState() { return GetLong(DISPID_FLASH_READYSTATE); }
long CShockwaveFlash::GetTotalFrames() { return GetLong(DISPID_FLASH_TOTALFRAMES); }
// The flag is read as a number and only a value above zero counts as TRUE. The -1 that GetLong
// gives without a window therefore becomes FALSE. The other BOOL properties below are read in the
// same way.
BOOL CShockwaveFlash::GetPlaying() { return GetLong(DISPID_FLASH_PLAYING) > 0; }
void CShockwaveFlash::SetPlaying(BOOL bPlaying) { PutBool(DISPID_FLASH_PLAYING, bPlaying); }
long CShockwaveFlash::GetQuality() { return GetLong(DISPID_FLASH_QUALITY); }
// Quality, scale, alignment and background colour each have a numeric member here and a text
// member further down, under separate dispatch IDs. Nothing in this class converts between the two
// forms, so pass a number here and text to SetQuality2.
void CShockwaveFlash::SetQuality(long nQuality) { PutLong(DISPID_FLASH_QUALITY, nQuality); }
long CShockwaveFlash::GetScaleMode() { return GetLong(DISPID_FLASH_SCALEMODE); }
void CShockwaveFlash::SetScaleMode(long nMode) { PutLong(DISPID_FLASH_SCALEMODE, nMode); }
long CShockwaveFlash::GetAlignMode() { return GetLong(DISPID_FLASH_ALIGNMODE); }
void CShockwaveFlash::SetAlignMode(long nMode) { PutLong(DISPID_FLASH_ALIGNMODE, nMode); }
long CShockwaveFlash::GetBackgroundColor() { return GetLong(DISPID_FLASH_BACKGROUNDCOLOR); }
void CShockwaveFlash::SetBackgroundColor(long nColor) { PutLong(DISPID_FLASH_BACKGROUNDCOLOR, nColor); }
BOOL CShockwaveFlash::GetLoop() { return GetLong(DISPID_FLASH_LOOP) > 0; }
void CShockwaveFlash::SetLoop(BOOL bLoop) { PutBool(DISPID_FLASH_LOOP, bLoop); }
CString CShockwaveFlash::GetMovie() { return GetText(DISPID_FLASH_MOVIE); }
void CShockwaveFlash::SetMovie(LPCSTR lpszMovie) { PutText(DISPID_FLASH_MOVIE, lpszMovie); }
long CShockwaveFlash::GetFrameNum() { return GetLong(DISPID_FLASH_FRAMENUM); }
// Writes the frame property; GotoFrame below reaches the control through a method with a dispatch
// ID of its own.
void CShockwaveFlash::SetFrameNum(long nFrame) { PutLong(DISPID_FLASH_FRAMENUM, nFrame); }
CString CShockwaveFlash::GetWMode() { return GetText(DISPID_FLASH_WMODE); }
void CShockwaveFlash::SetWMode(LPCSTR lpszMode) { PutText(DISPID_FLASH_WMODE, lpszMode); }
CString CShockwaveFlash::GetSAlign() { return GetText(DISPID_FLASH_SALIGN); }
void CShockwaveFlash::SetSAlign(LPCSTR lpszAlign) { PutText(DISPID_FLASH_SALIGN, lpszAlign); }
BOOL CShockwaveFlash::GetMenu() { return GetLong(DISPID_FLASH_MENU) > 0; }
void CShockwaveFlash::SetMenu(BOOL bMenu) { PutBool(DISPID_FLASH_MENU, bMenu); }
CString CShockwaveFlash::GetBase() { return GetText(DISPID_FLASH_BASE); }
void CShockwaveFlash::SetBase(LPCSTR lpszBase) { PutText(DISPID_FLASH_BASE, lpszBase); }
CString CShockwaveFlash::GetScale() { return GetText(DISPID_FLASH_SCALE); }
void CShockwaveFlash::SetScale(LPCSTR lpszScale) { PutText(DISPID_FLASH_SCALE, lpszScale); }
BOOL CShockwaveFlash::GetDeviceFont() { return GetLong(DISPID_FLASH_DEVICEFONT) > 0; }
void CShockwaveFlash::SetDeviceFont(BOOL bDeviceFont) { PutBool(DISPID_FLASH_DEVICEFONT, bDeviceFont); }
BOOL CShockwaveFlash::GetEmbedMovie() { return GetLong(DISPID_FLASH_EMBEDMOVIE) > 0; }
void CShockwaveFlash::SetEmbedMovie(BOOL bEmbed) { PutBool(DISPID_FLASH_EMBEDMOVIE, bEmbed); }
CString CShockwaveFlash::GetBGColor() { return GetText(DISPID_FLASH_BGCOLOR); }
void CShockwaveFlash::SetBGColor(LPCSTR lpszColor) { PutText(DISPID_FLASH_BGCOLOR, lpszColor); }
CString CShockwaveFlash::GetQuality2() { return GetText(DISPID_FLASH_QUALITY2); }
void CShockwaveFlash::SetQuality2(LPCSTR lpszQuality) { PutText(DISPID_FLASH_QUALITY2, lpszQuality); }
CString CShockwaveFlash::GetSWRemote() { return GetText(DISPID_FLASH_SWREMOTE); }
void CShockwaveFlash::SetSWRemote(LPCSTR lpszRemote) { PutText(DISPID_FLASH_SWREMOTE, lpszRemote); }
CString CShockwaveFlash::GetFlashVars() { return GetText(DISPID_FLASH_FLASHVARS); }
void CShockwaveFlash::SetFlashVars(LPCSTR lpszVars) { PutText(DISPID_FLASH_FLASHVARS, lpszVars); }
CString CShockwaveFlash::GetAllowScriptAccess() { return GetText(DISPID_FLASH_ALLOWSCRIPTACCESS); }
void CShockwaveFlash::SetAllowScriptAccess(LPCSTR lpszAccess) { PutText(DISPID_FLASH_ALLOWSCRIPTACCESS, lpszAccess); }
CString CShockwaveFlash::GetMovieData() { return GetText(DISPID_FLASH_MOVIEDATA); }
void CShockwaveFlash::SetMovieData(LPCSTR lpszData) { PutText(DISPID_FLASH_MOVIEDATA, lpszData); }

// Asks for a dispatch interface and hands it back as its base, IUnknown. The result is null
// without a window. No AddRef or Release is made here on the pointer that InvokeHelper delivers.
LPUNKNOWN CShockwaveFlash::GetInlineData() {
  LPDISPATCH result = nullptr;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_INLINEDATA, DISPATCH_PROPERTYGET, VT_DISPATCH, &result, nullptr);
  return result;
}

// Has its own call because no shared helper takes an interface pointer. The pointer is passed on
// with no AddRef or Release made here.
void CShockwaveFlash::SetInlineData(LPUNKNOWN pData) {
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_INLINEDATA, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kUnknown, pData);
}

BOOL CShockwaveFlash::GetSeamlessTabbing() { return GetLong(DISPID_FLASH_SEAMLESSTABBING) > 0; }
void CShockwaveFlash::SetSeamlessTabbing(BOOL bSeamless) { PutBool(DISPID_FLASH_SEAMLESSTABBING, bSeamless); }
BOOL CShockwaveFlash::GetProfile() { return GetLong(DISPID_FLASH_PROFILE) > 0; }
void CShockwaveFlash::SetProfile(BOOL bProfile) { PutBool(DISPID_FLASH_PROFILE, bProfile); }
CString CShockwaveFlash::GetProfileAddress() { return GetText(DISPID_FLASH_PROFILEADDRESS); }
void CShockwaveFlash::SetProfileAddress(LPCSTR lpszAddress) { PutText(DISPID_FLASH_PROFILEADDRESS, lpszAddress); }
long CShockwaveFlash::GetProfilePort() { return GetLong(DISPID_FLASH_PROFILEPORT); }
void CShockwaveFlash::SetProfilePort(long nPort) { PutLong(DISPID_FLASH_PROFILEPORT, nPort); }
CString CShockwaveFlash::GetAllowNetworking() { return GetText(DISPID_FLASH_ALLOWNETWORKING); }
void CShockwaveFlash::SetAllowNetworking(LPCSTR lpszNetworking) { PutText(DISPID_FLASH_ALLOWNETWORKING, lpszNetworking); }
// Despite its yes-or-no name this setting travels as text in both directions, so callers compare
// and pass strings, not BOOL values.
CString CShockwaveFlash::GetAllowFullScreen() { return GetText(DISPID_FLASH_ALLOWFULLSCREEN); }
void CShockwaveFlash::SetAllowFullScreen(LPCSTR lpszFullScreen) { PutText(DISPID_FLASH_ALLOWFULLSCREEN, lpszFullScreen); }

// ---- methods ----------------------------------------------------------------------------------

void CShockwaveFlash::SetZoomRect(long left, long top, long right, long bottom) {
  // Adjacent literals join into one list, so four macros describe four longs. The values must
  // follow in the order left, top, right, bottom, since position alone tells the control which is
  // which.
  static const BYTE parms[] = VTS_I4 VTS_I4 VTS_I4 VTS_I4;
  if (GetSafeHwnd())
    InvokeHelper(DISPID_FLASH_SETZOOMRECT, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, left, top, right, bottom);
}

void CShockwaveFlash::Zoom(long factor) {
  static const BYTE parms[] = VTS_I4;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_ZOOM, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, factor);
}

void CShockwaveFlash::Pan(long x, long y, long mode) {
  static const BYTE parms[] = VTS_I4 VTS_I4 VTS_I4;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_PAN, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, x, y, mode);
}

void CShockwaveFlash::Play() { Invoke0(DISPID_FLASH_PLAY); }
void CShockwaveFlash::Stop() { Invoke0(DISPID_FLASH_STOP); }
void CShockwaveFlash::Back() { Invoke0(DISPID_FLASH_BACK); }
void CShockwaveFlash::Forward() { Invoke0(DISPID_FLASH_FORWARD); }
void CShockwaveFlash::Rewind() { Invoke0(DISPID_FLASH_REWIND); }
void CShockwaveFlash::StopPlay() { Invoke0(DISPID_FLASH_STOPPLAY); }

void CShockwaveFlash::GotoFrame(long FrameNum) {
  static const BYTE parms[] = VTS_I4;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_GOTOFRAME, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, FrameNum);
}

// The same helper as for the properties, but with DISPATCH_METHOD, because the control offers this
// value as a method call.
long CShockwaveFlash::CurrentFrame() { return GetLong(DISPID_FLASH_CURRENTFRAME, DISPATCH_METHOD); }
// Follows the rule of GetPlaying: -1 or 0 gives FALSE, 1 gives TRUE. It asks through the method
// and not through the playing property.
BOOL CShockwaveFlash::IsPlaying() { return GetLong(DISPID_FLASH_ISPLAYING, DISPATCH_METHOD) > 0; }
long CShockwaveFlash::PercentLoaded() { return GetLong(DISPID_FLASH_PERCENTLOADED, DISPATCH_METHOD); }

// Can't use GetLong because of the frame argument. The result starts at 0, so without a window the
// frame counts as not loaded.
BOOL CShockwaveFlash::FrameLoaded(long FrameNum) {
  static const BYTE parms[] = VTS_I4;
  long result = 0;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_FRAMELOADED, DISPATCH_METHOD, VT_I4, &result, parms, FrameNum);
  return result > 0;
}

long CShockwaveFlash::FlashVersion() { return GetLong(DISPID_FLASH_FLASHVERSION, DISPATCH_METHOD); }

// The layer number comes before the address, in the list as well as in the values. Swapping only
// one of the two would make InvokeHelper read a pointer as a number.
void CShockwaveFlash::LoadMovie(long layer, LPCSTR url) {
  static const BYTE parms[] = VTS_I4 VTS_BSTR;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_LOADMOVIE, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, layer, url);
}

void CShockwaveFlash::TGotoFrame(LPCSTR target, long FrameNum) {
  static const BYTE parms[] = VTS_BSTR VTS_I4;
  if (GetSafeHwnd())
    InvokeHelper(DISPID_FLASH_TGOTOFRAME, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, target, FrameNum);
}

void CShockwaveFlash::TGotoLabel(LPCSTR target, LPCSTR label) {
  static const BYTE parms[] = VTS_BSTR VTS_BSTR;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_TGOTOLABEL, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, target, label);
}

// The answer starts at -1 rather than 0, so a missing window isn't reported as frame 0.
long CShockwaveFlash::TCurrentFrame(LPCSTR target) {
  static const BYTE parms[] = VTS_BSTR;
  long result = -1;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_TCURRENTFRAME, DISPATCH_METHOD, VT_I4, &result, parms, target);
  return result;
}

CString CShockwaveFlash::TCurrentLabel(LPCSTR target) {
  static const BYTE parms[] = VTS_BSTR;
  CString result;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_TCURRENTLABEL, DISPATCH_METHOD, VT_BSTR, &result, parms, target);
  return result;
}

void CShockwaveFlash::TPlay(LPCSTR target) { InvokeText(DISPID_FLASH_TPLAY, target); }
void CShockwaveFlash::TStopPlay(LPCSTR target) { InvokeText(DISPID_FLASH_TSTOPPLAY, target); }

void CShockwaveFlash::SetVariable(LPCSTR name, LPCSTR value) {
  static const BYTE parms[] = VTS_BSTR VTS_BSTR;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_SETVARIABLE, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, name, value);
}

// An empty result has more than one meaning: there may be no window, or the variable may hold
// empty text.
CString CShockwaveFlash::GetVariable(LPCSTR name) {
  static const BYTE parms[] = VTS_BSTR;
  CString result;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_GETVARIABLE, DISPATCH_METHOD, VT_BSTR, &result, parms, name);
  return result;
}

// The property is chosen by number while its value goes as text, hence the mixed list of text,
// long, text.
void CShockwaveFlash::TSetProperty(LPCSTR target, long property, LPCSTR value) {
  static const BYTE parms[] = VTS_BSTR VTS_I4 VTS_BSTR;
  if (GetSafeHwnd())
    InvokeHelper(DISPID_FLASH_TSETPROPERTY, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, target, property, value);
}

CString CShockwaveFlash::TGetProperty(LPCSTR target, long property) {
  static const BYTE parms[] = VTS_BSTR VTS_I4;
  CString result;
  if (GetSafeHwnd())
    InvokeHelper(DISPID_FLASH_TGETPROPERTY, DISPATCH_METHOD, VT_BSTR, &result, parms, target, property);
  return result;
}

void CShockwaveFlash::TCallFrame(LPCSTR target, long FrameNum) {
  static const BYTE parms[] = VTS_BSTR VTS_I4;
  if (GetSafeHwnd())
    InvokeHelper(DISPID_FLASH_TCALLFRAME, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, target, FrameNum);
}

void CShockwaveFlash::TCallLabel(LPCSTR target, LPCSTR label) {
  static const BYTE parms[] = VTS_BSTR VTS_BSTR;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_TCALLLABEL, DISPATCH_METHOD, VT_EMPTY, nullptr, parms, target, label);
}

// The value goes through the ellipsis as a full double, matching VT_R8 in the shared list.
// Changing the parameter's type without changing that list would make the argument reader take the
// wrong number of bytes.
void CShockwaveFlash::TSetPropertyNum(LPCSTR target, long property, double value) {
  if (GetSafeHwnd())
    InvokeHelper(DISPID_FLASH_TSETPROPERTYNUM, DISPATCH_METHOD, VT_EMPTY, nullptr, kTextLongDouble, target, property,
                 value);
}

// The layer's dispatch carries numbers as longs: the answer is read as one.
double CShockwaveFlash::TGetPropertyNum(LPCSTR target, long property) {
  static const BYTE parms[] = VTS_BSTR VTS_I4;
  long result = -1;
  if (GetSafeHwnd())
    InvokeHelper(DISPID_FLASH_TGETPROPERTYNUM, DISPATCH_METHOD, VT_I4, &result, parms, target, property);
  // The long widens to double on return, so the caller gets whole numbers only, and -1 when there
  // is no window.
  return result;
}

// Same argument list and same reading as a long as in TGetPropertyNum, but under another dispatch
// ID, so the two remain separate calls to the control.
double CShockwaveFlash::TGetPropertyAsNumber(LPCSTR target, long property) {
  static const BYTE parms[] = VTS_BSTR VTS_I4;
  long result = -1;
  if (GetSafeHwnd())
    InvokeHelper(DISPID_FLASH_TGETPROPERTYASNUMBER, DISPATCH_METHOD, VT_I4, &result, parms, target, property);
  return result;
}

void CShockwaveFlash::EnforceLocalSecurity() { Invoke0(DISPID_FLASH_ENFORCELOCALSECURITY); }

// The request text is passed on unchanged and the answer comes back as raw text; neither is parsed
// or checked here. Without a window the answer is empty.
CString CShockwaveFlash::CallFunction(LPCSTR request) {
  static const BYTE parms[] = VTS_BSTR;
  CString result;
  if (GetSafeHwnd()) InvokeHelper(DISPID_FLASH_CALLFUNCTION, DISPATCH_METHOD, VT_BSTR, &result, parms, request);
  return result;
}

void CShockwaveFlash::SetReturnValue(LPCSTR returnValue) { InvokeText(DISPID_FLASH_SETRETURNVALUE, returnValue); }
void CShockwaveFlash::DisableLocalSecurity() { Invoke0(DISPID_FLASH_DISABLELOCALSECURITY); }

/*
 * Edits one Station row in a modal dialog, from filling the lists to writing the row in a
 * transaction. OnInitDialog fills the lists, takes values from the browser's choice or the stored
 * row, shows them and keeps copies for IsModified. Combo members hold list positions; except for
 * the status, an entries vector turns a position into an index of the manager's lookup array, so
 * list and vector must change together. OK runs through OnCommand to Validate, which reads the
 * controls, checks, asks and calls SaveStation; a failure leaves the dialog open.
 */
#include "shell/StationDetailDlg.h"

#include <memory>

#include "database/ClientDBManager.h"
#include "database/StationRecordset.h"
#include "foundation/FreeHelpers.h"
#include "foundation/MessageTexts.h"
#include "resource.h"
#include "shell/MainDialog.h"
#include "shell/StationListViewer.h"
#include "skin/QuovantaMessageDlg.h"
#include "ui/DataExchange.h"
#include "ui/WinApp.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr COLORREF kSkinKey = RGB(255, 0, 255);
constexpr COLORREF kSkinTolerance = RGB(8, 8, 8);
constexpr COLORREF kCaptionColor = RGB(236, 240, 246);
constexpr int kWindowWidth = 494;
// Both heights fit the fixed coordinates used below: the expanded form's toggle button ends at
// 515, inside 532; in the compact form it ends at 225 and the divider strip starts at 237, inside
// 242.
constexpr int kExpandedHeight = 532;
constexpr int kCompactHeight = 242;
constexpr int kWindowTop = 100;

// What a new channel gets.
const char* const kUserCategory = "CSN0001";
const char* const kRealPlayerCode = "PT1";
const char* const kDefaultPlayerName = "WMPPlayer";
const char* const kDefaultLanguageName = "English";
constexpr long kDefaultCountryId = 1;

// Station statuses by list position; the row keeps position + 1.
const UINT kStatusTexts[] = {IDS_STATUS_LIVE, IDS_STATUS_NEW_STATION, IDS_STATUS_ONLINE, IDS_STATUS_OFF_AIR};
// Shown when the stored rank is outside 1 to 4.
constexpr int kDefaultStatus = 2;
// The largest number of five digits.
constexpr int kMaxUserNumber = 99999;

// Place, Move and Show skip a control that has no window, so the layout code needs no test of its
// own.
void Place(CWnd& wnd, int x, int y, int cx, int cy) {
  if (wnd.GetSafeHwnd()) wnd.SetWindowPos(nullptr, x, y, cx, cy, SWP_NOZORDER);
}

void Move(CWnd& wnd, int x, int y) {
  if (wnd.GetSafeHwnd()) wnd.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void Show(CWnd& wnd, BOOL bShow) {
  if (wnd.GetSafeHwnd()) wnd.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// The test is anchored at the first character: "USSN00007" does not begin with "SSN", so a user's
// own channel is not taken for a catalogue station.
BOOL BeginsWithNoCase(const CString& text, LPCSTR prefix) {
  const int n = (int)strlen(prefix);
  return text.GetLength() >= n && text.Left(n).CompareNoCase(prefix) == 0;
}

BOOL EndsWithNoCase(const CString& text, LPCSTR suffix) {
  const int n = (int)strlen(suffix);
  return text.GetLength() >= n && text.Right(n).CompareNoCase(suffix) == 0;
}

// A catalogue station: its addresses belong to the update server and are neither shown nor written.
BOOL IsCatalogueSN(const CString& sn) { return BeginsWithNoCase(sn, "SSN"); }

// Shared by loading, the search for a free number and saving, so that they look up a station in
// the same way.
CString StationBySN(const CString& sn) { return "select * from station where StationSN=" + AfxDaoTextLiteral(sn); }

// An entry of kKeptEntry stands for a value the lookup list does not offer, kept as loaded.
constexpr int kKeptEntry = -1;

// Returns a list position, not a lookup index: with entries {0, 2} and the ID at lookup index 2,
// the result is 1. The kept entry is skipped before the array is read, since its -1 is no valid
// index. A missing lookup or an unknown ID gives -1, which Choose ignores. FindCode and FindName
// work the same way, without regard to case.
int FindId(const IdNameArray* arr, const std::vector<int>& entries, long id) {
  if (!arr) return -1;
  for (size_t pos = 0; pos < entries.size(); ++pos)
    if (entries[pos] != kKeptEntry && arr->ids[entries[pos]] == id) return (int)pos;
  return -1;
}

int FindCode(const CodeNameArray* arr, const std::vector<int>& entries, const CString& code) {
  if (!arr) return -1;
  for (size_t pos = 0; pos < entries.size(); ++pos)
    if (entries[pos] != kKeptEntry && arr->codes[entries[pos]].CompareNoCase(code) == 0) return (int)pos;
  return -1;
}

template <class Array>
int FindName(const Array* arr, const std::vector<int>& entries, LPCSTR name) {
  if (!arr) return -1;
  for (size_t pos = 0; pos < entries.size(); ++pos)
    if (entries[pos] != kKeptEntry && arr->names[entries[pos]].CompareNoCase(name) == 0) return (int)pos;
  return -1;
}

// Leaves the earlier position when nothing was found, so a default must be chosen before the more
// specific value.
void Choose(int& position, int found) {
  if (found >= 0) position = found;
}

// Empties the list and fills it with the entries the filter keeps; entries gets the lookup
// index behind each position.
template <class Array, class Keep>
void FillList(CComboBox& list, const Array* arr, std::vector<int>& entries, Keep keep) {
  entries.clear();
  if (list.GetSafeHwnd()) list.ResetContent();
  if (!arr) return;
  for (int i = 0; i < arr->count; ++i) {
    if (!keep(i)) continue;
    // Vector and list grow in step, so the combo must not sort its items. With lookup codes PT1,
    // PT4, PT2 and PT4 filtered out, entries becomes {0, 2}, and position 1 leads to lookup index
    // 2.
    entries.push_back(i);
    if (list.GetSafeHwnd()) list.AddString(arr->names[i]);
  }
}

void SetUpCaption(CSkinLabel& label, UINT nText) {
  if (!label.GetSafeHwnd()) return;
  label.SetTransparentBackground(TRUE)
      .SetFaceName("Verdana", DEFAULT_CHARSET)
      .SetPointSize(9)
      .SetTextColor(kCaptionColor)
      .SetLabelText(LoadText(nText));
}

}  // namespace

IMPLEMENT_DYNAMIC(CStationDetailDlg, CSkinableDialog)

BEGIN_MESSAGE_MAP(CStationDetailDlg, CSkinableDialog)
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CStationDetailDlg::CStationDetailDlg(CWnd* pParent, CTabPagesViewer* pFrame, CString strSN, int nListMode,
                                     CString strCategoryValue, CString strListLabel)
    : CSkinableDialog(IDD_STATION_DETAIL, pParent),
      m_strSN(strSN),
      m_bNew(strSN.IsEmpty()),
      m_nListMode(nListMode),
      m_strCategoryValue(strCategoryValue),
      m_strListLabel(strListLabel),
      m_pFrame(pFrame),
      m_bConfirmed(FALSE),
      m_rcWindow{},
      m_bKeepsPlayerType(FALSE) {}

CStationDetailDlg::~CStationDetailDlg() = default;

void CStationDetailDlg::DoDataExchange(CDataExchange* pDX) {
  CSkinableDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DETAIL_GENRE, m_genreList);
  DDX_Control(pDX, IDC_DETAIL_STATION_TYPE, m_stationTypeList);
  DDX_Control(pDX, IDC_DETAIL_PLAYER_TYPE, m_playerTypeList);
  DDX_Control(pDX, IDC_DETAIL_COUNTRY, m_countryList);
  DDX_Control(pDX, IDC_DETAIL_LANGUAGE, m_languageList);
  DDX_Control(pDX, IDC_DETAIL_STATUS, m_statusList);
  DDX_Control(pDX, IDC_DETAIL_NAME, m_nameEdit);
  DDX_Control(pDX, IDC_DETAIL_WEB, m_webEdit);
  DDX_Control(pDX, IDC_DETAIL_STREAM, m_streamEdit);
  DDX_Control(pDX, IDC_DETAIL_CITY, m_cityEdit);
  DDX_Control(pDX, IDC_DETAIL_STATE, m_stateEdit);
  DDX_Control(pDX, IDC_DETAIL_COMMENTS, m_commentsEdit);
  DDX_Control(pDX, IDC_DETAIL_BANDWIDTH, m_bandwidthEdit);
  DDX_Control(pDX, IDC_DETAIL_GENRE_CAPTION, m_genreCaption);
  DDX_Control(pDX, IDC_DETAIL_STATION_TYPE_CAPTION, m_stationTypeCaption);
  DDX_Control(pDX, IDC_DETAIL_STATUS_CAPTION, m_statusCaption);
  DDX_Control(pDX, IDC_DETAIL_NAME_CAPTION, m_nameCaption);
  DDX_Control(pDX, IDC_DETAIL_WEB_CAPTION, m_webCaption);
  DDX_Control(pDX, IDC_DETAIL_STREAM_CAPTION, m_streamCaption);
  DDX_Control(pDX, IDC_DETAIL_PLAYER_TYPE_CAPTION, m_playerTypeCaption);
  DDX_Control(pDX, IDC_DETAIL_BANDWIDTH_CAPTION, m_bandwidthCaption);
  DDX_Control(pDX, IDC_DETAIL_REQUIRED_CAPTION, m_requiredCaption);
  DDX_Control(pDX, IDC_DETAIL_STATE_CAPTION, m_stateCaption);
  DDX_Control(pDX, IDC_DETAIL_CITY_CAPTION, m_cityCaption);
  DDX_Control(pDX, IDC_DETAIL_COUNTRY_CAPTION, m_countryCaption);
  DDX_Control(pDX, IDC_DETAIL_LANGUAGE_CAPTION, m_languageCaption);
  DDX_Control(pDX, IDC_DETAIL_COMMENTS_CAPTION, m_commentsCaption);

  // DDV_MaxChars acts on the control exchanged just before it, so it must directly follow its
  // DDX_Text. When reading, a text over the limit makes UpdateData return FALSE, and Validate
  // stops there.
  DDX_Text(pDX, IDC_DETAIL_NAME, m_strStationName);
  DDV_MaxChars(pDX, m_strStationName, 250);
  DDX_Text(pDX, IDC_DETAIL_WEB, m_strWebURL);
  DDV_MaxChars(pDX, m_strWebURL, 250);
  DDX_Text(pDX, IDC_DETAIL_STREAM, m_strStreamURL);
  DDV_MaxChars(pDX, m_strStreamURL, 250);
  DDX_Text(pDX, IDC_DETAIL_STATE, m_strState);
  DDV_MaxChars(pDX, m_strState, 100);
  DDX_Text(pDX, IDC_DETAIL_CITY, m_strCity);
  DDV_MaxChars(pDX, m_strCity, 100);
  DDX_Text(pDX, IDC_DETAIL_COMMENTS, m_strComments);
  DDV_MaxChars(pDX, m_strComments, 250);
  // Exchanged as text, so an entry that is no number reaches CheckValues and gets its message
  // there.
  DDX_Text(pDX, IDC_DETAIL_BANDWIDTH, m_strBandwidth);
  // These members receive list positions, or -1 when nothing is selected, so code that indexes
  // with them must check the range first.
  DDX_CBIndex(pDX, IDC_DETAIL_GENRE, m_nGenre);
  DDX_CBIndex(pDX, IDC_DETAIL_STATION_TYPE, m_nStationType);
  DDX_CBIndex(pDX, IDC_DETAIL_PLAYER_TYPE, m_nPlayerType);
  DDX_CBIndex(pDX, IDC_DETAIL_STATUS, m_nStatus);
  DDX_CBIndex(pDX, IDC_DETAIL_COUNTRY, m_nCountry);
  DDX_CBIndex(pDX, IDC_DETAIL_LANGUAGE, m_nLanguage);
}

// NULL when the main window is absent or of another class. The lookup lists then stay empty,
// LoadStation reports the station as missing and SaveStation reports a database failure.
CClientDBManager* CStationDetailDlg::GetDBManager() {
  auto* main = dynamic_cast<CMainDialog*>(AfxGetMainWnd());
  return main ? main->GetDBManager() : nullptr;
}

BOOL CStationDetailDlg::ShowMessage(const CString& strText) {
  if (auto* main = dynamic_cast<CMainDialog*>(AfxGetMainWnd())) return main->ShowMessage(this, strText);
  CQuovantaMessageDlg box(this, strText, 0, 0, 0);
  return box.DoModal() == IDOK;
}

BOOL CStationDetailDlg::OnInitDialog() {
  CSkinableDialog::OnInitDialog();
  SetSkin(IDB_DETAIL_SKIN, kSkinKey, kSkinTolerance);

  // The toggle, OK and Close buttons get no position here; ShowForm places them, since they move
  // with the form's height.
  m_maxButton.CreateFromResources("MAX", kButtonStyle, IDB_DETAIL_MAX, IDB_DETAIL_MAX, IDB_DETAIL_MAX, IDB_DETAIL_MAX,
                                  kSkinKey, this, IDC_DETAIL_MAX, kSkinTolerance);
  m_miniButton.CreateFromResources("MINI", kButtonStyle, IDB_DETAIL_MINI, IDB_DETAIL_MINI, IDB_DETAIL_MINI,
                                   IDB_DETAIL_MINI, kSkinKey, this, IDC_DETAIL_MINI, kSkinTolerance);
  m_okButton.CreateFromResources("One", kButtonStyle, IDB_OK_NORMAL, IDB_OK_HOVER, IDB_OK_PRESSED, IDB_OK_NORMAL,
                                 kSkinKey, this, IDC_MESSAGE_OK, kSkinTolerance);
  m_okButton.ShowWindow(SW_SHOW);
  m_closeButton.CreateFromResources("One", kButtonStyle, IDB_CLOSE_NORMAL, IDB_CLOSE_HOVER, IDB_CLOSE_PRESSED,
                                    IDB_CLOSE_NORMAL, kSkinKey, this, IDC_MESSAGE_CLOSE, kSkinTolerance);
  m_closeButton.ShowWindow(SW_SHOW);
  // Shares its command ID with the Close button, so a click takes the same path through OnCommand
  // and asks the same questions.
  m_titleCloseButton.CreateFromResources("", kButtonStyle, IDB_TITLE_CLOSE, IDB_TITLE_CLOSE_HOVER,
                                         IDB_TITLE_CLOSE_PRESSED, IDB_TITLE_CLOSE, kSkinKey, this, IDC_MESSAGE_CLOSE,
                                         kSkinTolerance);
  Move(m_titleCloseButton, 464, 5);
  // Serves as a picture: its command ID 0 matches no case in OnCommand.
  m_dividerStrip.CreateFromResources("", kButtonStyle, IDB_DETAIL_DIVIDER, IDB_DETAIL_DIVIDER, IDB_DETAIL_DIVIDER,
                                     IDB_DETAIL_DIVIDER, kSkinKey, this, 0, kSkinTolerance);
  Move(m_dividerStrip, 0, 237);
  m_dividerStrip.ShowWindow(SW_SHOW);
  m_dividerStrip.EnableButton(FALSE);

  Place(m_nameCaption, 20, 47, 109, 23);
  Place(m_nameEdit, 130, 47, 341, 23);
  Place(m_webCaption, 20, 78, 109, 23);
  Place(m_webEdit, 130, 78, 341, 23);
  Place(m_streamCaption, 20, 109, 109, 23);
  Place(m_streamEdit, 130, 109, 341, 23);
  Place(m_playerTypeCaption, 20, 140, 109, 23);
  Place(m_bandwidthCaption, 264, 140, 120, 23);
  Place(m_bandwidthEdit, 386, 140, 84, 23);
  Place(m_requiredCaption, 118, 170, 225, 23);
  Place(m_genreCaption, 20, 203, 109, 23);
  Place(m_statusCaption, 244, 203, 109, 23);
  Place(m_stationTypeCaption, 20, 234, 109, 23);
  Place(m_stateCaption, 20, 275, 109, 23);
  Place(m_stateEdit, 110, 275, 124, 23);
  Place(m_cityCaption, 244, 275, 109, 23);
  Place(m_cityEdit, 320, 275, 151, 23);
  Place(m_countryCaption, 20, 306, 109, 23);
  Place(m_languageCaption, 244, 306, 109, 23);
  Place(m_commentsCaption, 200, 335, 92, 23);
  Place(m_commentsEdit, 20, 359, 450, 117);
  // The lists take these places on every system: the template has no layout of its own for them.
  Place(m_playerTypeList, 130, 140, 104, 23);
  Place(m_genreList, 110, 203, 124, 23);
  Place(m_stationTypeList, 110, 234, 124, 23);
  Place(m_statusList, 320, 203, 151, 23);
  Place(m_countryList, 110, 306, 124, 23);
  Place(m_languageList, 320, 306, 151, 23);

  SetUpCaption(m_genreCaption, IDS_DETAIL_GENRE);
  SetUpCaption(m_stationTypeCaption, IDS_DETAIL_STATION_TYPE);
  SetUpCaption(m_statusCaption, IDS_DETAIL_STATUS);
  SetUpCaption(m_nameCaption, IDS_DETAIL_STATION_NAME);
  SetUpCaption(m_webCaption, IDS_DETAIL_WEB_URL);
  SetUpCaption(m_streamCaption, IDS_DETAIL_STREAM_URL);
  SetUpCaption(m_playerTypeCaption, IDS_DETAIL_PLAYER_TYPE);
  SetUpCaption(m_bandwidthCaption, IDS_DETAIL_BANDWIDTH);
  SetUpCaption(m_requiredCaption, IDS_DETAIL_REQUIRED);
  SetUpCaption(m_stateCaption, IDS_DETAIL_STATE);
  SetUpCaption(m_cityCaption, IDS_DETAIL_CITY);
  SetUpCaption(m_countryCaption, IDS_DETAIL_COUNTRY);
  SetUpCaption(m_languageCaption, IDS_DETAIL_LANGUAGE);
  SetUpCaption(m_commentsCaption, IDS_DETAIL_DESCRIPTION);

  // The edits accept more than CheckValues does: 250 characters for a web address it refuses above
  // 199, and 100 for a city it refuses above 49. Such an entry can be typed and is answered with a
  // message on OK.
  for (CEdit* edit : {&m_nameEdit, &m_webEdit, &m_streamEdit, &m_commentsEdit})
    if (edit->GetSafeHwnd()) edit->LimitText(250);
  for (CEdit* edit : {&m_stateEdit, &m_cityEdit})
    if (edit->GetSafeHwnd()) edit->LimitText(100);

  // The lists come first because Preselect and LoadStation find positions by searching the entries
  // vectors, and UpdateData(FALSE) can select only an item that is already in its list.
  LoadLists();
  if (m_bNew) {
    m_strBandwidth = "";
    Preselect();
  } else if (!LoadStation()) {
    return FALSE;
  }

  UpdateData(FALSE);
  // Copied once the values are final, so IsModified sees only later changes. A default substituted
  // on loading counts as loaded: a rank of 9 shown as position 2 is no change by itself.
  KeepLoadedValues();

  CRect rc;
  GetWindowRect(&rc);
  // The width has to be set before ShowForm, because the compact form keeps the width it finds.
  SetWindowPos(nullptr, rc.left, kWindowTop, kWindowWidth, kExpandedHeight, SWP_NOZORDER);
  if (m_bNew)
    ShowCompact();
  else
    ShowExpanded();
  return TRUE;
}

void CStationDetailDlg::LoadLists() {
  CClientDBManager* manager = GetDBManager();
  CodeNameArray* stationTypes = manager ? manager->GetStationTypes() : nullptr;
  IdNameArray* countries = manager ? manager->GetCountries() : nullptr;
  IdNameArray* genres = manager ? manager->GetGenres() : nullptr;
  CodeNameArray* playerTypes = manager ? manager->GetPlayerTypes() : nullptr;
  IdNameArray* languages = manager ? manager->GetLanguages() : nullptr;
  auto all = [](int) { return true; };
  FillList(m_stationTypeList, stationTypes, m_stationTypeEntries, all);
  FillList(m_countryList, countries, m_countryEntries, all);
  FillList(m_genreList, genres, m_genreEntries, all);
  // QuickTime and web pages are players of the program's own pages, never of a channel.
  FillList(m_playerTypeList, playerTypes, m_playerTypeEntries, [playerTypes](int i) {
    // playerTypes needs no test here: FillList returns before it calls the filter when the array
    // is NULL.
    return playerTypes->codes[i].CompareNoCase("PT4") != 0 && playerTypes->codes[i].CompareNoCase("PT5") != 0;
  });
  FillList(m_languageList, languages, m_languageEntries, all);
  if (m_statusList.GetSafeHwnd()) {
    m_statusList.ResetContent();
    for (UINT id : kStatusTexts) m_statusList.AddString(LoadText(id));
  }
  // Chosen for new and existing stations alike; Preselect or LoadStation runs later and replaces
  // them where it finds a match.
  Choose(m_nCountry, FindId(countries, m_countryEntries, kDefaultCountryId));
  Choose(m_nLanguage, FindName(languages, m_languageEntries, kDefaultLanguageName));
}

void CStationDetailDlg::Preselect() {
  CClientDBManager* manager = GetDBManager();
  if (!manager) return;
  Choose(m_nPlayerType, FindName(manager->GetPlayerTypes(), m_playerTypeEntries, kDefaultPlayerName));
  const long id = StringToLong(m_strCategoryValue);
  // The browser's list names the country, genre or language by its ID.
  switch (m_nListMode) {
    case LIST_MODE_COUNTRY:
      Choose(m_nCountry, FindId(manager->GetCountries(), m_countryEntries, id));
      break;
    case LIST_MODE_GENRE:
      Choose(m_nGenre, FindId(manager->GetGenres(), m_genreEntries, id));
      break;
    case LIST_MODE_LANGUAGE:
      Choose(m_nLanguage, FindId(manager->GetLanguages(), m_languageEntries, id));
      break;
    default:
      break;
  }
  // Tried in every list mode: a value that is no station type code finds nothing and leaves the
  // type as it was.
  if (!m_strCategoryValue.IsEmpty())
    Choose(m_nStationType, FindCode(manager->GetStationTypes(), m_stationTypeEntries, m_strCategoryValue));
}

BOOL CStationDetailDlg::LoadStation() {
  CClientDBManager* manager = GetDBManager();
  std::unique_ptr<CDaoRecordset> set(manager ? manager->OpenRecordset(DBT_STATION, StationBySN(m_strSN)) : nullptr);
  auto* station = dynamic_cast<CStationRecordset*>(set.get());
  // A station removed meanwhile reads as no row: the same message as a statement that fails.
  if (!station || station->IsEOF()) {
    // set can be open although station is NULL or has no row, hence the separate test before
    // closing.
    if (set) set->Close();
    ShowMessage(MsgStationNotInDatabase());
    return FALSE;
  }
  m_strStationName = station->GetStationName();
  m_strWebURL = station->GetWebURL();
  m_strStreamURL = station->GetPlayStreamURL();
  m_strState = station->GetState();
  m_strCity = station->GetCity();
  m_strComments = station->GetUserComments();
  // Zero or less shows as an empty field, and WriteValues stores an empty field as 0.
  m_strBandwidth = station->GetBandwidth() > 0 ? IntToString((int)station->GetBandwidth()) : CString("");
  Choose(m_nGenre, FindId(manager->GetGenres(), m_genreEntries, station->GetGenreID()));
  Choose(m_nStationType, FindCode(manager->GetStationTypes(), m_stationTypeEntries, station->GetStationTypeSN()));
  KeepPlayerType(station->GetPlayerTypeSN());
  // Ranks 1 to 4 become positions 0 to 3: rank 3 gives position 2, and WriteValues adds the 1
  // back. A rank of 0 or 7 is out of range and gives kDefaultStatus.
  const long rank = station->GetQualityRank() - 1;
  m_nStatus = rank >= 0 && rank <= 3 ? (int)rank : kDefaultStatus;
  Choose(m_nCountry, FindId(manager->GetCountries(), m_countryEntries, station->GetCountryID()));
  Choose(m_nLanguage, FindId(manager->GetLanguages(), m_languageEntries, station->GetLanguageID()));
  set->Close();

  // The addresses are blanked before UpdateData(FALSE) fills the controls, and the disabled edits
  // keep them blank. CheckValues must then skip its stream checks and WriteValues must leave the
  // address columns alone; otherwise a save would be refused or would erase the stored addresses.
  if (IsCatalogueSN(m_strSN)) {
    if (m_webEdit.GetSafeHwnd()) m_webEdit.EnableWindow(FALSE);
    if (m_streamEdit.GetSafeHwnd()) m_streamEdit.EnableWindow(FALSE);
    m_strWebURL = m_strLoadedWebURL = "";
    m_strStreamURL = m_strLoadedStreamURL = "";
  }
  return TRUE;
}

// A station of a player type the list does not offer (QuickTime, a web page, a code the lookup
// lacks) gets an entry of its own, so it shows as what it is and a save leaves its code alone.
void CStationDetailDlg::KeepPlayerType(const CString& strCode) {
  CClientDBManager* manager = GetDBManager();
  CodeNameArray* types = manager ? manager->GetPlayerTypes() : nullptr;
  // The search covers the filtered entries, so a code such as PT4, which the list leaves out, is
  // not found even when the lookup has it.
  const int listed = FindCode(types, m_playerTypeEntries, strCode);
  if (listed >= 0) {
    m_nPlayerType = listed;
    return;
  }
  m_bKeepsPlayerType = TRUE;
  m_strKeptPlayerType = strCode;
  // The name comes from the unfiltered lookup, so PT4 can still show its proper name; a code the
  // lookup lacks shows as the bare code.
  CString name = strCode;
  for (int i = 0; types && i < types->count; ++i)
    if (types->codes[i].CompareNoCase(strCode) == 0) name = types->names[i];
  // Marker and list item are appended together to keep the positions aligned. After three listed
  // players the kept one gets position 3, the new size 4 less 1.
  m_playerTypeEntries.push_back(kKeptEntry);
  if (m_playerTypeList.GetSafeHwnd()) m_playerTypeList.AddString(name);
  m_nPlayerType = (int)m_playerTypeEntries.size() - 1;
}

void CStationDetailDlg::KeepLoadedValues() {
  m_strLoadedStationName = m_strStationName;
  m_strLoadedWebURL = m_strWebURL;
  m_strLoadedStreamURL = m_strStreamURL;
  m_strLoadedState = m_strState;
  m_strLoadedCity = m_strCity;
  m_strLoadedComments = m_strComments;
  m_strLoadedBandwidth = m_strBandwidth;
  m_nLoadedGenre = m_nGenre;
  m_nLoadedStationType = m_nStationType;
  m_nLoadedPlayerType = m_nPlayerType;
  m_nLoadedStatus = m_nStatus;
  m_nLoadedCountry = m_nCountry;
  m_nLoadedLanguage = m_nLanguage;
}

void CStationDetailDlg::ShowCompact() { ShowForm(FALSE); }

void CStationDetailDlg::ShowExpanded() { ShowForm(TRUE); }

// The compact form keeps the window's width and hides the lists below the divider strip; the
// expanded one shows them, and the buttons move below them.
void CStationDetailDlg::ShowForm(BOOL bExpanded) {
  GetWindowRect(&m_rcWindow);
  const int width = bExpanded ? kWindowWidth : m_rcWindow.right - m_rcWindow.left;
  SetWindowPos(nullptr, 0, 0, width, bExpanded ? kExpandedHeight : kCompactHeight, SWP_NOMOVE | SWP_NOZORDER);
  Show(m_dividerStrip, !bExpanded);
  // These controls start at 203 and 234, where the compact form has its buttons at 205 and its
  // lower edge at 242. The fields from 275 down fall outside the compact window and need no
  // hiding.
  for (CWnd* wnd : std::initializer_list<CWnd*>{&m_genreCaption, &m_genreList, &m_statusCaption, &m_statusList,
                                                &m_stationTypeCaption, &m_stationTypeList})
    Show(*wnd, bExpanded);
  const int buttonsTop = bExpanded ? 495 : 205;
  CWnd& shown = bExpanded ? static_cast<CWnd&>(m_miniButton) : static_cast<CWnd&>(m_maxButton);
  CWnd& hidden = bExpanded ? static_cast<CWnd&>(m_maxButton) : static_cast<CWnd&>(m_miniButton);
  Place(shown, 22, buttonsTop, 34, 20);
  Show(shown, TRUE);
  Show(hidden, FALSE);
  Move(m_okButton, 147, buttonsTop);
  Move(m_closeButton, 289, buttonsTop);
}

// The base class is not called, so its own handling of OK and Cancel commands does not run;
// commands close the dialog through Validate or OnCloseButton.
BOOL CStationDetailDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case IDC_DETAIL_MINI:
      ShowCompact();
      break;
    case IDC_DETAIL_MAX:
      ShowExpanded();
      break;
    case IDC_MESSAGE_OK:
      m_bConfirmed = TRUE;
      Validate();
      break;
    case IDC_MESSAGE_CLOSE:
      OnCloseButton();
      break;
    default:
      // Enter, Escape and the controls' notifications end nothing.
      break;
  }
  return TRUE;
}

// Compares members, not controls, so the caller must run UpdateData(TRUE) first, as Validate and
// OnCloseButton do. Texts are compared with regard to case: changing "jazz" to "Jazz" counts.
BOOL CStationDetailDlg::IsModified() {
  return m_strStationName != m_strLoadedStationName || m_strWebURL != m_strLoadedWebURL ||
         m_strStreamURL != m_strLoadedStreamURL || m_strState != m_strLoadedState || m_strCity != m_strLoadedCity ||
         m_strComments != m_strLoadedComments || m_strBandwidth != m_strLoadedBandwidth ||
         m_nGenre != m_nLoadedGenre || m_nStationType != m_nLoadedStationType ||
         m_nPlayerType != m_nLoadedPlayerType || m_nStatus != m_nLoadedStatus || m_nCountry != m_nLoadedCountry ||
         m_nLanguage != m_nLoadedLanguage;
}

BOOL CStationDetailDlg::IsStreamURLFormat(const CString& strURL) {
  for (LPCSTR scheme : {"mms://", "mmst://", "http://", "https://", "rtsp://"})
    if (BeginsWithNoCase(strURL, scheme) && strURL.GetLength() > (int)strlen(scheme)) return TRUE;
  // A local file: a drive path, or an absolute path here.
  if (strURL.GetLength() > 3 && strURL.Mid(1, 2) == ":\\") return TRUE;
  // "/a" passes, while "/" and "//a" fail. In the drive test above, "C:\a" passes and the bare
  // "C:\" of three characters fails.
  return strURL.GetLength() > 1 && strURL[0] == '/' && strURL[1] != '/';
}

BOOL CStationDetailDlg::IsRealMediaURL(const CString& strURL) {
  CString path = strURL;
  // Query and fragment are cut first, so the ending tested is that of the path: "clip.rm?id=5#top"
  // becomes "clip.rm" and matches, which the whole text would not.
  for (char mark : {'?', '#'}) {
    const int at = path.Find(mark);
    if (at >= 0) path = path.Left(at);
  }
  return EndsWithNoCase(path, ".ra") || EndsWithNoCase(path, ".rm") || EndsWithNoCase(path, ".rmvb");
}

// The first failure decides the message: required fields come first, then lengths, then the
// address form, the player and the bandwidth. The limits are the largest lengths accepted, so a
// name of 249 characters passes and one of 250 fails.
CString CStationDetailDlg::CheckValues() {
  const BOOL catalogue = IsCatalogueSN(m_strSN);
  if (m_strStationName.IsEmpty()) return MsgFillStationName();
  if (!catalogue && m_strStreamURL.IsEmpty()) return MsgFillStreamUrl();
  if (m_strStationName.GetLength() > 249) return LoadText(IDS_STATION_NAME_TOO_LONG);
  if (m_strWebURL.GetLength() > 199) return LoadText(IDS_WEB_URL_TOO_LONG);
  if (m_strStreamURL.GetLength() > 199) return LoadText(IDS_STREAM_URL_TOO_LONG);
  if (m_strState.GetLength() > 49) return LoadText(IDS_STATE_TOO_LONG);
  if (m_strCity.GetLength() > 49) return LoadText(IDS_CITY_TOO_LONG);
  if (m_strComments.GetLength() > 249) return LoadText(IDS_COMMENTS_TOO_LONG);
  if (!catalogue && !IsStreamURLFormat(m_strStreamURL)) return MsgStreamUrlFormat();
  const CString player = GetPlayerTypeCode();
  // A kept player type passes although its code may be none of the three accepted below, but only
  // while its own entry is chosen. Without this, a station of such a type could not be saved after
  // a mere change of name.
  const BOOL kept = m_bKeepsPlayerType && IsKeptPlayerTypeChosen();
  if (!kept && player.CompareNoCase("PT1") != 0 && player.CompareNoCase("PT2") != 0 && player.CompareNoCase("PT3") != 0)
    return MsgUnsupportedPlayer();
  // The text must equal its number printed back: "128" passes, "0128" comes back without the zero
  // and fails, and so does "12k". An empty field is allowed.
  if (!m_strBandwidth.IsEmpty() && IntToString((int)StringToLong(m_strBandwidth)).CompareNoCase(m_strBandwidth) != 0)
    return MsgBandwidthNumeric();
  return "";
}

void CStationDetailDlg::Validate() {
  if (!UpdateData(TRUE)) return;
  // An unchanged station closes with IDOK without checks, question or write, so a stored row that
  // CheckValues would refuse can still be viewed and closed.
  if (!m_bNew && !IsModified()) {
    m_bConfirmed = TRUE;
    EndDialog(IDOK);
    return;
  }
  const CString failure = CheckValues();
  if (!failure.IsEmpty()) {
    ShowMessage(failure);
    return;
  }
  if (!ShowMessage(MsgProceedSave())) return;
  // SaveStation may already have shown a message for a particular cause; this general one follows
  // in either case.
  if (!SaveStation()) {
    ShowMessage(MsgSaveChannelFailed());
    return;
  }
  m_bConfirmed = TRUE;
  EndDialog(IDOK);
}

CString CStationDetailDlg::GetPlayerTypeCode() {
  CClientDBManager* manager = GetDBManager();
  CodeNameArray* types = manager ? manager->GetPlayerTypes() : nullptr;
  // Tested before the lookup is indexed, because the kept entry holds -1.
  if (IsKeptPlayerTypeChosen()) return m_strKeptPlayerType;
  if (!types || m_nPlayerType < 0 || m_nPlayerType >= (int)m_playerTypeEntries.size()) return "";
  return types->codes[m_playerTypeEntries[(size_t)m_nPlayerType]];
}

BOOL CStationDetailDlg::IsKeptPlayerTypeChosen() const {
  return m_nPlayerType >= 0 && m_nPlayerType < (int)m_playerTypeEntries.size() &&
         m_playerTypeEntries[(size_t)m_nPlayerType] == kKeptEntry;
}

// Moves a pair of probes towards the end of the taken numbers instead of trying them one by one.
// The result is a free number, not necessarily the lowest: with 120 taken and 60 free it returns
// 60 without looking below. With no number taken, the pair goes 120/60, 60/0, 0/0 and the result
// is 0. With only 0 taken, it narrows to 1/0 and the result is 1.
int CStationDetailDlg::FindFreeUserNumber(const std::function<int(int)>& probe) {
  int a = 120, b = 60, step = 60;
  int takenA = probe(a);
  if (takenA < 0) return -1;
  int takenB = probe(b);
  if (takenB < 0) return -1;
  // The halving can circle for ever on some patterns of taken numbers; past this many rounds,
  // or when it settles on a taken number, the numbers are tried in order instead.
  constexpr int kMaxRounds = 1000;
  int rounds = 0;
  do {
    if (++rounds > kMaxRounds) break;
    // Both taken means the end lies higher, so the pair moves up, at first from 120/60 to 180/120.
    if (takenA && takenB) {
      b = a;
      a += step;
    } else if (takenA) {
      // b is free and becomes the result: with a equal to b the loop ends after one more probe.
      a = b;
    } else if (takenB) {
      // A free a directly above a taken b is the border, and making them equal ends the loop.
      // Otherwise the gap is halved: 60/0 gives step 30, a = 59 and b = 29.
      if (a == b + 1) {
        b = a;
      } else {
        step = (a - b) / 2;
        a -= 1;
        b = (b + a) / 2;
      }
    } else {
      a = b;
      b -= step;
    }
    // Stepping down can pass zero: 29 less a step of 30 gives -1, and the numbers start at 0.
    if (a < 0) a = 0;
    if (b < 0) b = 0;
    takenA = probe(a);
    if (takenA < 0) return -1;
    takenB = probe(b);
    if (takenB < 0) return -1;
  } while (a > b);
  // More rounds than the limit means the loop was broken off, so a is not accepted then. The scan
  // below takes the lowest free number up to 99999, or gives -1 when none is left.
  if (rounds <= kMaxRounds && !takenA) return a;
  for (int n = 0; n <= kMaxUserNumber; ++n) {
    const int taken = probe(n);
    if (taken < 0) return -1;
    if (!taken) return n;
  }
  return -1;
}

// Searches for the number and writes the row within one transaction, and returns TRUE only after
// the commit. On failure the dialog's values stay as they are, so the user can try again.
BOOL CStationDetailDlg::SaveStation() {
  CClientDBManager* manager = GetDBManager();
  if (!manager) {
    ShowMessage(MsgStationDatabaseFailed());
    return FALSE;
  }
  // Opened first only to find out whether the table can be read at all.
  std::unique_ptr<CDaoRecordset> probeSet(manager->OpenRecordset(DBT_STATION, "select   * from station"));
  if (!probeSet) {
    ShowMessage(MsgStationDatabaseFailed());
    return FALSE;
  }
  probeSet->Close();
  probeSet.reset();

  CDaoDatabase* db = manager->m_pDatabase;
  CDaoWorkspace* workspace = db ? db->m_pWorkspace : nullptr;
  if (!workspace) {
    ShowMessage(MsgStationDatabaseFailed());
    return FALSE;
  }
  // Declared outside the try block so that the catch can close it before rolling back.
  std::unique_ptr<CDaoRecordset> set;
  BOOL inTransaction = FALSE;
  try {
    workspace->BeginTrans();
    inTransaction = TRUE;
    CString sn = m_strSN;
    if (m_bNew) {
      // Takes the write lock before the search, so that an editor saving at the same time in
      // another process waits and then finds this one's number taken.
      db->Execute("UPDATE Station SET StationSN = StationSN WHERE 1 = 0", dbFailOnError);
      // A recordset that cannot be opened must give -1 and not 0: taking it for free could lead to
      // a duplicate SN.
      const int number = FindFreeUserNumber([manager](int n) {
        std::unique_ptr<CDaoRecordset> rs(manager->OpenRecordset(DBT_STATION, StationBySN(MakeUserSN(USER_SN_PREFIX, n))));
        if (!rs) return -1;
        const int taken = rs->IsEOF() ? 0 : 1;
        rs->Close();
        return taken;
      });
      if (number < 0) {
        workspace->Rollback();
        return FALSE;
      }
      sn = MakeUserSN(USER_SN_PREFIX, number);
      // The SN was just found free, so this query matches no row; it only supplies a recordset for
      // AddNew.
      set.reset(manager->OpenRecordset(DBT_STATION, StationBySN(sn)));
      if (!set) {
        workspace->Rollback();
        return FALSE;
      }
      set->AddNew();
      auto* station = static_cast<CStationRecordset*>(set.get());
      // Set for a new row only. WriteValues leaves these three columns alone, so editing a
      // catalogue station does not turn it into a user's own.
      station->SetCategorySN(kUserCategory);
      station->SetStationSN(sn);
      station->SetIsUserDefined(TRUE);
    } else {
      // The row is opened again because it may have gone since LoadStation read it; in that case
      // nothing is written.
      set.reset(manager->OpenRecordset(DBT_STATION, StationBySN(sn)));
      if (!set || set->IsEOF()) {
        if (set) set->Close();
        workspace->Rollback();
        ShowMessage(MsgSaveStationFailed());
        return FALSE;
      }
      set->Edit();
    }
    auto* station = dynamic_cast<CStationRecordset*>(set.get());
    // Throwing sends a recordset of the wrong class through the catch below, which closes it and
    // rolls back.
    if (!station) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "The Station table gave another recordset.");
    WriteValues(*station);
    set->Update();
    set->Close();
    workspace->CommitTrans();
    // Taken over only after the commit: after a failure m_strSN is still empty, and the next
    // attempt searches for a number again.
    if (m_bNew) m_strSN = sn;
    return TRUE;
  } catch (CException* e) {
    // Each cleanup step has its own handler, so a failure in one neither skips the next nor
    // replaces the first exception, which is reported last. The catcher owns a CException pointer,
    // hence the Delete calls.
    if (set && set->IsOpen()) {
      try {
        set->Close();
      } catch (CException* inner) {
        inner->Delete();
      }
    }
    if (inTransaction) {
      try {
        workspace->Rollback();
      } catch (CException* inner) {
        inner->Delete();
      }
    }
    manager->ReportError(e);
    e->Delete();
    return FALSE;
  }
}

void CStationDetailDlg::WriteValues(CStationRecordset& station) {
  CClientDBManager* manager = GetDBManager();
  // With no lookup or no selection, these helpers give back the row's own value, so the column
  // keeps it. They index with the entry directly and must not be used for the player types, whose
  // kept entry is -1.
  auto id = [](IdNameArray* arr, const std::vector<int>& entries, int pos, long fallback) {
    return arr && pos >= 0 && pos < (int)entries.size() ? arr->ids[entries[(size_t)pos]] : fallback;
  };
  auto code = [](CodeNameArray* arr, const std::vector<int>& entries, int pos, const CString& fallback) {
    return arr && pos >= 0 && pos < (int)entries.size() ? arr->codes[entries[(size_t)pos]] : fallback;
  };
  station.SetGenreID(id(manager->GetGenres(), m_genreEntries, m_nGenre, station.GetGenreID()));
  station.SetStationTypeSN(
      code(manager->GetStationTypes(), m_stationTypeEntries, m_nStationType, station.GetStationTypeSN()));
  station.SetLanguageID(id(manager->GetLanguages(), m_languageEntries, m_nLanguage, station.GetLanguageID()));
  station.SetCountryID(id(manager->GetCountries(), m_countryEntries, m_nCountry, station.GetCountryID()));
  station.SetStationName(m_strStationName);
  station.SetCity(m_strCity);
  station.SetState(m_strState);
  station.SetUserComments(m_strComments);
  station.SetBandwidth(m_strBandwidth.IsEmpty() ? 0 : StringToLong(m_strBandwidth));
  station.SetQualityRank(m_nStatus + 1);
  // A saved station is listed, also one removed before and edited through the player.
  station.m_IsDeleted = FALSE;
  // The address decides for a new channel only; on an edit the player chosen in the list stands,
  // including a kept code.
  if (m_bNew && IsRealMediaURL(m_strStreamURL))
    station.SetPlayerTypeSN(kRealPlayerCode);
  else
    station.SetPlayerTypeSN(GetPlayerTypeCode());
  // m_strSN is still empty while a new channel is written, so its addresses are stored here.
  if (!IsCatalogueSN(m_strSN)) {
    station.SetWebURL(m_strWebURL);
    station.SetStreamURL(m_strStreamURL);
    station.SetLongStreamURL(m_strStreamURL);
  }
}

// Number 7 gives "USSN00007" with the editor's prefix. The search stops at 99999, so its scan
// never needs a sixth digit.
CString CStationDetailDlg::MakeUserSN(CString strPrefix, int nNumber) {
  CString sn;
  sn.Format("%s%05d", (LPCSTR)strPrefix, nNumber);
  return sn;
}

void CStationDetailDlg::OnCloseButton() {
  UpdateData(TRUE);
  BOOL leave = TRUE;
  // A new channel asks even when nothing was typed; an existing one asks only after a change.
  if (m_bNew)
    leave = ShowMessage(MsgDiscardStationInfo());
  else if (IsModified())
    leave = ShowMessage(MsgDiscardStationChanges());
  if (leave) OnCancel();
}

void CStationDetailDlg::OnOK() {
  if (m_bConfirmed)
    CSkinableDialog::OnOK();
  else
    CSkinableDialog::OnCancel();
}

// The empty handler ends the search through the message maps, so a mouse move handler in a base
// class's map does not run.
void CStationDetailDlg::OnMouseMove(UINT nFlags, CPoint point) {}

// The program's fixed names and texts shared by several parts, and the few settings that stand
// beside them (the database password, the update key and the server hosts).
//
// The constants are constexpr literals: they exist before any code runs, so they are safe to read
// from static initialisation in any translation unit. They convert to CString where one is needed.
#pragma once

#include "core/String.h"

// The product name is defined first: the names built from it follow it.
#define QV_PRODUCT_NAME_TEXT "Quovantero"
#define QV_COMPANY_KEY_TEXT "SOFTWARE\\Tessmark\\"

// Product and registry names.
inline constexpr char PRODUCT_NAME[] = QV_PRODUCT_NAME_TEXT;
inline constexpr char PRODUCT_KEY[] = QV_COMPANY_KEY_TEXT QV_PRODUCT_NAME_TEXT;  // under HKEY_LOCAL_MACHINE
inline constexpr char SETTING_LOAD_PROGRAM_STEPS[] = "load_program_steps";
inline constexpr char SETTING_WMP_CONTROL_STEPS[] = "wmp_control_steps";
inline constexpr char SETTING_RM_CONTROL_STEPS[] = "rm_control_steps";
inline constexpr char SETTING_VALUE_THREE[] = "valueThree";
inline constexpr char SETTING_VALUE_FOUR[] = "valueFour";
inline constexpr char SETTING_VALUE_FIVE[] = "valueFive";
inline constexpr char SETTING_VALUE_SIX[] = "valueSix";
inline constexpr char SETTING_VALUE_SEVEN[] = "valueSeven";
inline constexpr char SETTING_VALUE_TWELVE[] = "valueTwelve";
inline constexpr char SETTING_VALUE_THIRTEEN[] = "valueThirteen";
inline constexpr char SETTING_VALUE_FOURTEEN[] = "valueFourteen";
inline constexpr char SETTING_VALUE_FIFTEEN[] = "valueFifteen";
inline constexpr char SETTING_VALUE_SIXTEEN[] = "valueSixteen";

// Command line: the switch that carries a scheduled-task id.
inline constexpr char SWITCH_TASK_ID[] = "id";

// Stream address prefixes, compared without regard to case. RTSPU only for the control bar.
inline constexpr char STREAM_PREFIX_MMS[] = "mms://";
inline constexpr char STREAM_PREFIX_HTTP[] = "http://";
inline constexpr char STREAM_PREFIX_RTSP[] = "rtsp://";
inline constexpr char STREAM_PREFIX_MMST[] = "mmst://";
inline constexpr char STREAM_PREFIX_RTSPU[] = "rtspu://";

// Link-target keys of the Banner table.
inline constexpr char LINK_BT000[] = "BT000";
inline constexpr char LINK_BT001[] = "BT001";
inline constexpr char LINK_BT002[] = "BT002";
inline constexpr char LINK_BT004[] = "BT004";
inline constexpr char LINK_BT005[] = "BT005";
inline constexpr char LINK_BT006[] = "BT006";
inline constexpr char LINK_BT007[] = "BT007";
inline constexpr char LINK_BT008[] = "BT008";
inline constexpr char LINK_BT011[] = "BT011";
inline constexpr char LINK_BT013[] = "BT013";
inline constexpr char LINK_BT016[] = "BT016";  // also the station report address
inline constexpr char LINK_BT017[] = "BT017";
inline constexpr char LINK_BT018[] = "BT018";
inline constexpr char LINK_BT019[] = "BT019";

// SN prefixes and fixed SN values.
inline constexpr char SN_PREFIX_CATALOGUE[] = "SSN";
inline constexpr char SN_PREFIX_USER[] = "USSN";
inline constexpr char CATEGORY_SN_USER_CHANNEL[] = "CSN0001";

// Marker value of the Station column DeleteAt.
inline constexpr char DELETE_AT_POPULAR[] = "popular";

// Table names of the channel database.
inline constexpr char TABLE_BANNER[] = "Banner";
inline constexpr char TABLE_COUNTRY[] = "Country";
inline constexpr char TABLE_GENRE[] = "Genre";
inline constexpr char TABLE_LANGUAGE[] = "Language";
inline constexpr char TABLE_VIDEO_SEARCH_LINK[] = "VideoSearchLink";
inline constexpr char TABLE_PLAYER_TYPE[] = "PlayerType";
inline constexpr char TABLE_STATION_TYPE[] = "StationType";
inline constexpr char TABLE_UPDATE_DB[] = "UpdateDB";
inline constexpr char TABLE_STATION[] = "Station";
inline constexpr char TABLE_CATEGORY[] = "Category";

// Live update and table update: the fixed paths on the servers and the saved installers.
inline constexpr char LIVE_UPDATE_PAGE_PATH[] = "/standalone/pages/zqv2/update/update.html";
inline constexpr char UPDATE_CONNECTOR_PATH[] = "/standalone/connection/DatabaseUpdateConnector.php";
inline constexpr char UPDATE_EXE_FILE[] = "update_exe.exe";
inline constexpr char UPDATE_DLL_FILE[] = "update_dll.exe";

// Texts of the info page.
inline constexpr char INFO_FONT_TAHOMA[] = "TAHOMA";
inline constexpr char INFO_FONT_SYSTEM[] = "System";
inline constexpr char INFO_GIF_RESOURCE_TYPE[] = "GIF";
inline constexpr char INFO_TITLE_LOADING[] = "Loading";
inline constexpr char INFO_TITLE_STAND_BY[] = "Please Stand By..";
inline constexpr char INFO_TITLE_UNAVAILABLE[] = "Channel Unavailable";

// Defined for completeness; nothing reads these.
inline constexpr char PROGRAM_EXE_NAME[] = QV_PRODUCT_NAME_TEXT ".exe";
inline constexpr char PROGRAM_FILES_FOLDER[] = "Program Files\\Tessmark\\";
inline constexpr char RECORD_FOLDER_NAME[] = "record";
inline constexpr char RECORD_DEFAULT_PATH[] = "c:\\record";
inline constexpr char RECORD_EXTENSION_TVO[] = ".tvo";
inline constexpr char RECORD_EXTENSION_TVL[] = ".tvl";
inline constexpr char PLAY_TEXT[] = "play";
inline constexpr char PLAY_TEXT_2[] = "play";
inline constexpr char SETTING_VALUE_ONE[] = "valueOne";
inline constexpr char SETTING_VALUE_TWO[] = "valueTwo";
inline constexpr char SETTING_VALUE_EIGHT[] = "valueEight";
inline constexpr char SETTING_VALUE_NINE[] = "valueNine";
inline constexpr char SETTING_VALUE_TEN[] = "valueTen";
inline constexpr char SETTING_VALUE_ELEVEN[] = "valueEleven";
inline constexpr char SETTING_RECORD_DIR_PATH[] = "RecordDirPath";
inline constexpr char SETTING_RECORD_SIZE_MAX[] = "RecordSizeMax";
inline constexpr char SETTING_RECORD_TIME_MAX[] = "RecordTimeMax";
inline constexpr char FLASH_LOADER_PAGE[] = "HelpFiles/flashloader.html";
inline constexpr char DELETE_AT_UPDATED[] = "updated";
inline constexpr char DELETE_AT_POPULAR_UPDATED[] = "popular_updated";
inline constexpr char CATEGORY_SN_NONE[] = "CSN0000";
inline constexpr char SN_PREFIX_CATEGORY[] = "CSN";
inline constexpr char SN_PREFIX_USER_CATEGORY[] = "UCSN";
inline constexpr char LINK_BT009[] = "BT009";
inline constexpr char TABLE_DESCRIPTION[] = "Description";
inline constexpr char TABLE_MY_FAVOUR[] = "MyFavour";
inline constexpr char TABLE_HISTORY[] = "History";
inline constexpr char TABLE_MY_FAVOUR_LINK[] = "MyFavourLink";
inline constexpr char TABLE_SCHEDULE_TASK[] = "ScheduleTask";
inline constexpr char TABLE_TABLE_VERSIONS[] = "TableVersions";
inline constexpr char TABLE_MODE_TYPE[] = "ModeType";
inline constexpr char DATABASE_TEXT[] = "Database";
inline constexpr char ERROR_REPORT_PAGE_PATH[] = "/standalone/pages/reportError.php";
inline constexpr char SUPPORT_PAGE_PATH[] = "/standalone/pages/support.html";
inline constexpr char EIGHT_SPACES[] = "        ";
inline constexpr int UNUSED_CONSTANT_220 = 220;

// Settings with their defaults in one place (Constants.cpp), each overridable by an environment
// variable: QUOVANTERO_DB_PASSWORD, QUOVANTERO_UPDATE_KEY, QUOVANTERO_UPDATE_HOST,
// QUOVANTERO_DOWNLOAD_HOST. The password is the key of the channel database files in use; it is
// never logged, shown or written anywhere.
CString GetDatabasePassword();
// The update signing public key (Ed25519, base64); empty means no download verifies.
CString GetUpdatePublicKey();
// Host (and optional ":port") of the update server and of the download server.
CString GetUpdateServerHost();
CString GetDownloadServerHost();

// Addresses built from the hosts.
// "http://" + download host + LIVE_UPDATE_PAGE_PATH.
CString GetLiveUpdatePageUrl();
// Update host + UPDATE_CONNECTOR_PATH, without a scheme.
CString GetUpdateConnectorLocation();
// Not used by the program.
CString GetErrorReportPageUrl();
CString GetSupportPageUrl();

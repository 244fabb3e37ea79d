/*
 * Builds message texts and hands each back as a CString by value. Most functions pass one string
 * id from resource.h to Load, which reads the text afresh on each call, so nothing is cached and a
 * later call follows a switch of the resource module. The functions that take arguments join a
 * loaded text, or a fixed English sentence, with a channel name, group, file or number. Names
 * mostly pass through Named first, which bounds their length. There is no shared state and no
 * required order of calls, but the texts come from whichever resource module is current at that
 * moment.
 */
#include "foundation/MessageTexts.h"

#include "resource.h"

namespace {

// From the current resource module only: the active language module, else the program.
CString Load(UINT id) {
  // Starts empty, and the result of LoadString is not looked at, so a caller is never told that an
  // id could not be loaded. The returned string is a copy: it keeps its language when the resource
  // module changes later.
  CString text;
  text.LoadString(id);
  return text;
}

// A station's name as a message names it: a name of any length (an older database may hold one)
// would push the rest of the message out of its box.
constexpr int kMaxNameBytes = 128;
// The limit counts bytes, not letters. A name of 128 bytes passes unchanged; one of 129 bytes is
// cut to at most 128 and gets three dots, so the result never exceeds 131 bytes.
CString Named(const CString& name) {
  return name.GetLength() > kMaxNameBytes ? name.Left(kMaxNameBytes) + "..." : name;  // Left keeps whole letters
}

}  // namespace

CString MsgSupportUrl() { return Load(IDS_SUPPORT_URL); }
CString MsgRealMediaInitFailed() { return Load(IDS_REAL_MEDIA_INIT_FAILED); }
CString MsgWindowsMediaInitFailed() { return Load(IDS_WINDOWS_MEDIA_INIT_FAILED); }
CString MsgSearchCriteriaEmpty() { return Load(IDS_SEARCH_CRITERIA_EMPTY); }
CString MsgFillGroupName() { return Load(IDS_FILL_GROUP_NAME); }
CString MsgProceedSaveChanges() { return Load(IDS_PROCEED_SAVE_CHANGES); }
CString MsgSaveGroupNameFailed() { return Load(IDS_SAVE_GROUP_NAME_FAILED); }
CString MsgDiscardChanges() { return Load(IDS_DISCARD_CHANGES); }
CString MsgFavouritesLoadFailed() { return Load(IDS_FAVOURITES_LOAD_FAILED); }
CString MsgCategoryLoadFailed() { return Load(IDS_CATEGORY_LOAD_FAILED); }
CString MsgCountryLoadFailed() { return Load(IDS_COUNTRY_LOAD_FAILED); }
CString MsgGenreLoadFailed() { return Load(IDS_GENRE_LOAD_FAILED); }
CString MsgLanguageLoadFailed() { return Load(IDS_LANGUAGE_LOAD_FAILED); }
CString MsgStationTypesLoadFailed() { return Load(IDS_STATION_TYPES_LOAD_FAILED); }
CString MsgNoGroupSelected() { return Load(IDS_NO_GROUP_SELECTED); }
CString MsgGroupNotEmpty() { return Load(IDS_GROUP_NOT_EMPTY); }
CString MsgProceedDeletion() { return Load(IDS_PROCEED_DELETION); }
CString MsgDuplicateGroupMatch() { return Load(IDS_DUPLICATE_GROUP_MATCH); }
CString MsgNoGroupFound() { return Load(IDS_NO_GROUP_FOUND); }
CString MsgDuplicateName() { return Load(IDS_DUPLICATE_NAME); }
// Uses the same string id as MsgFavouritesLoadFailed, so an edit or translation of that resource
// changes both messages.
CString MsgMyFavouritesLoadFailed() { return Load(IDS_FAVOURITES_LOAD_FAILED); }
CString MsgSaveTaskFailed() { return Load(IDS_SAVE_TASK_FAILED); }
CString MsgNothingPlaying() { return Load(IDS_NOTHING_PLAYING); }
CString MsgConnectionOffline() { return Load(IDS_CONNECTION_OFFLINE); }
CString MsgStationNotInDatabase() { return Load(IDS_STATION_NOT_IN_DATABASE); }
CString MsgMultipleStationRecords() { return Load(IDS_MULTIPLE_STATION_RECORDS); }
CString MsgInvalidUrl() { return Load(IDS_INVALID_URL); }
CString MsgChannelNotFound() { return Load(IDS_CHANNEL_NOT_FOUND); }
CString MsgStopCurrentStream() { return Load(IDS_STOP_CURRENT_STREAM); }
CString MsgRecordingUnavailable() { return Load(IDS_RECORDING_UNAVAILABLE); }
CString MsgRecordingComplete() { return Load(IDS_RECORDING_COMPLETE); }
CString MsgStopRecording() { return Load(IDS_STOP_RECORDING); }
CString MsgRecordingStopping() { return Load(IDS_RECORDING_STOPPING); }
CString MsgDiscardTask() { return Load(IDS_DISCARD_TASK); }
CString MsgSaveScheduleFailed() { return Load(IDS_SAVE_SCHEDULE_FAILED); }
CString MsgTaskRunning() { return Load(IDS_TASK_RUNNING); }
CString MsgNoTaskSelected() { return Load(IDS_NO_TASK_SELECTED); }
CString MsgCreateDirectory() { return Load(IDS_CREATE_DIRECTORY); }
CString MsgOverwriteFile() { return Load(IDS_OVERWRITE_FILE); }
CString MsgFillSearchCriteria() { return Load(IDS_FILL_SEARCH_CRITERIA); }
CString MsgLoadingProgramFailed() { return Load(IDS_LOADING_PROGRAM_FAILED); }
CString MsgMainContainerFailed() { return Load(IDS_MAIN_CONTAINER_FAILED); }
CString MsgNoChannelSelected() { return Load(IDS_NO_CHANNEL_SELECTED); }
CString MsgChannelNotInDatabase() { return Load(IDS_CHANNEL_NOT_IN_DATABASE); }
CString MsgDeleteChannel() { return Load(IDS_DELETE_CHANNEL); }
CString MsgRemoveFavourite() { return Load(IDS_REMOVE_FAVOURITE); }
CString MsgRemoveFromHistory() { return Load(IDS_REMOVE_FROM_HISTORY); }
CString MsgNoMatchingRecords() { return Load(IDS_NO_MATCHING_RECORDS); }
CString MsgDiscardStationChanges() { return Load(IDS_DISCARD_STATION_CHANGES); }
CString MsgDiscardStationInfo() { return Load(IDS_DISCARD_STATION_INFO); }
CString MsgSaveStationFailed() { return Load(IDS_SAVE_STATION_FAILED); }
CString MsgStationDatabaseFailed() { return Load(IDS_STATION_DATABASE_FAILED); }
CString MsgFillStationName() { return Load(IDS_FILL_STATION_NAME); }
CString MsgFillStreamUrl() { return Load(IDS_FILL_STREAM_URL); }
CString MsgStreamUrlFormat() { return Load(IDS_STREAM_URL_FORMAT); }
CString MsgUnsupportedPlayer() { return Load(IDS_UNSUPPORTED_PLAYER); }
CString MsgBandwidthNumeric() { return Load(IDS_BANDWIDTH_NUMERIC); }
CString MsgProceedSave() { return Load(IDS_PROCEED_SAVE); }
CString MsgSaveChannelFailed() { return Load(IDS_SAVE_CHANNEL_FAILED); }
CString MsgOptionStartWithWindows() { return Load(IDS_OPTION_START_WITH_WINDOWS); }
CString MsgOptionStartWithExplorer() { return Load(IDS_OPTION_START_WITH_EXPLORER); }
CString MsgOptionAlwaysOnTop() { return Load(IDS_OPTION_ALWAYS_ON_TOP); }
CString MsgOptionHideAtStart() { return Load(IDS_OPTION_HIDE_AT_START); }
CString MsgOptionPromptScheduledPlay() { return Load(IDS_OPTION_PROMPT_SCHEDULED_PLAY); }
CString MsgOptionPromptScheduledRecord() { return Load(IDS_OPTION_PROMPT_SCHEDULED_RECORD); }
CString MsgOptionPromptSwitchMedia() { return Load(IDS_OPTION_PROMPT_SWITCH_MEDIA); }
CString MsgOptionUpdateNow() { return Load(IDS_OPTION_UPDATE_NOW); }
CString MsgOptionOnlineHelp() { return Load(IDS_OPTION_ONLINE_HELP); }
CString MsgOptionAbout() { return Load(IDS_OPTION_ABOUT); }
CString MsgOptionHidePointer() { return Load(IDS_OPTION_HIDE_POINTER); }
CString MsgReportThanks() { return Load(IDS_REPORT_THANKS); }
CString MsgNewDatabaseVersion() { return Load(IDS_NEW_DATABASE_VERSION); }
CString MsgOptionLiveUpdate() { return Load(IDS_OPTION_LIVE_UPDATE); }

// The file goes in at full length, without Named, so the whole of it stays readable. The space and
// the exclamation mark are added here; the resource needs to hold only the words before the file.
CString MsgLocalFileMissing(const CString& file) { return Load(IDS_LOCAL_FILE_MISSING) + " " + file + "!"; }

CString MsgPlayScheduledChannel(const CString& name) { return Load(IDS_PLAY_SCHEDULED_CHANNEL) + ": " + Named(name); }

// This sentence and the next three are fixed English and do not go through Load, so they stay the
// same whichever language module is active. Only the channel's name is bounded by Named; the group
// goes in whole.
CString MsgChannelAddedToGroup(const CString& name, const CString& group) {
  return "The channel: " + Named(name) + " is added to group: " + group + "!";
}

CString MsgAddToGroupFailed(const CString& name, const CString& group) {
  return "Failed to add channel: " + Named(name) + " to group: " + group + "!";
}

CString MsgAlreadyInGroup(const CString& name, const CString& group) {
  return "Channel: " + Named(name) + " is already inside group: " + group + "!";
}

CString MsgChannelAddedToOtherGroup(const CString& name, const CString& group) {
  return "The channel: " + Named(name) + " is added to other group: " + group + "!";
}

// The name follows the loaded text, so a translation has to read correctly with the name last and
// the question mark directly after it.
CString MsgPlayChannelQuestion(const CString& name) { return Load(IDS_PLAY_CHANNEL_QUESTION) + " " + Named(name) + "?"; }

// Has a tighter limit of its own instead of the one in Named. A name of 20 bytes is shown whole;
// one of 21 bytes becomes at most 17 bytes plus three dots, which is again no more than 20.
CString MsgChannelUnavailable(const CString& name) {
  // Lengths count bytes; Left never splits a UTF-8 sequence, so the cut may be a little shorter.
  CString shown = name.GetLength() > 20 ? name.Left(17) + "..." : name;
  return shown + " " + Load(IDS_CHANNEL_UNAVAILABLE);
}

// Here the name comes first, so the resource has to be worded as the rest of a sentence that
// begins with it.
CString MsgNotRecordable(const CString& name) { return Named(name) + " " + Load(IDS_NOT_RECORDABLE); }

// The number arrives as text and is inserted as it is; the limit itself is neither known nor
// checked here.
CString MsgRecordingLimit(const CString& number) {
  return "Only maximum " + number + " recording processes are allowed at the same time!";
}

// Maps the modes 1 to 8 onto eight consecutive string ids: mode 1 loads IDS_LIST_MODE_FIRST, mode
// 3 loads IDS_LIST_MODE_FIRST + 2 and mode 8 loads IDS_LIST_MODE_FIRST + 7. The ids must therefore
// stay adjacent and in mode order in resource.h.
CString MsgListModeTitle(int mode) {
  // Must come before the id is computed: mode 0 would otherwise load the string just before the
  // first title, and mode 9 the one after the last. Other modes give an empty title.
  if (mode < 1 || mode > 8) return CString();
  return Load(IDS_LIST_MODE_FIRST + (UINT)(mode - 1));
}

/*
 * Pins the wording of the messages the program shows, byte for byte. Fixed texts are compared
 * through a table of functions, composed texts with the names put into them, and long station
 * names at the exact byte where they are cut. The functions take their texts from the resource
 * module that is current at the time of the call, a setting the tests share. The last test swaps
 * that module for a small one of its own, so it has to put the old one back, or a test running
 * later in the same process would read the wrong texts.
 */
#include "foundation/MessageTexts.h"

#include <gtest/gtest.h>

#include <string>

#include "resource.h"
#include "system/Resources.h"

namespace {

// Each row expects the complete text, so a trailing space, a space before a full stop or a line
// feed inside a text counts. Two functions may share one wording, as MsgProceedSaveChanges and
// MsgProceedSave do. Each still has its own row, so a change behind one of them is reported under
// its own name.
TEST(MessageTextsTest, PlainTextsComeFromTheStringTableExactly) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the messages in this table take no arguments.
    // Messages that need a name or a number have other signatures and are tested further down.
    CString (*fn)();
    const char* text;
  } cases[] = {
      {"MsgRealMediaInitFailed", MsgRealMediaInitFailed, "Program failed to initialize the control for Real Media."},
      {"MsgWindowsMediaInitFailed", MsgWindowsMediaInitFailed, "Program failed to initialize the control for Windows Media."},
      {"MsgSearchCriteriaEmpty", MsgSearchCriteriaEmpty, "Please fill in your search criteria."},
      {"MsgFillGroupName", MsgFillGroupName, "Please fill in the Group Name."},
      {"MsgProceedSaveChanges", MsgProceedSaveChanges, "Proceed to save the changes made?"},
      {"MsgSaveGroupNameFailed", MsgSaveGroupNameFailed, "Program failed to save the group name!"},
      {"MsgDiscardChanges", MsgDiscardChanges, "Any changes made will not be saved. Proceed?"},
      {"MsgFavouritesLoadFailed", MsgFavouritesLoadFailed, "Program has encountered problems while retrieving data for My Favorite Channels!"},
      {"MsgCategoryLoadFailed", MsgCategoryLoadFailed, "Program has encountered problems while retrieving data for My Category!"},
      {"MsgCountryLoadFailed", MsgCountryLoadFailed, "Program has encountered problems while retrieving data for Country!"},
      {"MsgGenreLoadFailed", MsgGenreLoadFailed, "Program has encountered problems while retrieving data for Genre!"},
      {"MsgLanguageLoadFailed", MsgLanguageLoadFailed, "Program has encountered problems while retrieving data for Language!"},
      {"MsgStationTypesLoadFailed", MsgStationTypesLoadFailed, "Program was unable to load the list of Station types from database!"},
      {"MsgNoGroupSelected", MsgNoGroupSelected, "No group was selected! Please select a group."},
      {"MsgGroupNotEmpty", MsgGroupNotEmpty, "Please remove the Station links in this group before deletion."},
      {"MsgProceedDeletion", MsgProceedDeletion, "Proceed with deletion?"},
      {"MsgDuplicateGroupMatch", MsgDuplicateGroupMatch, "Program found more than 1 matched group names!"},
      {"MsgNoGroupFound", MsgNoGroupFound, "Program was not able to find any group!"},
      {"MsgDuplicateName", MsgDuplicateName, "Duplicate name found! Please try other names."},
      {"MsgMyFavouritesLoadFailed", MsgMyFavouritesLoadFailed, "Program has encountered problems while retrieving data for My Favorite Channels!"},
      {"MsgSaveTaskFailed", MsgSaveTaskFailed, "Program could not save the task!"},
      {"MsgNothingPlaying", MsgNothingPlaying, "Program is not playing any medias now."},
      {"MsgConnectionOffline", MsgConnectionOffline, "Program has detected that your Internet connection might be offline. Click Cancel to ignore this message and continue playing this channel."},
      {"MsgStationNotInDatabase", MsgStationNotInDatabase, "Information for this station was not found in the database. Please try to update your Quovantero database to watch the latest channels."},
      {"MsgMultipleStationRecords", MsgMultipleStationRecords, "Program found multi-records for this channel!"},
      {"MsgInvalidUrl", MsgInvalidUrl, "The URL link is not valid!"},
      {"MsgChannelNotFound", MsgChannelNotFound, "The selected channel could not be found. Your database may be out of date. Kindly update the channel database by clicking on the 'Globe' button on the bottom bar."},
      {"MsgStopCurrentStream", MsgStopCurrentStream, "There is a media stream playing at the moment. Would you like to stop it and change to your new selection?"},
      {"MsgRecordingUnavailable", MsgRecordingUnavailable, "Recording is currently unavailable!"},
      {"MsgRecordingComplete", MsgRecordingComplete, "Recording is complete!"},
      {"MsgStopRecording", MsgStopRecording, "Do you wish to stop the current recording task?"},
      {"MsgRecordingStopping", MsgRecordingStopping, "Please wait while the recording is being stopped!"},
      {"MsgDiscardTask", MsgDiscardTask, "Are you sure you do not wish to save the task?"},
      {"MsgSaveScheduleFailed", MsgSaveScheduleFailed, "Program could not save the schedule!"},
      {"MsgTaskRunning", MsgTaskRunning, "The task is currently running! Please stop it first."},
      {"MsgNoTaskSelected", MsgNoTaskSelected, "No scheduled task was selected! Please select a scheduled task."},
      {"MsgCreateDirectory", MsgCreateDirectory, "The directory you specified does not exist! Create it now?"},
      {"MsgOverwriteFile", MsgOverwriteFile, "A file with the same name exists! Would you like to overwrite it?"},
      {"MsgFillSearchCriteria", MsgFillSearchCriteria, "Please fill in your search criteria."},
      {"MsgLoadingProgramFailed", MsgLoadingProgramFailed, "Loading program failed! Please try again."},
      {"MsgMainContainerFailed", MsgMainContainerFailed, "Program could not initialize the main container!"},
      {"MsgNoChannelSelected", MsgNoChannelSelected, "No channel was selected! Please select a channel."},
      {"MsgChannelNotInDatabase", MsgChannelNotInDatabase, "Program could not find the channel in the Database!"},
      {"MsgDeleteChannel", MsgDeleteChannel, "Are you sure you wish to delete this channel? The links in other groups will also be removed!"},
      {"MsgRemoveFavourite", MsgRemoveFavourite, "Do you wish to remove this station from your favourites?"},
      {"MsgRemoveFromHistory", MsgRemoveFromHistory, "Remove this channel from history list?"},
      {"MsgNoMatchingRecords", MsgNoMatchingRecords, "No matching records found. Please change your search criteria!"},
      {"MsgDiscardStationChanges", MsgDiscardStationChanges, "Are you sure you do not wish to save the modifications to this channel?"},
      {"MsgDiscardStationInfo", MsgDiscardStationInfo, "Are you sure you do not wish to save this channel information?"},
      {"MsgSaveStationFailed", MsgSaveStationFailed, "Program was not able save changes for the station in Database!"},
      {"MsgStationDatabaseFailed", MsgStationDatabaseFailed, "Program could not retrieve the Station Database!"},
      {"MsgFillStationName", MsgFillStationName, "Please fill in values for 'Station Name' ."},
      {"MsgFillStreamUrl", MsgFillStreamUrl, "Please fill in values for 'Stream URL' ."},
      {"MsgStreamUrlFormat", MsgStreamUrlFormat, "'Stream URL' format is incorrect!\n(Eg. mms://***,  http://***, rtsp://***)"},
      {"MsgUnsupportedPlayer", MsgUnsupportedPlayer, "Quovantero currently only supports 'RM Player', 'WMP Player' and 'Flash Player'.\n Please select one of them."},
      {"MsgBandwidthNumeric", MsgBandwidthNumeric, "Please fill in numerical values for Bandwidth."},
      {"MsgProceedSave", MsgProceedSave, "Proceed to save the changes made?"},
      {"MsgSaveChannelFailed", MsgSaveChannelFailed, "Program could not save the channel information!"},
      {"MsgOptionStartWithWindows", MsgOptionStartWithWindows, "Start Program on Windows Startup"},
      {"MsgOptionStartWithExplorer", MsgOptionStartWithExplorer, "Start Program with Channels Explorer "},
      {"MsgOptionAlwaysOnTop", MsgOptionAlwaysOnTop, "Always on top"},
      {"MsgOptionHideAtStart", MsgOptionHideAtStart, "Do not show Program when it starts"},
      {"MsgOptionPromptScheduledPlay", MsgOptionPromptScheduledPlay, "Prompt me before playing back a scheduled channel"},
      {"MsgOptionPromptScheduledRecord", MsgOptionPromptScheduledRecord, "Prompt me before recording a scheduled channel"},
      {"MsgOptionPromptSwitchMedia", MsgOptionPromptSwitchMedia, "Prompt me before switching media"},
      {"MsgOptionUpdateNow", MsgOptionUpdateNow, "Update Now"},
      {"MsgOptionOnlineHelp", MsgOptionOnlineHelp, "View Online Help"},
      {"MsgOptionAbout", MsgOptionAbout, "About Quovantero"},
      {"MsgOptionHidePointer", MsgOptionHidePointer, "Hide the mouse pointer when playing a channel"},
      {"MsgReportThanks", MsgReportThanks, "Thank you. The reported link will be fixed and you would be automatically updated by our servers."},
      {"MsgNewDatabaseVersion", MsgNewDatabaseVersion, "There is a new version of Database to update. Update it now?"},
      {"MsgOptionLiveUpdate", MsgOptionLiveUpdate, "Enable Database Live Update"},
  };
  // The CString returned by the call is a temporary that lives until the comparison has finished,
  // so the character pointer taken from it stays valid. The name is streamed because the loop
  // reports the same source line for whichever row fails.
  for (const Case& c : cases) EXPECT_STREQ(c.fn(), c.text) << c.name;
  // Only the first eight characters, the scheme, are fixed here, so the rest of the address can
  // change without breaking the test. On failure the full address is printed.
  EXPECT_TRUE(MsgSupportUrl().Left(8) == "https://") << MsgSupportUrl().GetString();
}

TEST(MessageTextsTest, ComposedTextsJoinTheirPiecesExactly) {
  // The literal is split after \x9C because a hex escape takes in as many hex digits as follow it.
  // The b and e of "ber" are hex digits and would otherwise become part of the escape.
  const CString name("Radio \xC3\x9C" "ber");  // a name with a two-byte character
  const CString group("News");
  struct Case {
    // The messages are built while the array is initialized, and each row owns its result, so
    // nothing dangles when the loop reads them later. The last two rows pass empty names: the
    // fixed pieces are joined all the same, which leaves two spaces in "The channel:  is added".
    CString actual;
    const char* expected;
  } cases[] = {
      {MsgLocalFileMissing("/media/clip.asf"), "Program cannot find the local file: /media/clip.asf!"},
      {MsgPlayScheduledChannel(name), "Program is going to play scheduled channel: Radio \xC3\x9C" "ber"},
      {MsgChannelAddedToGroup(name, group), "The channel: Radio \xC3\x9C" "ber is added to group: News!"},
      {MsgAddToGroupFailed(name, group), "Failed to add channel: Radio \xC3\x9C" "ber to group: News!"},
      {MsgAlreadyInGroup(name, group), "Channel: Radio \xC3\x9C" "ber is already inside group: News!"},
      {MsgChannelAddedToOtherGroup(name, group), "The channel: Radio \xC3\x9C" "ber is added to other group: News!"},
      {MsgPlayChannelQuestion(name), "Do you wish to play channel: Radio \xC3\x9C" "ber?"},
      {MsgNotRecordable(name), "Radio \xC3\x9C" "ber is currently not available to be recorded."},
      {MsgRecordingLimit("3"), "Only maximum 3 recording processes are allowed at the same time!"},
      {MsgLocalFileMissing(""), "Program cannot find the local file: !"},
      {MsgChannelAddedToGroup("", ""), "The channel:  is added to group: !"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.actual, c.expected);
}

// The name may take up 20 bytes, and here the dots count towards that limit: a name of 21 bytes
// keeps 17 and gains three dots, which makes 20 again. Where byte 17 falls inside a character, the
// cut moves back to the start of that character. Sixteen letters followed by a two-byte character
// thus keep 16 bytes, and fifteen letters followed by a three-byte one keep 15. The limit counts
// bytes and not characters, so ten two-byte characters just fit.
TEST(MessageTextsTest, ChannelUnavailableCutsLongNamesWithoutSplittingACharacter) {
  // The text after the name is the same in every row, since only the name is ever shortened. It
  // ends in a space, which the comparison includes.
  const char* tail = " is currently unavailable. This may be due to connectivity or firewall issues. Please try again later. ";
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {
      {"", ""},
      {"Short", "Short"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},                // 20 bytes stay whole
      {"ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQ..."},               // 21 become 17 + "..."
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQ..."},
      {"ABCDEFGHIJKLMNOP\xC3\xA9XYZ", "ABCDEFGHIJKLMNOP..."},            // bytes 17-18 are one character
      {"ABCDEFGHIJKLMNO\xE2\x82\xACXYZ", "ABCDEFGHIJKLMNO..."},          // bytes 16-18 are one character
      {"ABCDEFGHIJKLMNOPQ\xC3\xA9YZ", "ABCDEFGHIJKLMNOPQ..."},           // the cut falls before it
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",  // 20 bytes
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(MsgChannelUnavailable(c.name), CString(c.shown) + tail) << c.name;
}

// A message names a station by at most the first 128 bytes of its name, so that the rest of the
// message still shows in its box whatever the name's length.
TEST(MessageTextsTest, MessagesNamingAStationCutALongNameWithoutSplittingACharacter) {
  // These two lengths sit on both sides of the limit. The 128-byte name fills it exactly and stays
  // whole, while the 127-byte one leaves room for a single byte, so that a two-byte character
  // added to it straddles the cut.
  const std::string a128(128, 'a'), a127(127, 'a');
  // Unlike in the unavailable message, the dots come on top of the limit here: 129 plain bytes
  // become 128 plus three dots, 131 in all. With the straddling character the name is also 129
  // bytes long, but a cut at 128 would keep half of that character, so it falls back to 127. The
  // row of 128000 bytes shows that the result does not grow with the input.
  struct Case {
    std::string name, shown;
  } cases[] = {
      {a128, a128},
      {a128 + "b", a128 + "..."},
      {a127 + "\xC3\xA9", a127 + "..."},  // bytes 128-129 are one character
      {std::string(128000, 'n'), std::string(128, 'n') + "..."},
  };
  // Every row goes through all seven messages that carry a station name, because each one has to
  // apply the cut itself or through a shared helper. A new message that names a station belongs in
  // this list too.
  for (const Case& c : cases) {
    const CString name(c.name.c_str());
    const std::string shown = c.shown;
    // Both sides are turned into std::string so that the expected text can be assembled with + and
    // the comparison covers the whole content.
    EXPECT_EQ(std::string(MsgChannelAddedToGroup(name, "Favourites")), "The channel: " + shown + " is added to group: Favourites!");
    EXPECT_EQ(std::string(MsgAddToGroupFailed(name, "Favourites")), "Failed to add channel: " + shown + " to group: Favourites!");
    EXPECT_EQ(std::string(MsgAlreadyInGroup(name, "F")), "Channel: " + shown + " is already inside group: F!");
    EXPECT_EQ(std::string(MsgChannelAddedToOtherGroup(name, "F")), "The channel: " + shown + " is added to other group: F!");
    EXPECT_EQ(std::string(MsgPlayScheduledChannel(name)), "Program is going to play scheduled channel: " + shown);
    EXPECT_EQ(std::string(MsgPlayChannelQuestion(name)), "Do you wish to play channel: " + shown + "?");
    EXPECT_EQ(std::string(MsgNotRecordable(name)), shown + " is currently not available to be recorded.");
  }
}

// Modes outside 1 to 8 give an empty title and no failure, so a caller has to be ready for an
// empty string.
TEST(MessageTextsTest, ListModeTitlesCoverModesOneToEight) {
  // The index is the mode number, so the order matters. The empty entries at 0 and 9 stand just
  // outside the valid range, and the title of mode 8 really is the word FALSE.
  const char* titles[] = {"", "All Channels", "My Favorite Channels", "Channels by Country", "Channels by Genre",
                          "Channels by Language", "My History", "General", "FALSE", ""};
  for (int mode = 0; mode <= 9; ++mode) EXPECT_STREQ(MsgListModeTitle(mode), titles[mode]) << mode;
  // A negative mode gets a line of its own because it cannot index the array.
  EXPECT_STREQ(MsgListModeTitle(-1), "");
}

// A language module whose table lacks most entries: its texts, or nothing, never the program's.
TEST(MessageTextsTest, ActiveLanguageModuleIsTheOnlySourceOfTexts) {
  // Only two texts are defined, so that any other message asked for while this module is active
  // has no entry to find. One of them is a lead-in that gets a file name added, the other a
  // complete sentence.
  static const AFX_STRING_ENTRY strings[] = {{IDS_LOCAL_FILE_MISSING, "Datei fehlt:"},
                                             {IDS_NO_CHANNEL_SELECTED, "Kein Kanal gew\xC3\xA4hlt."}};
  // The 2 is the number of entries in strings and has to follow that array when it changes. Static
  // storage keeps both tables alive for as long as the module may refer to them.
  static const AFX_RESOURCE_TABLE table = {0x0407, strings, 2, nullptr, 0};
  // The program's own handle is kept so that it can be put back at the end.
  HINSTANCE program = AfxGetResourceHandle();
  HINSTANCE german = AfxCreateResourceModule("/opt/q/quovanteroDEU.dll", &table);
  AfxSetResourceHandle(german);
  EXPECT_STREQ(MsgNoChannelSelected(), "Kein Kanal gew\xC3\xA4hlt.");
  // The module supplies only "Datei fehlt:". The space, the file name and the exclamation mark are
  // added when the message is composed, so a translation must not contain them.
  EXPECT_STREQ(MsgLocalFileMissing("a.wmv"), "Datei fehlt: a.wmv!");
  // A missing entry gives an empty string. There is no fallback to the program's own text, here or
  // for the list title below.
  EXPECT_STREQ(MsgRemoveFavourite(), "");
  EXPECT_STREQ(MsgListModeTitle(1), "");
  // The program's module has to be current again before the other one is freed, otherwise the
  // current handle would refer to a module that is gone.
  AfxSetResourceHandle(program);
  // The same function now answers in English again, which shows that the German text was not kept
  // from the earlier call.
  EXPECT_STREQ(MsgNoChannelSelected(), "No channel was selected! Please select a channel.");
  EXPECT_TRUE(AfxFreeResourceModule(german));
}

}  // namespace

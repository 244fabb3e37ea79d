// Places the bundled channel database where an installation keeps it: in the data root's common
// folder, with the local clips its stations play copied beside it, so that the placed database
// names no file of the build folder.
#pragma once

#include <string>

// The folder, below the database's own, that holds the placed clips.
inline constexpr char kPlacedClipsFolder[] = "clips";
// How the bundled database names a clip and a page of the program: relative to the program's folder.
inline constexpr char kBundledClipsFolder[] = "HelpFiles/clips/";
inline constexpr char kBundledPagesFolder[] = "HelpFiles/";

// Copies programFolder/Quovantero.dll into commonFolder when no database is there yet, copies
// programFolder/HelpFiles/clips beside it, and points every catalogue station that plays one of
// those clips (by the bundled relative path, or by an absolute path into some build's clips
// folder) at its copy, and every one that shows a page of programFolder/HelpFiles (named the same
// ways) at that page. Also repairs a database placed earlier from a checkout that has moved, and
// gives a station of an earlier bundled database the address the bundled one gives it now.
// FALSE, with *pError set, when a step fails.
bool PlaceChannelDatabase(const std::string& programFolder, const std::string& commonFolder, std::string* pError);

// Places the bundled channel database where an installation keeps it: in the data root's common
// folder, with the local clips its stations play copied beside it, so that the placed database
// names no file of the build folder.
#pragma once

#include <string>

// The folder, below the database's own, that holds the placed clips.
inline constexpr char kPlacedClipsFolder[] = "clips";
// How the bundled database names a clip: relative to the program's folder.
inline constexpr char kBundledClipsFolder[] = "HelpFiles/clips/";

// Copies programFolder/Quovantero.dll into commonFolder when no database is there yet, copies
// programFolder/HelpFiles/clips beside it, and points every catalogue station that plays one of
// those clips (by the bundled relative path, or by an absolute path into some build's clips
// folder) at its copy. Also repairs a database placed earlier from a checkout that has moved.
// FALSE, with *pError set, when a step fails.
bool PlaceChannelDatabase(const std::string& programFolder, const std::string& commonFolder, std::string* pError);

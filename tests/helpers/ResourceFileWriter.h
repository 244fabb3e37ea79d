// Writes resource files (the form of system/ResourceFile.h) for fixtures: a string table and a
// version block with one translation and a few string values.
#pragma once

#include <map>
#include <string>

namespace qvtest {

struct ResourceFileContent {
  unsigned short language = 0x0409;     // the file's LANGUAGE
  unsigned short translation = 0x0409;  // the first language of "\VarFileInfo\Translation"
  bool withVersion = true;              // without it the file has no version nodes at all
  std::map<unsigned, std::string> strings;
};

std::string ResourceFileBytes(const ResourceFileContent& content);

}  // namespace qvtest

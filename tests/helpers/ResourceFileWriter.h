// Writes resource files (the form of system/ResourceFile.h) for fixtures: a string table and a
// version block with one translation and a few string values, and (form 2) menus and dialogs.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace qvtest {

struct ResourceFileContent {
  unsigned short language = 0x0409;     // the file's LANGUAGE
  unsigned short translation = 0x0409;  // the first language of "\VarFileInfo\Translation"
  bool withVersion = true;              // without it the file has no version nodes at all
  std::map<unsigned, std::string> strings;

  struct MenuItem {
    std::string text;  // "" for a separator
    unsigned id = 0, flags = 0, level = 0;
  };
  struct Control {
    std::string className, text;
    unsigned id = 0;
    unsigned long style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
  };
  struct Dialog {
    unsigned id = 0;
    std::string caption;  // "" for none
    unsigned long style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::vector<Control> controls;
  };
  // With any of these the file is of form 2.
  std::map<unsigned, std::vector<MenuItem>> menus;
  std::vector<Dialog> dialogs;
};

std::string ResourceFileBytes(const ResourceFileContent& content);

}  // namespace qvtest

/*
 * Builds the bytes of a resource file in one string, front to back: form and language, string
 * table, a fixed row of version numbers, version nodes and, in form 2, menus and dialogs. Nothing
 * is patched afterwards, so the order of the calls is the layout of the file.
 */
#include "helpers/ResourceFileWriter.h"

#include <cstdio>

namespace qvtest {

namespace {

// Low byte first: 0x0409 goes out as 09 04. Bits above the sixteenth are dropped.
void Put16(std::string& out, unsigned v) {
  out += (char)(v & 0xFF);
  out += (char)((v >> 8) & 0xFF);
}

void Put32(std::string& out, unsigned long v) {
  for (int i = 0; i < 4; ++i) out += (char)((v >> (8 * i)) & 0xFF);
}

// The length stands before the text and there is no NUL after it, so a text must stay below 65536
// bytes.
void Key(std::string& out, const std::string& key) {
  Put16(out, (unsigned)key.size());
  out += key;
}

// A text that may be missing ("" here).
void Optional(std::string& out, const std::string& text) {
  if (text.empty()) {
    out += '\0';
    return;
  }
  out += '\1';
  Key(out, text);
}

void Windows(std::string& out, const ResourceFileContent& c) {
  Put16(out, (unsigned)c.menus.size());
  for (const auto& [id, items] : c.menus) {
    Put16(out, id);
    Put16(out, (unsigned)items.size());
    for (const auto& item : items) {
      Optional(out, item.text);
      Put16(out, item.id);
      Put32(out, item.flags);
      Put16(out, item.level);
    }
  }
  Put16(out, (unsigned)c.dialogs.size());
  for (const auto& d : c.dialogs) {
    Put16(out, d.id);
    out += '\1';
    // The cast keeps the bits of a negative position: -1 goes out as FF FF.
    for (short v : {d.x, d.y, d.cx, d.cy}) Put16(out, (unsigned short)v);
    Put32(out, d.style);
    Put32(out, 0);
    Optional(out, d.caption);
    Optional(out, "MS Sans Serif");
    Put16(out, 8);
    Put16(out, 400);
    out += '\0';
    out += '\1';
    Put16(out, 0);
    Optional(out, "");
    Put16(out, (unsigned)d.controls.size());
    for (const auto& control : d.controls) {
      Optional(out, control.className);
      Optional(out, control.text);
      Put16(out, 0);
      Put16(out, control.id);
      Put32(out, control.style);
      Put32(out, 0);
      for (short v : {control.x, control.y, control.cx, control.cy}) Put16(out, (unsigned short)v);
      Put32(out, 0);
    }
  }
}

}  // namespace

std::string ResourceFileBytes(const ResourceFileContent& c) {
  // One menu or one dialog is enough for form 2; the kind that is missing then goes out as a count
  // of 0.
  const bool windows = !c.menus.empty() || !c.dialogs.empty();
  std::string out = "QVRF";
  Put16(out, windows ? 2 : 1);
  Put16(out, c.language);
  Put32(out, c.strings.size());
  for (const auto& [id, text] : c.strings) {
    Put16(out, id);
    Put32(out, text.size());
    out += text;
  }
  const unsigned long fixed[13] = {0xFEEF04BDul, 0x00010000ul, 0x00010000ul, 0, 0x00010000ul, 0, 0x3F, 0, 0x40004, 2, 0, 0, 0};
  for (unsigned long v : fixed) Put32(out, v);
  if (!c.withVersion) {
    Put16(out, 0);
    if (windows) Windows(out, c);
    return out;
  }
  // Eight digits and the NUL: 0x0409 gives "040904b0". The 04b0 is 1200, the second number of the
  // translation below.
  char block[9];
  std::snprintf(block, sizeof block, "%04x04b0", c.translation);
  // Two nodes at the top. After each key comes a byte for the kind of value (0 none, 1 a text, 2
  // numbers of 16 bits), then the value with its count, then the number of child nodes.
  Put16(out, 2);
  // StringFileInfo \ <block> \ ProductName
  Key(out, "StringFileInfo");
  out += '\0';
  Put16(out, 1);
  Key(out, block);
  out += '\0';
  Put16(out, 1);
  Key(out, "ProductName");
  out += '\1';
  Put16(out, 10);
  out += "Quovantero";
  Put16(out, 0);
  // VarFileInfo \ Translation
  Key(out, "VarFileInfo");
  out += '\0';
  Put16(out, 1);
  Key(out, "Translation");
  out += '\2';
  Put16(out, 2);
  Put16(out, c.translation);
  Put16(out, 1200);
  Put16(out, 0);
  if (windows) Windows(out, c);
  return out;
}

}  // namespace qvtest

#include "helpers/ResourceFileWriter.h"

#include <cstdio>

namespace qvtest {

namespace {

void Put16(std::string& out, unsigned v) {
  out += (char)(v & 0xFF);
  out += (char)((v >> 8) & 0xFF);
}

void Put32(std::string& out, unsigned long v) {
  for (int i = 0; i < 4; ++i) out += (char)((v >> (8 * i)) & 0xFF);
}

void Key(std::string& out, const std::string& key) {
  Put16(out, (unsigned)key.size());
  out += key;
}

}  // namespace

std::string ResourceFileBytes(const ResourceFileContent& c) {
  std::string out = "QVRF";
  Put16(out, 1);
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
    return out;
  }
  char block[9];
  std::snprintf(block, sizeof block, "%04x04b0", c.translation);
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
  return out;
}

}  // namespace qvtest

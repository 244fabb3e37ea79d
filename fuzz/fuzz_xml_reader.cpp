// Feeds the XML reader arbitrary text, then walks whatever it parsed with the cursor, reading
// names, attributes and texts; checks that every record lies inside the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/XmlDocument.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CheckRecords(const CXmlDocument& doc) {
  const int n = doc.GetDocument().GetLength();
  if (!doc.IsWellFormed()) {
    Check(doc.GetElementCount() == 1);
    return;
  }
  for (int i = 1; i < doc.GetElementCount(); ++i) {
    const CXmlElementRecord& r = doc.GetElementRecord(i);
    // Records of a failed child stay behind unlinked; only linked ones must be sound.
    if (r.iParent < 0 || r.iParent >= doc.GetElementCount()) continue;
    Check(r.nStartTagBegin >= 0 && r.nStartTagBegin < r.nStartTagEnd && r.nStartTagEnd < n);
    Check(r.nEndTagBegin < r.nEndTagEnd || r.IsEmptyElement());
    Check(r.nEndTagEnd < n && r.nEndTagBegin >= r.nStartTagEnd - 1);
  }
}

// Depth-first walk with the cursor, bounded by the number of records.
void Walk(CXmlDocument& doc, const char* name) {
  int steps = 0;
  const int limit = 4 * doc.GetElementCount() + 16;
  doc.ResetPos();
  int depth = 0;
  while (steps++ < limit) {
    if (doc.FindElement(depth == 0 ? nullptr : name) || doc.FindElement(nullptr)) {
      (void)doc.GetCurrentTagName();
      (void)doc.GetCurrentText();
      (void)doc.GetCurrentAttribute("version");
      (void)doc.GetCurrentAttribute(name);
      for (int a = 0; a < 4; ++a) (void)doc.GetAttributeName(a);
      (void)doc.GetSubDocument(doc.GetElementCount() - 1);
      if (doc.FindChildElement(name)) (void)doc.GetElementText(doc.GetElementCount() - 1);
      doc.ResetChildPos();
      if (doc.EnterElement()) ++depth;
    } else {
      if (!doc.LeaveElement()) break;
      --depth;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CXmlDocument doc;
  doc.ParseText(text.c_str());
  CheckRecords(doc);
  Walk(doc, "Update");
  Walk(doc, "ModifyType");
  // A second parse into the same object reuses its records.
  doc.ParseText(text.c_str() + size / 2);
  CheckRecords(doc);
  Walk(doc, "Station");
  return 0;
}

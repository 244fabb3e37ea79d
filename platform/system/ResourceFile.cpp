/*
 * Turns a binary resource file into an AFX_RESOURCE_TABLE and registers it as a module.
 * AfxLoadResourceFile reads the bytes, Parse walks them once with a Reader, and the Read functions
 * fill one Storage, which owns the texts and arrays the table points into. The table is filled in
 * last, when nothing in the Storage will move again, and the Storage then goes to the module as
 * its owner. The first failed check ends the parse, and the half-filled Storage is dropped with
 * nothing registered. AfxIsValidResourceFile runs the same parse and keeps nothing.
 */
#include "system/ResourceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "system/Paths.h"

namespace {

const char kMagic[4] = {'Q', 'V', 'R', 'F'};
// Form 1 ends after the version block; form 2 adds the menus and dialogs.
const WORD kFormVersion = 2;
// Depths run from 0 to 3; a node at depth 3 must give a child count of 0.
const int kMaxDepth = 4;
// Counted over the whole version tree, not per list: the 1024th node is taken, the 1025th fails
// the parse.
const size_t kMaxNodes = 1024;
// Inclusive, so levels 0 to 8 pass.
const WORD kMaxMenuLevel = 8;
const DWORD kPopupFlag = 0x0010;  // MF_POPUP

// A NUL byte is refused as well, because the texts are handed on as C strings and would end early
// there. Example: C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80 and
// passes; C0 80 gives 0 and fails as overlong.
bool IsValidUtf8(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = (unsigned char)s[i];
    if (c == 0) return false;
    size_t extra;
    unsigned int cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // The last continuation byte is at i + extra, so a sequence cut off by the end of the text
    // fails here before it is read.
    if (i + extra >= n) return false;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char cc = (unsigned char)s[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
      return false;
    i += extra + 1;
  }
  return true;
}

// The parsed file and the storage the table points into. The deques keep every element where it
// was put, so the pointers handed to the layer stay valid.
struct Storage {
  std::deque<std::string> texts;
  std::deque<std::vector<WORD>> words;
  std::deque<std::vector<AFX_VERSION_NODE>> nodes;
  // The vectors may move their elements while they grow, so their data() is taken only at the end
  // of Parse.
  std::vector<AFX_STRING_ENTRY> strings;
  // The version entry points at this member itself, so a filled Storage must stay at its address;
  // a copy would still point into the old one.
  AFX_VERSION_INFO version = {};
  std::deque<std::vector<AFX_MENU_ITEM>> menuItems;
  std::deque<AFX_MENU_TEMPLATE> menus;
  std::deque<std::vector<AFX_DIALOG_ITEM>> dialogItems;
  std::deque<AFX_DIALOG_TEMPLATE> dialogs;
  std::vector<AFX_RESOURCE_ENTRY> entries;
  AFX_RESOURCE_TABLE table = {};
};

// A forward-only cursor over bytes it does not own. After a false the position may be in the
// middle of a record, so callers give up instead of trying another read.
class Reader {
 public:
  Reader(const BYTE* p, size_t n) : m_p(p), m_end(p + n) {}

  bool Bytes(void* out, size_t n) {
    // Compares with the bytes left instead of forming m_p + n, which could run past the buffer
    // when n comes from the file.
    if ((size_t)(m_end - m_p) < n) return false;
    std::memcpy(out, m_p, n);
    m_p += n;
    return true;
  }
  bool U8(BYTE& v) { return Bytes(&v, 1); }
  bool U16(WORD& v) {
    BYTE b[2];
    if (!Bytes(b, 2)) return false;
    // Built byte by byte, so the result does not depend on the machine's byte order: 34 12 gives
    // 0x1234.
    v = (WORD)(b[0] | (b[1] << 8));
    return true;
  }
  bool U32(DWORD& v) {
    BYTE b[4];
    if (!Bytes(b, 4)) return false;
    // Each byte is widened before its shift; as an int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    v = (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24);
    return true;
  }
  // A UTF-8 text of n bytes.
  bool Text(size_t n, std::string& out) {
    if ((size_t)(m_end - m_p) < n) return false;
    out.assign(reinterpret_cast<const char*>(m_p), n);
    m_p += n;
    return IsValidUtf8(out);
  }
  bool AtEnd() const { return m_p == m_end; }
  bool I16(short& v) {
    WORD w;
    if (!U16(w)) return false;
    v = (short)w;
    return true;
  }
  // A text that may be missing: u8 0, or u8 1, u16 byte count and the bytes. A missing one is NULL.
  bool OptionalText(Storage& s, LPCSTR& out) {
    BYTE present;
    if (!U8(present) || present > 1) return false;
    out = nullptr;
    if (!present) return true;
    WORD size;
    std::string text;
    if (!U16(size) || !Text(size, text)) return false;
    // The pointer is taken from the stored string, not from the local one: a short std::string
    // keeps its characters inside the object, so moving it changes their address.
    out = s.texts.emplace_back(std::move(text)).c_str();
    return true;
  }

 private:
  const BYTE* m_p;
  const BYTE* m_end;
};

// Reads one list of sibling nodes and, through recursion, what hangs below them. The count is
// shared by all levels, and pNodes and nNodes are set only when the whole list has been read; at
// the inner levels they are the parent node's own child fields.
bool ReadNodes(Reader& r, Storage& s, int depth, size_t& count, const AFX_VERSION_NODE*& pNodes, UINT& nNodes) {
  WORD n;
  if (!r.U16(n)) return false;
  std::vector<AFX_VERSION_NODE> nodes(n);
  for (AFX_VERSION_NODE& node : nodes) {
    if (++count > kMaxNodes) return false;
    WORD keySize;
    BYTE kind;
    std::string key;
    if (!r.U16(keySize) || !r.Text(keySize, key)) return false;
    node.pszKey = s.texts.emplace_back(std::move(key)).c_str();
    if (!r.U8(kind)) return false;
    if (kind == 1) {
      WORD size;
      std::string text;
      if (!r.U16(size) || !r.Text(size, text)) return false;
      node.pszText = s.texts.emplace_back(std::move(text)).c_str();
    } else if (kind == 2) {
      WORD size;
      if (!r.U16(size)) return false;
      std::vector<WORD> values(size);
      for (WORD& v : values)
        if (!r.U16(v)) return false;
      // Moving a vector hands over its heap buffer, and the deque then keeps the vector in place,
      // so data() stays good for the life of the Storage.
      std::vector<WORD>& kept = s.words.emplace_back(std::move(values));
      node.pWords = kept.data();
      node.nWords = (UINT)kept.size();
    } else if (kind != 0) {
      return false;
    }
    if (depth + 1 >= kMaxDepth) {
      WORD children;
      if (!r.U16(children) || children != 0) return false;
    } else if (!ReadNodes(r, s, depth + 1, count, node.pChildren, node.nChildren)) {
      return false;
    }
  }
  // Deeper lists were stored first, by the recursion. This move keeps the buffer, so the child
  // pointers already written into the nodes go along unchanged.
  std::vector<AFX_VERSION_NODE>& kept = s.nodes.emplace_back(std::move(nodes));
  pNodes = kept.empty() ? nullptr : kept.data();
  nNodes = (UINT)kept.size();
  return true;
}

// u16 count; per menu: u16 id, u16 item count; per item: optional text, u16 id, u32 flags,
// u16 level. A level is at most one deeper than the item before, and only below a pop-up.
bool ReadMenus(Reader& r, Storage& s, WORD language) {
  WORD count;
  if (!r.U16(count)) return false;
  for (WORD m = 0; m < count; ++m) {
    WORD id, n;
    if (!r.U16(id) || id == 0 || !r.U16(n)) return false;
    std::vector<AFX_MENU_ITEM> items(n);
    UINT previousLevel = 0;
    BOOL previousPopup = FALSE;
    for (WORD i = 0; i < n; ++i) {
      AFX_MENU_ITEM& item = items[i];
      WORD itemId, level;
      DWORD flags;
      if (!r.OptionalText(s, item.pszText) || !r.U16(itemId) || !r.U32(flags) || !r.U16(level)) return false;
      // Going back up may skip levels, going down may not: after a pop-up at level 0, level 1
      // passes and level 2 fails; after an item at level 2, level 0 passes.
      if (level > kMaxMenuLevel || (i == 0 && level != 0) ||
          (i > 0 && level > previousLevel && !(level == previousLevel + 1 && previousPopup)))
        return false;
      item.nID = itemId;
      item.nFlags = flags;
      item.nLevel = level;
      previousLevel = level;
      previousPopup = (flags & kPopupFlag) != 0;
    }
    std::vector<AFX_MENU_ITEM>& kept = s.menuItems.emplace_back(std::move(items));
    // The entry below keeps this element's address, which later additions at the end of the deque
    // do not change.
    AFX_MENU_TEMPLATE& menu = s.menus.emplace_back();
    menu.pItems = kept.empty() ? nullptr : kept.data();
    menu.nItems = (UINT)kept.size();
    s.entries.push_back({(WORD)(ULONG_PTR)RT_MENU, nullptr, id, nullptr, language, nullptr, 0, &menu});
  }
  return true;
}

// u16 count; per dialog: u16 id, u8 extended, four i16 (x, y, cx, cy), u32 style, u32 extended
// style, optional caption, optional font face, u16 point size, u16 weight, u8 italic, u8 character
// set, u16 menu id, optional class, u16 item count; per item: optional class, optional text, u16
// text resource id, u16 id, u32 style, u32 extended style, four i16, u32 help id.
bool ReadDialogs(Reader& r, Storage& s, WORD language) {
  WORD count;
  if (!r.U16(count)) return false;
  for (WORD d = 0; d < count; ++d) {
    WORD id, menuId, pointSize, weight, n;
    BYTE extended, italic, charset;
    // Stored before its fields are read, so that they can be read straight into place. A failure
    // further down leaves it incomplete, but then the whole Storage is discarded.
    AFX_DIALOG_TEMPLATE& dialog = s.dialogs.emplace_back();
    if (!r.U16(id) || id == 0 || !r.U8(extended) || extended > 1 || !r.I16(dialog.x) || !r.I16(dialog.y) ||
        !r.I16(dialog.cx) || !r.I16(dialog.cy) || !r.U32(dialog.dwStyle) || !r.U32(dialog.dwExStyle) ||
        !r.OptionalText(s, dialog.pszCaption) || !r.OptionalText(s, dialog.pszFontFace) || !r.U16(pointSize) ||
        !r.U16(weight) || !r.U8(italic) || !r.U8(charset) || !r.U16(menuId) || !r.OptionalText(s, dialog.pszClass) ||
        !r.U16(n))
      return false;
    dialog.bExtended = extended;
    dialog.wPointSize = pointSize;
    dialog.wWeight = weight;
    dialog.bItalic = italic;
    dialog.bCharSet = charset;
    dialog.nMenuID = menuId;
    std::vector<AFX_DIALOG_ITEM> items(n);
    for (AFX_DIALOG_ITEM& item : items) {
      WORD textId, itemId;
      // The class uses the optional form in the file, yet an item without one is refused; only its
      // text may be missing.
      if (!r.OptionalText(s, item.pszClass) || !item.pszClass || !r.OptionalText(s, item.pszText) ||
          !r.U16(textId) || !r.U16(itemId) || !r.U32(item.dwStyle) || !r.U32(item.dwExStyle) || !r.I16(item.x) ||
          !r.I16(item.y) || !r.I16(item.cx) || !r.I16(item.cy) || !r.U32(item.dwHelpID))
        return false;
      item.nTextResID = textId;
      item.nID = itemId;
    }
    std::vector<AFX_DIALOG_ITEM>& kept = s.dialogItems.emplace_back(std::move(items));
    dialog.pItems = kept.empty() ? nullptr : kept.data();
    dialog.nItems = (UINT)kept.size();
    s.entries.push_back({(WORD)(ULONG_PTR)RT_DIALOG, nullptr, id, nullptr, language, nullptr, 0, &dialog});
  }
  return true;
}

// Fills s in the order of the file's layout. True means that every check passed and s.table is
// ready; after false, s holds leftovers and must not be used.
bool Parse(const BYTE* data, size_t size, Storage& s) {
  if (size > QV_RESOURCE_FILE_MAX_SIZE) return false;
  Reader r(data, size);
  char magic[4];
  WORD form, language;
  if (!r.Bytes(magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return false;
  if (!r.U16(form) || form < 1 || form > kFormVersion || !r.U16(language)) return false;

  DWORD count;
  // Each string takes at least 6 bytes (id and length), so a count above the file size cannot be
  // honest; refusing it here also bounds the reserve below.
  if (!r.U32(count) || count > size) return false;
  s.strings.reserve(count);
  // Starts below 0 so that id 0 can come first. Equal or falling ids fail, because
  // AfxFindStringResource does a binary search over this array.
  long previous = -1;
  for (DWORD i = 0; i < count; ++i) {
    WORD id;
    DWORD length;
    std::string text;
    if (!r.U16(id) || (long)id <= previous || !r.U32(length) || !r.Text(length, text)) return false;
    previous = id;
    s.strings.push_back({id, s.texts.emplace_back(std::move(text)).c_str()});
  }

  DWORD fixed[13];
  // Read as 13 numbers instead of one block, to get the byte order right before the copy into the
  // structure.
  for (DWORD& v : fixed)
    if (!r.U32(v)) return false;
  static_assert(sizeof fixed == sizeof(VS_FIXEDFILEINFO), "the fixed information is 13 DWORDs");
  std::memcpy(&s.version.fixed, fixed, sizeof fixed);

  size_t nodes = 0;
  if (!ReadNodes(r, s, 0, nodes, s.version.pBlocks, s.version.nBlocks)) return false;
  // cbData is 0 and pData is NULL, so LockResource returns the parsed AFX_VERSION_INFO instead of
  // raw bytes.
  s.entries.push_back({16, nullptr, 1, nullptr, language, nullptr, 0, &s.version});
  if (form >= 2 && (!ReadMenus(r, s, language) || !ReadDialogs(r, s, language))) return false;
  // Bytes left over fail the parse, so a form 1 file that also carries menus is refused.
  if (!r.AtEnd()) return false;

  // Taken only now, since adding to strings or entries could still have moved their elements.
  s.table = {language, s.strings.empty() ? nullptr : s.strings.data(), (UINT)s.strings.size(), s.entries.data(),
             (UINT)s.entries.size()};
  return true;
}

// False when the file cannot be opened, is not a regular file or a read fails. A file over the
// limit still gives true, with limit + 1 bytes, and Parse then refuses it by its size; the caller
// thus reports ERROR_BAD_FORMAT, not ERROR_FILE_NOT_FOUND.
bool ReadWholeFile(const std::string& path, std::vector<BYTE>& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    // One byte more than the limit, so that a file over it is seen as such.
    out.resize(QV_RESOURCE_FILE_MAX_SIZE + 1);
    size_t got = 0;
    while (got < out.size()) {
      // A read may return fewer bytes than asked for, so the loop goes on until the end of the
      // file (0) or a full buffer; an interrupted read is repeated.
      ssize_t n = read(fd, out.data() + got, out.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      got += (size_t)n;
    }
    out.resize(got);
  }
  close(fd);
  return ok;
}

}  // namespace

BOOL AfxIsValidResourceFile(const BYTE* pData, size_t cbData) {
  Storage s;
  // A NULL pointer is let through only with size 0, and Parse then fails on the missing magic.
  return (pData || cbData == 0) && Parse(pData, cbData, s);
}

HINSTANCE AfxLoadResourceFile(LPCSTR lpszPath) {
  if (!lpszPath || !*lpszPath) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string path = AfxNativePath(lpszPath).str();
  std::vector<BYTE> bytes;
  if (!ReadWholeFile(path, bytes)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto storage = std::make_shared<Storage>();
  if (!Parse(bytes.data(), bytes.size(), *storage)) {
    SetLastError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  // Fetched before the call, because storage is moved from in the argument list and could already
  // be empty when another argument is evaluated.
  const AFX_RESOURCE_TABLE* table = &storage->table;
  return AfxCreateResourceModule(path.c_str(), table, std::move(storage));
}

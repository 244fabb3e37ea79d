/*
 * Serialises a module's version resource into one flat block and looks values up in such a block.
 * The size call and the copy call each build the block anew through ReadBlock, so neither depends
 * on state left by the other. VerQueryValueA works on the caller's copy alone and returns pointers
 * into it, which live as long as that buffer. NodeSize, WriteNode and the lookup must agree on the
 * layout, so a change to one needs the same change in the others.
 */
#include "system/VersionInfo.h"

#include <cstring>
#include <string>
#include <vector>

#include "system/Module.h"

// The block: "QVVI", its size, the fixed information, then the nodes of the tree, each as
// WORD node size (with its children), WORD value size, WORD value type (0 numbers, 1 text,
// 2 none), WORD key size (with its NUL), the key, the value and the children, each part
// padded to 4 bytes.
namespace {

const DWORD kMagic = 0x49565651;  // "QVVI"
// The tree follows 4 bytes of magic, 4 bytes of size and the fixed information.
const size_t kTreeStart = 8 + sizeof(VS_FIXEDFILEINFO);

// Rounds up to a multiple of 4: 5 gives 8, and 8 stays 8.
size_t Pad(size_t n) { return (n + 3) & ~(size_t)3; }

// Adds up the padded parts with all children. A node with key "Ab" and text "xyz" takes 8 + 4 + 4
// = 16 bytes. Text wins over words when both are set, as in WriteNode.
size_t NodeSize(const AFX_VERSION_NODE& n) {
  size_t size = 8 + Pad(std::strlen(n.pszKey ? n.pszKey : "") + 1);
  if (n.pszText) size += Pad(std::strlen(n.pszText) + 1);
  else if (n.pWords) size += Pad(n.nWords * sizeof(WORD));
  for (UINT i = 0; i < n.nChildren; ++i) size += NodeSize(n.pChildren[i]);
  return size;
}

// Keeps the low 16 bits only, so a node with all its children must stay under 65536 bytes.
void Put16(BYTE* p, size_t v) {
  WORD w = (WORD)v;
  std::memcpy(p, &w, 2);
}

// Writes the node and then its children depth first, and returns the position after them, where
// the next sibling starts.
BYTE* WriteNode(const AFX_VERSION_NODE& n, BYTE* out) {
  const char* key = n.pszKey ? n.pszKey : "";
  size_t keySize = std::strlen(key) + 1;
  size_t valueSize = n.pszText ? std::strlen(n.pszText) + 1 : n.pWords ? n.nWords * sizeof(WORD) : 0;
  Put16(out, NodeSize(n));
  // The size is stored without padding; readers apply Pad themselves to find the next part.
  Put16(out + 2, valueSize);
  Put16(out + 4, n.pszText ? 1 : n.pWords ? 0 : 2);
  Put16(out + 6, keySize);
  BYTE* p = out + 8;
  // Clears the padding too, so the bytes after the key do not depend on what the buffer held.
  std::memset(p, 0, Pad(keySize));
  std::memcpy(p, key, keySize);
  p += Pad(keySize);
  if (valueSize) {
    std::memset(p, 0, Pad(valueSize));
    std::memcpy(p, n.pszText ? static_cast<const void*>(n.pszText) : n.pWords, valueSize);
    p += Pad(valueSize);
  }
  for (UINT i = 0; i < n.nChildren; ++i) p = WriteNode(n.pChildren[i], p);
  return p;
}

WORD Get16(const BYTE* p) {
  WORD w;
  std::memcpy(&w, p, 2);
  return w;
}

const AFX_VERSION_INFO* FindInfo(HINSTANCE module) {
  HRSRC res = FindResourceA(module, MAKEINTRESOURCE(1), RT_VERSION);
  const AFX_RESOURCE_ENTRY* e = AfxGetResourceEntry(res);
  if (!e || !e->pStructured) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  return static_cast<const AFX_VERSION_INFO*>(e->pStructured);
}

// The serialised version block of a file: of a loaded module, else of a resource file that is
// read for the question and let go again (as data, like the system does).
bool ReadBlock(LPCSTR path, std::vector<BYTE>& block) {
  if (!path || !*path) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  HINSTANCE module = AfxFindResourceModule(path);
  bool temporary = false;
  if (!module) {
    module = LoadLibraryA(path);
    if (!module) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
    temporary = true;
  }
  const AFX_VERSION_INFO* info = FindInfo(module);
  if (info) {
    // The block is filled before a temporary module is freed; after that info is only compared
    // with null.
    block.resize(AfxVersionBlockSize(info));
    AfxWriteVersionBlock(info, block.data());
  }
  if (temporary) FreeLibrary(module);
  return info != nullptr;
}

}  // namespace

DWORD AfxVersionBlockSize(const AFX_VERSION_INFO* pInfo) {
  // The root has an empty key and no value, so its own part is 8 + 4 = 12 bytes before the first
  // block. AfxWriteVersionBlock must build the same root.
  AFX_VERSION_NODE root = {"", nullptr, nullptr, 0, pInfo->pBlocks, pInfo->nBlocks};
  return (DWORD)(kTreeStart + NodeSize(root));
}

// pOut must have room for AfxVersionBlockSize(pInfo) bytes; no length is passed to check against.
void AfxWriteVersionBlock(const AFX_VERSION_INFO* pInfo, BYTE* pOut) {
  DWORD size = AfxVersionBlockSize(pInfo);
  std::memcpy(pOut, &kMagic, 4);
  std::memcpy(pOut + 4, &size, 4);
  std::memcpy(pOut + 8, &pInfo->fixed, sizeof(VS_FIXEDFILEINFO));
  AFX_VERSION_NODE root = {"", nullptr, nullptr, 0, pInfo->pBlocks, pInfo->nBlocks};
  WriteNode(root, pOut + kTreeStart);
}

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  std::vector<BYTE> block;
  return ReadBlock(lptstrFilename, block) ? (DWORD)block.size() : 0;
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  std::vector<BYTE> block;
  if (!lpData || !ReadBlock(lptstrFilename, block)) return FALSE;
  if (dwLen < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(lpData, block.data(), block.size());
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
  if (puLen) *puLen = 0;
  if (!pBlock || !lpSubBlock || !lplpBuffer) return FALSE;
  const BYTE* block = static_cast<const BYTE*>(pBlock);
  DWORD magic, size;
  std::memcpy(&magic, block, 4);
  std::memcpy(&size, block + 4, 4);
  // The size must cover at least the root's 8-byte header, which the walk reads first.
  if (magic != kMagic || size < kTreeStart + 8) return FALSE;

  std::vector<std::string> parts;
  std::string part;
  for (const char* p = lpSubBlock;; ++p) {
    if (*p == '\\' || *p == '/' || *p == 0) {
      // Empty parts are skipped, so leading or doubled separators do no harm and "\" alone gives
      // no parts. The closing NUL also ends a part, which keeps the last name.
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (!*p) break;
    } else {
      part += *p;
    }
  }
  if (parts.empty()) {
    *lplpBuffer = const_cast<BYTE*>(block + 8);
    if (puLen) *puLen = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
  }

  // Walks down from the root; every size is checked against the block's end.
  const BYTE* end = block + size;
  const BYTE* node = block + kTreeStart;
  for (const std::string& want : parts) {
    WORD nodeSize = Get16(node);
    // Children start after the padded key and value: with a 3-byte key and a 4-byte value, at node
    // + 8 + 4 + 4.
    const BYTE* child = node + 8 + Pad(Get16(node + 6)) + Pad(Get16(node + 2));
    const BYTE* nodeEnd = node + nodeSize;
    if (nodeEnd > end) return FALSE;
    const BYTE* found = nullptr;
    while (child + 8 <= nodeEnd) {
      WORD childSize = Get16(child);
      WORD keySize = Get16(child + 6);
      // A child size below 8 is refused, which also keeps a size of 0 from looping forever on the
      // same child.
      if (childSize < 8 || child + childSize > nodeEnd || keySize == 0 || 8 + (size_t)keySize > childSize) return FALSE;
      const char* key = reinterpret_cast<const char*>(child + 8);
      // The key's last byte must be NUL before it is compared, so the comparison stops inside the
      // child.
      if (key[keySize - 1] == 0 && AfxCompareNoCase(key, want.c_str()) == 0) {
        found = child;
        break;
      }
      child += childSize;
    }
    if (!found) return FALSE;
    node = found;
  }
  // The same lines serve a value and a block name: the last node found is the answer whether or
  // not it has children.
  WORD valueSize = Get16(node + 2), type = Get16(node + 4), keySize = Get16(node + 6);
  const BYTE* value = node + 8 + Pad(keySize);
  if (value + valueSize > end) return FALSE;
  *lplpBuffer = const_cast<BYTE*>(type == 2 ? node : value);
  // A text's length runs to its first NUL and counts it: "1.0" in a 4-byte value gives 3 + 1 = 4.
  // Other values report their size in bytes, 0 for type 2.
  if (puLen) *puLen = type == 1 ? (UINT)strnlen(reinterpret_cast<const char*>(value), valueSize ? valueSize - 1 : 0) + 1 : valueSize;
  return TRUE;
}

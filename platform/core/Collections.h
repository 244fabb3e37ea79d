// The class library's collections: arrays, POSITION-walked lists and maps.
#pragma once

#include <algorithm>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

#include "core/Object.h"
#include "core/String.h"

// Empty base of the list nodes and map entries below. A POSITION is the address of such a node,
// cast back to its real type by the container that issued it, so it must only be handed to that
// container. Null means the end of a walk.
struct __POSITION {};
typedef __POSITION* POSITION;
// Differs from null but is not the address of a node, so the list and map functions here must not
// be given it.
#define BEFORE_START_POSITION ((POSITION)-1L)

// ---- Arrays ------------------------------------------------------------------------------------

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;
  // Copies every element. For arrays of pointers only the pointers are copied, and both arrays
  // then refer to the same objects.
  CArray(const CArray&) = default;
  CArray& operator=(const CArray&) = default;

  INT_PTR GetSize() const { return (INT_PTR)m_v.size(); }
  INT_PTR GetCount() const { return (INT_PTR)m_v.size(); }
  BOOL IsEmpty() const { return m_v.empty(); }
  // -1 for an empty array, so a loop running up to and including this bound does nothing.
  INT_PTR GetUpperBound() const { return (INT_PTR)m_v.size() - 1; }
  // A negative size empties the array. Added elements are value-initialised, which makes numbers
  // zero and pointers null; nGrowBy has no effect.
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) { m_v.resize(nNewSize > 0 ? (size_t)nNewSize : 0); }
  void FreeExtra() { m_v.shrink_to_fit(); }
  void RemoveAll() { m_v.clear(); }

  // at() throws std::out_of_range for a bad index. A negative index becomes a huge size_t and is
  // caught the same way; operator[] goes through here too.
  const TYPE& GetAt(INT_PTR nIndex) const { return m_v.at((size_t)nIndex); }
  TYPE& GetAt(INT_PTR nIndex) { return m_v.at((size_t)nIndex); }
  void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_v.at((size_t)nIndex) = newElement; }
  TYPE& ElementAt(INT_PTR nIndex) { return m_v.at((size_t)nIndex); }
  // The pointer is valid only until the array is resized or reallocated, so fetch it again after
  // adding elements.
  const TYPE* GetData() const { return m_v.data(); }
  TYPE* GetData() { return m_v.data(); }
  const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
  TYPE& operator[](INT_PTR nIndex) { return GetAt(nIndex); }

  // Grows the array to reach the index: with 2 elements, SetAtGrow(5, x) makes the size 6, leaves
  // elements 2 to 4 value-initialised and puts x at 5. A negative index is ignored.
  void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
    if (nIndex < 0) return;
    if ((size_t)nIndex >= m_v.size()) m_v.resize((size_t)nIndex + 1);
    m_v[(size_t)nIndex] = newElement;
  }
  INT_PTR Add(ARG_TYPE newElement) {
    m_v.push_back(newElement);
    return (INT_PTR)m_v.size() - 1;
  }
  // Returns the old size, which is the index of the first appended element.
  INT_PTR Append(const CArray& src) {
    INT_PTR old = GetSize();
    m_v.insert(m_v.end(), src.m_v.begin(), src.m_v.end());
    return old;
  }
  void Copy(const CArray& src) { m_v = src.m_v; }
  void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
    if (nIndex < 0 || nCount <= 0) return;
    // An index past the end is first padded: with 2 elements, InsertAt(4, x, 2) resizes to 4 and
    // then inserts, giving 6 elements with x at 4 and 5.
    if ((size_t)nIndex > m_v.size()) m_v.resize((size_t)nIndex);
    m_v.insert(m_v.begin() + nIndex, (size_t)nCount, newElement);
  }
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
    if (nIndex < 0 || nCount <= 0 || (size_t)nIndex >= m_v.size()) return;
    // The count is cut at the end of the array: with 5 elements, RemoveAt(3, 10) gives min(5, 13)
    // = 5 and removes elements 3 and 4.
    size_t end = std::min(m_v.size(), (size_t)(nIndex + nCount));
    m_v.erase(m_v.begin() + nIndex, m_v.begin() + (ptrdiff_t)end);
  }

  auto begin() { return m_v.begin(); }
  auto end() { return m_v.end(); }
  auto begin() const { return m_v.begin(); }
  auto end() const { return m_v.end(); }

 protected:
  std::vector<TYPE> m_v;
};

// The elements are CString objects although the argument type is a C string, so the array keeps
// its own text and does not depend on the caller's buffer.
class CStringArray : public CArray<CString, LPCSTR> {
 public:
  INT_PTR Add(LPCSTR newElement) { return CArray::Add(newElement); }
  INT_PTR Add(const CString& newElement) { return CArray::Add(newElement); }
};
class CByteArray : public CArray<BYTE, BYTE> {};
class CWordArray : public CArray<WORD, WORD> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CUIntArray : public CArray<UINT, UINT> {};
// Holds bare pointers. Removing elements or destroying the array does not delete what they point
// to; the same goes for CObArray.
class CPtrArray : public CArray<void*, void*> {};
class CObArray : public CArray<CObject*, CObject*> {};

// ---- Lists -------------------------------------------------------------------------------------

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  // Deriving from __POSITION lets a node's address serve as its POSITION. The field order matters,
  // because the insert functions fill the node by aggregate initialisation.
  struct CNode : __POSITION {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  // nBlockSize is accepted but not used; each node is allocated on its own.
  explicit CList(INT_PTR nBlockSize = 10) {}
  CList(const CList& other) { AddTail(&other); }
  CList& operator=(const CList& other) {
    // Without this test, assigning a list to itself would empty it before the copy.
    if (this != &other) {
      RemoveAll();
      AddTail(&other);
    }
    return *this;
  }
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }

  // The list must not be empty: the head, tail and remove functions here dereference the end node
  // without a check.
  TYPE& GetHead() { return m_pHead->data; }
  const TYPE& GetHead() const { return m_pHead->data; }
  TYPE& GetTail() { return m_pTail->data; }
  const TYPE& GetTail() const { return m_pTail->data; }

  TYPE RemoveHead() {
    CNode* n = m_pHead;
    // The value is copied out before FreeNode deletes the node that holds it.
    TYPE value = n->data;
    FreeNode(n);
    return value;
  }
  TYPE RemoveTail() {
    CNode* n = m_pTail;
    TYPE value = n->data;
    FreeNode(n);
    return value;
  }

  POSITION AddHead(ARG_TYPE newElement) { return InsertBefore((POSITION)m_pHead, newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertAfter((POSITION)m_pTail, newElement); }
  void AddHead(const CList* pNewList) {
    // Walks the other list backwards so that its order survives: adding 3, 4 in front of 1, 2
    // inserts 4 and then 3, giving 3, 4, 1, 2. The argument must be a different list, since the
    // walk would otherwise meet a list that changes under it.
    for (POSITION pos = pNewList->GetTailPosition(); pos;) AddHead(pNewList->GetPrev(pos));
  }
  void AddTail(const CList* pNewList) {
    for (POSITION pos = pNewList->GetHeadPosition(); pos;) AddTail(pNewList->GetNext(pos));
  }
  void RemoveAll() {
    while (m_pHead) FreeNode(m_pHead);
  }
  // Exchanges the two lists' elements without copying one.
  void Swap(CList& other) noexcept {
    // The nodes stay where they are, so a POSITION taken earlier remains valid but now belongs to
    // the other list.
    std::swap(m_pHead, other.m_pHead);
    std::swap(m_pTail, other.m_pTail);
    std::swap(m_nCount, other.m_nCount);
  }

  POSITION GetHeadPosition() const { return (POSITION)m_pHead; }
  POSITION GetTailPosition() const { return (POSITION)m_pTail; }
  // Returns the current element and moves the position on, to null after the last one. The
  // position passed in must not be null. Because it has already moved, the element just returned
  // can be removed without breaking the walk.
  TYPE& GetNext(POSITION& rPosition) {
    CNode* n = (CNode*)rPosition;
    rPosition = (POSITION)n->pNext;
    return n->data;
  }
  const TYPE& GetNext(POSITION& rPosition) const {
    CNode* n = (CNode*)rPosition;
    rPosition = (POSITION)n->pNext;
    return n->data;
  }
  TYPE& GetPrev(POSITION& rPosition) {
    CNode* n = (CNode*)rPosition;
    rPosition = (POSITION)n->pPrev;
    return n->data;
  }
  const TYPE& GetPrev(POSITION& rPosition) const {
    CNode* n = (CNode*)rPosition;
    rPosition = (POSITION)n->pPrev;
    return n->data;
  }
  TYPE& GetAt(POSITION position) { return ((CNode*)position)->data; }
  const TYPE& GetAt(POSITION position) const { return ((CNode*)position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { ((CNode*)pos)->data = newElement; }
  // The position is dead after this call, so keep a copy of it and step on with GetNext or GetPrev
  // before removing.
  void RemoveAt(POSITION position) { FreeNode((CNode*)position); }

  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    CNode* old = (CNode*)position;
    // A null position stands for the end of the list: the new node is linked behind the tail.
    // AddHead passes null only for an empty list, where head and tail are the same place.
    CNode* n = new CNode{{}, old, old ? old->pPrev : m_pTail, newElement};
    if (!old) n->pNext = nullptr;
    if (n->pPrev)
      n->pPrev->pNext = n;
    else
      m_pHead = n;
    if (old)
      old->pPrev = n;
    else
      m_pTail = n;
    ++m_nCount;
    return (POSITION)n;
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    CNode* old = (CNode*)position;
    // The mirror image of InsertBefore: a null position puts the new node in front of the head,
    // and AddTail passes null only when the list is empty.
    CNode* n = new CNode{{}, old ? old->pNext : m_pHead, old, newElement};
    if (!old) n->pPrev = nullptr;
    if (n->pNext)
      n->pNext->pPrev = n;
    else
      m_pTail = n;
    if (old)
      old->pNext = n;
    else
      m_pHead = n;
    ++m_nCount;
    return (POSITION)n;
  }

  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
    // The search starts behind startAfter, so passing the last match finds the next one: in 5, 7,
    // 5 the first call for 5 gives the first node, and a second call from there gives the third.
    CNode* n = startAfter ? ((CNode*)startAfter)->pNext : m_pHead;
    for (; n; n = n->pNext)
      if (n->data == searchValue) return (POSITION)n;
    return nullptr;
  }
  // NULL for an index outside the list.
  POSITION FindIndex(INT_PTR nIndex) const {
    // The bounds test lets the loop below follow links without checking them; the cost grows with
    // the index.
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* n = m_pHead;
    while (nIndex--) n = n->pNext;
    return (POSITION)n;
  }

 private:
  // Closes the gap before deleting. A missing neighbour means the node was an end, so the head or
  // tail moves instead; for a single node both become null.
  void FreeNode(CNode* n) {
    if (n->pPrev)
      n->pPrev->pNext = n->pNext;
    else
      m_pHead = n->pNext;
    if (n->pNext)
      n->pNext->pPrev = n->pPrev;
    else
      m_pTail = n->pPrev;
    delete n;
    --m_nCount;
  }

  // Head and tail are both null exactly when the count is 0.
  CNode* m_pHead = nullptr;
  CNode* m_pTail = nullptr;
  INT_PTR m_nCount = 0;
};

class CStringList : public CList<CString, LPCSTR> {
 public:
  explicit CStringList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
  using CList::AddHead;
  using CList::AddTail;
  using CList::Find;
  // Overloads declared here would hide those of the base, hence the using lines above. The text is
  // passed on as a C string, and the node builds its own CString from it.
  POSITION AddHead(const CString& s) { return CList::AddHead((LPCSTR)s); }
  POSITION AddTail(const CString& s) { return CList::AddTail((LPCSTR)s); }
  POSITION Find(const CString& s, POSITION startAfter = nullptr) const { return CList::Find((LPCSTR)s, startAfter); }
};
// Removing nodes frees the nodes only; the objects pointed to stay with the caller, as they do for
// CObList.
class CPtrList : public CList<void*, void*> {
 public:
  explicit CPtrList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};
class CObList : public CList<CObject*, CObject*> {
 public:
  explicit CObList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};

// ---- Maps --------------------------------------------------------------------------------------

// Maps keep their entries in insertion order; a POSITION walks them in that order.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
  // The entry's address is its POSITION. A std::list never moves its elements, so that address
  // holds until the entry is removed.
  struct CAssoc : __POSITION {
    KEY key;
    VALUE value;
  };
  // KEY therefore needs a std::hash specialisation as well as operator==.
  struct KeyHash {
    size_t operator()(const KEY& k) const { return std::hash<KEY>()(k); }
  };

 public:
  explicit CMap(INT_PTR nBlockSize = 10) {}
  // Entries are added one by one rather than copied as members, because a copied index would hold
  // iterators into the other map's list.
  CMap(const CMap& other) { *this = other; }
  CMap& operator=(const CMap& other) {
    if (this != &other) {
      RemoveAll();
      for (const CAssoc& a : other.m_entries) SetAt(a.key, a.value);
    }
    return *this;
  }

  INT_PTR GetCount() const { return (INT_PTR)m_entries.size(); }
  INT_PTR GetSize() const { return (INT_PTR)m_entries.size(); }
  BOOL IsEmpty() const { return m_entries.empty(); }
  // Only reserves room for that many keys; bAllocNow has no effect.
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) { m_index.reserve(hashSize); }

  // rValue is left untouched when the key is missing, so a default set by the caller survives.
  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    auto it = m_index.find(KEY(key));
    if (it == m_index.end()) return FALSE;
    rValue = it->second->value;
    return TRUE;
  }
  // A missing key is added with a value-initialised value, so even reading through this operator
  // can grow the map; use Lookup to test for a key. The reference stays valid until that entry is
  // removed.
  VALUE& operator[](ARG_KEY key) {
    auto it = m_index.find(KEY(key));
    if (it != m_index.end()) return it->second->value;
    m_entries.push_back(CAssoc{{}, KEY(key), VALUE()});
    auto last = std::prev(m_entries.end());
    m_index.emplace(last->key, last);
    return last->value;
  }
  // Setting an existing key replaces its value and keeps its place in the order.
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(ARG_KEY key) {
    auto it = m_index.find(KEY(key));
    if (it == m_index.end()) return FALSE;
    // The list entry goes first, because the index entry holds the iterator needed to reach it.
    m_entries.erase(it->second);
    m_index.erase(it);
    return TRUE;
  }
  void RemoveAll() {
    m_index.clear();
    m_entries.clear();
  }

  POSITION GetStartPosition() const {
    return m_entries.empty() ? nullptr : (POSITION) const_cast<CAssoc*>(&m_entries.front());
  }
  // A position is an entry's address, not a list iterator, so the key is looked up in the index to
  // find the iterator and step on. The entry must still be in the map. The position has moved on
  // when this returns, so the entry just read may then be removed.
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    const CAssoc* a = (const CAssoc*)rNextPosition;
    rKey = a->key;
    rValue = a->value;
    auto it = m_index.find(a->key)->second;
    ++it;
    rNextPosition = it == m_entries.end() ? nullptr : (POSITION) const_cast<CAssoc*>(&*it);
  }

 private:
  // The list holds the entries and their order, and the index maps each key to its place in the
  // list. Both must contain the same keys; change them together.
  std::list<CAssoc> m_entries;
  std::unordered_map<KEY, typename std::list<CAssoc>::iterator, KeyHash> m_index;
};

class CMapStringToString : public CMap<CString, LPCSTR, CString, LPCSTR> {
 public:
  explicit CMapStringToString(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
// The values are bare pointers: removing a key or clearing the map does not delete the objects,
// here and in the other pointer-valued maps below.
class CMapStringToPtr : public CMap<CString, LPCSTR, void*, void*> {
 public:
  explicit CMapStringToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapStringToOb : public CMap<CString, LPCSTR, CObject*, CObject*> {
 public:
  explicit CMapStringToOb(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
 public:
  explicit CMapWordToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
// Keys are compared by address, not by what they point to.
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
 public:
  explicit CMapPtrToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
 public:
  explicit CMapWordToOb(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};

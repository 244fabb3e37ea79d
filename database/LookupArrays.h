// The lookup tables as the manager keeps them: parallel arrays whose entry i comes from row i.
// The manager owns them; callers only read them.
#pragma once

#include "core/String.h"

// Holders for lookup columns, each a set of heap arrays that the destructor frees. Allocate only
// makes the arrays: count stays as it was, so the code that fills them sets it. Call Allocate once
// per object, because it overwrites the pointers without freeing what they held.
struct IdNameArray {
  IdNameArray() = default;
  IdNameArray(const IdNameArray&) = delete;
  IdNameArray& operator=(const IdNameArray&) = delete;
  ~IdNameArray() {
    delete[] ids;
    delete[] names;
  }
  void Allocate(int n) {
    ids = new long[n > 0 ? n : 0]();
    names = new CString[n > 0 ? n : 0];
  }

  int count = 0;
  long* ids = nullptr;
  CString* names = nullptr;
};

struct CodeNameArray {
  CodeNameArray() = default;
  CodeNameArray(const CodeNameArray&) = delete;
  // A copy would share the pointers, and both destructors would delete the same arrays.
  CodeNameArray& operator=(const CodeNameArray&) = delete;
  ~CodeNameArray() {
    delete[] codes;
    delete[] names;
  }
  void Allocate(int n) {
    codes = new CString[n > 0 ? n : 0];
    names = new CString[n > 0 ? n : 0];
  }

  int count = 0;
  CString* codes = nullptr;
  CString* names = nullptr;
};

struct BannerArray {
  BannerArray() = default;
  BannerArray(const BannerArray&) = delete;
  BannerArray& operator=(const BannerArray&) = delete;
  ~BannerArray() {
    delete[] BannerTargetSN;
    delete[] ZoneID;
    delete[] BannerURL;
    delete[] BannerName;
    delete[] Frequency;
    delete[] Refresh;
  }
  void Allocate(int n) {
    // A negative n becomes 0, giving empty but non-null arrays. The () below zeroes the longs,
    // which plain new would leave undefined.
    n = n > 0 ? n : 0;
    BannerTargetSN = new CString[n];
    ZoneID = new long[n]();
    BannerURL = new CString[n];
    BannerName = new CString[n];
    Frequency = new long[n]();
    Refresh = new long[n]();
  }

  int count = 0;
  CString* BannerTargetSN = nullptr;
  long* ZoneID = nullptr;
  CString* BannerURL = nullptr;
  CString* BannerName = nullptr;
  long* Frequency = nullptr;
  long* Refresh = nullptr;  // -1 true, 0 false
};

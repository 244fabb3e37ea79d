// Values bound to the "?" marks of a statement, in order: a value never becomes SQL text.
#pragma once

#include <vector>

#include "dao/OleVariant.h"

class CDaoParameters {
 public:
  CDaoParameters() = default;
  CDaoParameters(std::initializer_list<COleVariant> values) : m_values(values) {}
  CDaoParameters& Add(const COleVariant& value) {
    m_values.push_back(value);
    return *this;
  }
  int GetCount() const { return (int)m_values.size(); }
  const COleVariant& GetAt(int nIndex) const { return m_values[(size_t)nIndex]; }
  void RemoveAll() { m_values.clear(); }

 private:
  std::vector<COleVariant> m_values;
};

// A Jet text literal of a value: in apostrophes, an apostrophe inside doubled.
CString AfxDaoTextLiteral(LPCSTR lpszValue);
// A value to be matched literally inside a LIKE pattern: "*", "?", "#" and "[" in brackets.
CString AfxDaoLikeEscape(LPCSTR lpszValue);

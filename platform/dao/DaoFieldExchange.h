// Record field exchange: a recordset's DoFieldExchange names its bound columns in order, and the
// DFX functions move each value between the column and its member.
#pragma once

#include "core/String.h"
#include "core/Time.h"
#include "dao/DaoDefs.h"

class CDaoRecordset;

class CDaoFieldExchange {
 public:
  enum FieldType { none = 0, outputColumn = 1, param = 2 };
  enum Operation {
    BindField,      // match each name with a column of the result
    Fixup,          // column values of the current row -> members
    SetPseudoNull,  // members start unset (AddNew)
    StoreField,     // members -> the values written by Update
  };

  CDaoFieldExchange(UINT nOperation, CDaoRecordset* prs) : m_nOperation(nOperation), m_prs(prs) {}
  void SetFieldType(UINT nFieldType) { m_nFieldType = nFieldType; }
  BOOL IsValidOperation() const { return m_nFieldType == outputColumn; }

  UINT m_nOperation;
  CDaoRecordset* m_prs;
  UINT m_nFieldType = none;
  int m_nField = 0;
};

// A long member that AddNew left unset: Update writes no value for it (an autonumber fills it).
#define AFX_DAO_LONG_PSEUDO_NULL ((long)0x4a4d4120L)

void DFX_Text(CDaoFieldExchange* pFX, LPCSTR lpszName, CString& value, int nPreAllocSize = AFX_DAO_TEXT_DEFAULT_SIZE,
              DWORD dwBindOptions = AFX_DAO_ENABLE_FIELD_CACHE);
void DFX_Long(CDaoFieldExchange* pFX, LPCSTR lpszName, long& value, DWORD dwBindOptions = AFX_DAO_ENABLE_FIELD_CACHE);
void DFX_Bool(CDaoFieldExchange* pFX, LPCSTR lpszName, BOOL& value, DWORD dwBindOptions = AFX_DAO_ENABLE_FIELD_CACHE);
void DFX_DateTime(CDaoFieldExchange* pFX, LPCSTR lpszName, COleDateTime& value,
                  DWORD dwBindOptions = AFX_DAO_ENABLE_FIELD_CACHE);

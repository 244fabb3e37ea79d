// CDaoRecordset as a dynaset: the rows that belong to it are fixed when it opens (in the order of
// the statement), and each row is read afresh whenever it becomes current, so changes made through
// other recordsets or statements show. Rows added through it stay in it.
#pragma once

#include <memory>

#include "core/Object.h"
#include "core/String.h"
#include "dao/DaoDefs.h"
#include "dao/DaoFieldExchange.h"
#include "dao/DaoParameters.h"
#include "dao/OleVariant.h"

class CDaoDatabase;
namespace qvdao {
struct Value;
struct RecordsetState;
}  // namespace qvdao

class CDaoRecordset : public CObject {
  DECLARE_DYNAMIC(CDaoRecordset)
 public:
  explicit CDaoRecordset(CDaoDatabase* pDatabase = nullptr);
  ~CDaoRecordset() override;

  // Opens on a SELECT over one table (or a table name with dbOpenTable); with no text, on
  // GetDefaultSQL. "?" marks in the text take the values of params, in order.
  virtual void Open(int nOpenType = AFX_DAO_USE_DEFAULT_TYPE, LPCSTR lpszSQL = nullptr, int nOptions = 0);
  virtual void Open(int nOpenType, LPCSTR lpszSQL, int nOptions, const CDaoParameters& params);
  virtual void Close();
  BOOL IsOpen() const;
  // Runs the statement again: membership and order are fixed anew.
  virtual void Requery();

  BOOL IsEOF() const;
  BOOL IsBOF() const;
  // On an empty result, or past the end (MoveNext) or the start (MovePrev), these throw.
  void MoveFirst();
  void MoveLast();
  void MoveNext();
  void MovePrev();
  void Move(long lRows);
  // The rows reached so far: 1 right after opening a non-empty result, all of them after MoveLast.
  long GetRecordCount() const;
  // Zero-based; an index outside the result throws.
  void SetAbsolutePosition(long lPosition);
  long GetAbsolutePosition() const;

  // A filter as in a WHERE clause (for example "StationSN = 'x'"): TRUE on the matching row,
  // FALSE (and the current row kept) when none matches.
  BOOL FindFirst(LPCSTR lpszFilter);
  BOOL FindNext(LPCSTR lpszFilter);
  BOOL FindLast(LPCSTR lpszFilter);
  BOOL FindPrev(LPCSTR lpszFilter);

  BOOL CanUpdate() const;
  void AddNew();
  void Edit();
  void Update();
  void CancelUpdate();
  void Delete();
  short GetEditMode() const;

  // By column name (brackets allowed) or by index: text as text, a long as VT_I4, a Boolean as
  // VT_BOOL -1 or 0, a date as VT_DATE, an empty column as VT_NULL.
  COleVariant GetFieldValue(LPCSTR lpszName);
  COleVariant GetFieldValue(int nIndex);
  void GetFieldValue(LPCSTR lpszName, COleVariant& varValue) { varValue = GetFieldValue(lpszName); }
  void SetFieldValue(LPCSTR lpszName, const COleVariant& varValue);
  void SetFieldValue(LPCSTR lpszName, LPCSTR lpszValue) { SetFieldValue(lpszName, COleVariant(lpszValue)); }
  void SetFieldValueNull(LPCSTR lpszName);
  short GetFieldCount() const;
  CString GetFieldName(int nIndex) const;
  CString GetSQL() const { return m_strSQL; }

  virtual CString GetDefaultSQL();
  virtual CString GetDefaultDBName();
  virtual void DoFieldExchange(CDaoFieldExchange* pFX);

  CDaoDatabase* m_pDatabase;
  UINT m_nFields = 0;
  UINT m_nParams = 0;
  int m_nDefaultType = dbOpenDynaset;
  CString m_strSQL;

  // For the DFX functions.
  int DfxBind(LPCSTR lpszName);
  const qvdao::Value& DfxValue(int nField) const;
  void DfxStore(int nField, const qvdao::Value& value);
  BOOL DfxAdding() const;

 private:
  void RequireOpen() const;
  void RequireCurrent() const;
  void ReadCurrent(bool fresh = false, bool ahead = false);
  bool Land(long index, int step, bool ahead = false);
  BOOL Find(LPCSTR lpszFilter, int direction);
  int ColumnOf(LPCSTR lpszName) const;
  std::unique_ptr<qvdao::RecordsetState> m_pState;
};

// CDaoQueryDef: an action statement kept ready. Its text is translated once and the engine keeps
// it prepared; each Execute binds the parameter values set since and runs it again. Only
// temporary definitions (no name) exist; nothing is stored in the file.
#pragma once

#include <memory>

#include "core/Object.h"
#include "core/String.h"
#include "dao/DaoDefs.h"
#include "dao/OleVariant.h"

class CDaoDatabase;
namespace qvdao {
struct QueryDefState;
}

class CDaoQueryDef : public CObject {
  DECLARE_DYNAMIC(CDaoQueryDef)
 public:
  explicit CDaoQueryDef(CDaoDatabase* pDatabase);
  ~CDaoQueryDef() override;

  // The text's "?" marks are its parameters, numbered from 0; a SELECT, a named definition, a
  // malformed text or a "?" after LIKE throws CDaoException.
  virtual void Create(LPCSTR lpszName = nullptr, LPCSTR lpszSQL = nullptr);
  virtual void Close();
  BOOL IsOpen() const;
  CString GetSQL() const;

  short GetParameterCount() const;
  // An index outside the parameters throws; values stay set until changed.
  void SetParamValue(int nIndex, const COleVariant& varValue);
  void SetParamValueNull(int nIndex);

  // Runs the statement; with dbFailOnError an error throws and the statement changes nothing.
  virtual void Execute(int nOptions = dbFailOnError);
  long GetRecordsAffected() const;

  CDaoDatabase* m_pDatabase;

 private:
  std::unique_ptr<qvdao::QueryDefState> m_pState;
};

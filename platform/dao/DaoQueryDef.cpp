/*
 * Keeps one translated action statement with its parameter values and runs it on demand. Create
 * checks and translates the text, SetParamValue fills in the values, and Execute binds them all
 * and records how many rows changed. They share a state object that exists only between a
 * successful Create and Close; without it SetParamValue and Execute throw.
 */
#include "dao/DaoQueryDef.h"

#include <string>
#include <vector>

#include "dao/DaoDatabase.h"
#include "dao/DaoEngine.h"
#include "dao/DaoException.h"
#include "dao/JetSql.h"

IMPLEMENT_DYNAMIC(CDaoQueryDef, CObject)

namespace qvdao {

// The statement as given (jet) and as translated (sql); slots holds, for each mark in order, its
// index in sql.params.
struct QueryDefState {
  CString jet;
  Sql sql;
  std::vector<size_t> slots;
  long affected = 0;
};

}  // namespace qvdao

CDaoQueryDef::CDaoQueryDef(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase) {}

CDaoQueryDef::~CDaoQueryDef() = default;

void CDaoQueryDef::Create(LPCSTR lpszName, LPCSTR lpszSQL) {
  // Closing first means that a Create that throws leaves the definition closed, not with the
  // former statement.
  Close();
  if (lpszName && *lpszName)
    AfxThrowDaoException(AFX_DAO_ERROR_UNSUPPORTED, "Operation is not supported for this type of object.");
  if (!m_pDatabase || !m_pDatabase->IsOpen())
    AfxThrowDaoException(AFX_DAO_ERROR_NOT_OPEN, "Object invalid or no longer set.");
  const std::string jet(lpszSQL ? lpszSQL : "");
  if (qvdao::FirstWord(jet) == "SELECT")
    AfxThrowDaoException(AFX_DAO_ERROR_SELECT_EXECUTED, "Cannot execute a select query.");
  // Count the marks first, then translate with that many values to learn where each one goes.
  size_t marks = 0;
  for (const qvdao::Token& t : qvdao::Tokenize(jet))
    if (t.type == qvdao::Token::Param) ++marks;
  auto st = std::make_unique<qvdao::QueryDefState>();
  st->jet = lpszSQL;
  st->sql = qvdao::Translate(jet, std::vector<qvdao::Value>(marks), &st->slots);
  if (st->slots.size() != marks) AfxThrowDaoException(AFX_DAO_ERROR_GENERIC, "Too few parameters.");
  m_pState = std::move(st);
}

void CDaoQueryDef::Close() { m_pState.reset(); }

BOOL CDaoQueryDef::IsOpen() const { return m_pState != nullptr; }

CString CDaoQueryDef::GetSQL() const { return m_pState ? m_pState->jet : CString(); }

short CDaoQueryDef::GetParameterCount() const { return m_pState ? (short)m_pState->slots.size() : 0; }

void CDaoQueryDef::SetParamValue(int nIndex, const COleVariant& varValue) {
  if (!m_pState) AfxThrowDaoException(AFX_DAO_ERROR_NOT_OPEN, "Object invalid or no longer set.");
  if (nIndex < 0 || nIndex >= (int)m_pState->slots.size())
    AfxThrowDaoException(AFX_DAO_ERROR_INVALID_ARGUMENT, "Invalid argument.");
  // The index goes through slots, as a mark's number need not be its place in sql.params.
  qvdao::AssignVariant(m_pState->sql.params[m_pState->slots[(size_t)nIndex]], varValue);
}

void CDaoQueryDef::SetParamValueNull(int nIndex) {
  COleVariant n;
  n.SetNull();
  SetParamValue(nIndex, n);
}

void CDaoQueryDef::Execute(int nOptions) {
  if (!m_pState || !m_pDatabase || !m_pDatabase->IsOpen())
    AfxThrowDaoException(AFX_DAO_ERROR_NOT_OPEN, "Object invalid or no longer set.");
  // Cleared before the run, so that after an error GetRecordsAffected gives 0 and not the count of
  // the run before.
  m_pState->affected = 0;
  qvdao::Connection* conn = m_pDatabase->GetEngine();
  // The engine keeps the prepared statement under its text: only the values are bound anew.
  conn->Run(m_pState->sql.text, m_pState->sql.params);
  m_pState->affected = (long)conn->Changes();
}

long CDaoQueryDef::GetRecordsAffected() const { return m_pState ? m_pState->affected : 0; }

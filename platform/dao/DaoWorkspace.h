// CDaoWorkspace: a session of the engine; it holds the databases opened in it and their
// transactions. AfxDaoTerm closes every workspace still open.
#pragma once

#include <vector>

#include "core/Object.h"
#include "core/String.h"

class CDaoDatabase;

class CDaoWorkspace : public CObject {
  DECLARE_DYNAMIC(CDaoWorkspace)
 public:
  CDaoWorkspace();
  ~CDaoWorkspace() override;

  // Opens the default workspace (any name gives the same engine session).
  virtual void Open(LPCSTR lpszName = nullptr);
  // Closes every database opened in it, then the workspace.
  virtual void Close();
  BOOL IsOpen() const { return m_bOpen; }
  CString GetName() const { return m_strName; }

  // A transaction over every database of the workspace; transactions nest.
  void BeginTrans();
  void CommitTrans();
  void Rollback();

  // Kept by CDaoDatabase.
  void AddDatabase(CDaoDatabase* pDatabase);
  void RemoveDatabase(CDaoDatabase* pDatabase);

 private:
  BOOL m_bOpen = FALSE;
  CString m_strName;
  std::vector<CDaoDatabase*> m_databases;
};

// Closes every workspace, database and recordset still open and releases the engine.
void AfxDaoTerm();

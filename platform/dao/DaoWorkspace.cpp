/*
 * Tracks open workspaces in one process-wide list, and in each workspace the databases attached to
 * it, by plain pointers that are not deleted here. Open enters the workspace in the list and Close
 * takes it out after closing its databases. Transaction calls are passed on to the engine of each
 * attached database in turn.
 */
#include "dao/DaoWorkspace.h"

#include <algorithm>

#include "dao/DaoDatabase.h"
#include "dao/DaoEngine.h"
#include "dao/DaoException.h"

IMPLEMENT_DYNAMIC(CDaoWorkspace, CObject)

namespace {

std::vector<CDaoWorkspace*>& OpenWorkspaces() {
  static std::vector<CDaoWorkspace*> open;
  return open;
}

}  // namespace

CDaoWorkspace::CDaoWorkspace() = default;

CDaoWorkspace::~CDaoWorkspace() {
  // An exception leaving a destructor would end the program, so a failed close is dropped here.
  try {
    Close();
  } catch (CException* e) {
    e->Delete();
  }
}

void CDaoWorkspace::Open(LPCSTR lpszName) {
  if (m_bOpen) return;
  m_strName = lpszName && *lpszName ? lpszName : "#Default Workspace#";
  m_bOpen = TRUE;
  OpenWorkspaces().push_back(this);
}

void CDaoWorkspace::Close() {
  // Closing a database removes it from the list.
  while (!m_databases.empty()) m_databases.back()->Close();
  if (m_bOpen) {
    auto& open = OpenWorkspaces();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
  }
  m_bOpen = FALSE;
}

void CDaoWorkspace::BeginTrans() {
  size_t done = 0;
  try {
    for (; done < m_databases.size(); ++done) m_databases[done]->GetEngine()->Begin();
  } catch (...) {
    // done counts the databases already begun: if the third of three throws, done is 2 and the
    // first two are rolled back.
    for (size_t i = 0; i < done; ++i) m_databases[i]->GetEngine()->Rollback();
    throw;
  }
}

void CDaoWorkspace::CommitTrans() {
  for (CDaoDatabase* db : m_databases) db->GetEngine()->Commit();
}

void CDaoWorkspace::Rollback() {
  for (CDaoDatabase* db : m_databases) db->GetEngine()->Rollback();
}

void CDaoWorkspace::AddDatabase(CDaoDatabase* pDatabase) {
  if (std::find(m_databases.begin(), m_databases.end(), pDatabase) == m_databases.end())
    m_databases.push_back(pDatabase);
}

void CDaoWorkspace::RemoveDatabase(CDaoDatabase* pDatabase) {
  m_databases.erase(std::remove(m_databases.begin(), m_databases.end(), pDatabase), m_databases.end());
}

// The loop ends because Close takes each workspace off the list.
void AfxDaoTerm() {
  while (!OpenWorkspaces().empty()) OpenWorkspaces().back()->Close();
}

#include "dao/DaoDatabase.h"

#include <system_error>
#include <utility>

#include "dao/DaoEngine.h"
#include "dao/DaoException.h"
#include "dao/DaoRecordset.h"
#include "dao/DaoWorkspace.h"
#include "dao/JetSql.h"
#include "system/Paths.h"

IMPLEMENT_DYNAMIC(CDaoDatabase, CObject)

namespace {

std::vector<qvdao::Value> ToValues(const CDaoParameters& params);

}  // namespace

CString AfxDaoPasswordOf(LPCSTR lpszConnect) {
  // Searched in place: a text in capitals need not keep every byte where it was.
  std::string_view connect(lpszConnect ? lpszConnect : "");
  for (size_t at = 0; at + 4 <= connect.size(); ++at)
    if (AfxCompareNoCaseN(connect.data() + at, "PWD=", 4) == 0) return CString(connect.substr(at + 4));
  return CString();
}

CDaoDatabase::CDaoDatabase(CDaoWorkspace* pWorkspace) : m_pWorkspace(pWorkspace) {}

CDaoDatabase::~CDaoDatabase() {
  try {
    Close();
  } catch (CException* e) {
    e->Delete();
  }
  if (m_bNewWorkspace) {
    delete m_pWorkspace;
    m_pWorkspace = nullptr;
  }
}

BOOL CDaoDatabase::IsOpen() const { return m_pEngine && m_pEngine->IsOpen(); }

void CDaoDatabase::OpenFile(LPCSTR lpszName, BOOL bReadOnly, LPCSTR lpszConnect, bool create) {
  if (IsOpen()) Close();
  if (!m_pWorkspace) {
    m_pWorkspace = new CDaoWorkspace();
    m_bNewWorkspace = TRUE;
  }
  if (!m_pWorkspace->IsOpen()) m_pWorkspace->Open();
  const std::string path = AfxNativePath(lpszName ? lpszName : "").str();
  CString password = AfxDaoPasswordOf(lpszConnect);
  std::unique_ptr<qvdao::Connection> engine;
  if (std::unique_ptr<qvdao::PendingOpen> ahead = std::move(m_pAhead);
      ahead && !create && ahead->Matches(path, bReadOnly, password.str()))
    engine = ahead->Take();
  if (engine) {
    // Opened ahead without its index sort, which runs here with the runner it was given.
    engine->SetSortRunner(m_sortRunner);
    if (!bReadOnly) engine->KeepIndexOrder();
  } else {
    engine = std::make_unique<qvdao::Connection>();
    engine->SetSortRunner(m_sortRunner);
    engine->Open(path, bReadOnly, create, password.str());
  }
  m_pEngine = std::move(engine);
  m_strName = lpszName;
  m_bReadOnly = bReadOnly;
  m_pWorkspace->AddDatabase(this);
}

void CDaoDatabase::Open(LPCSTR lpszName, BOOL bExclusive, BOOL bReadOnly, LPCSTR lpszConnect) {
  OpenFile(lpszName, bReadOnly, lpszConnect, false);
}

void CDaoDatabase::OpenAhead(LPCSTR lpszName, BOOL bReadOnly, LPCSTR lpszConnect) {
  m_pAhead.reset();
  m_pAhead = std::make_unique<qvdao::PendingOpen>(AfxNativePath(lpszName ? lpszName : "").str(), bReadOnly,
                                                 AfxDaoPasswordOf(lpszConnect).str());
}

BOOL CDaoDatabase::IsIndexSortAhead() { return m_pAhead && m_pAhead->NeedsIndexSort(); }

void CDaoDatabase::Create(LPCSTR lpszName, LPCSTR lpszLocale, int dwOptions) {
  OpenFile(lpszName, FALSE, lpszLocale, true);
}

void CDaoDatabase::Close() {
  EndStepping();
  m_pAhead.reset();
  while (!m_recordsets.empty()) m_recordsets.back()->Close();
  if (m_pEngine) {
    m_pEngine->Close();
    m_pEngine.reset();
  }
  if (m_pWorkspace) m_pWorkspace->RemoveDatabase(this);
}

void CDaoDatabase::Execute(LPCSTR lpszSQL, int nOptions) { Execute(lpszSQL, nOptions, CDaoParameters()); }

void CDaoDatabase::Execute(LPCSTR lpszSQL, int nOptions, const CDaoParameters& params) {
  qvdao::Connection& engine = OpenEngine();
  std::string jet(lpszSQL ? lpszSQL : "");
  if (qvdao::FirstWord(jet) == "SELECT")
    AfxThrowDaoException(AFX_DAO_ERROR_SELECT_EXECUTED, "Cannot execute a select query.");
  qvdao::Sql sql = qvdao::Translate(jet, ToValues(params));
  m_lRecordsAffected = 0;
  std::string word = qvdao::FirstWord(jet);
  // One statement changes all its rows or none; the engine undoes a statement that fails.
  engine.Run(sql.text, sql.params);
  m_lRecordsAffected = (long)engine.Changes();
  if (word == "CREATE" || word == "ALTER" || word == "DROP") engine.ForgetTables();
}

void CDaoDatabase::AddRecordset(CDaoRecordset* pSet) { m_recordsets.push_back(pSet); }

void CDaoDatabase::RemoveRecordset(CDaoRecordset* pSet) {
  for (size_t i = m_recordsets.size(); i-- > 0;) {
    if (m_recordsets[i] == pSet) {
      m_recordsets.erase(m_recordsets.begin() + (long)i);
      break;
    }
  }
}

namespace {

std::vector<qvdao::Value> ToValues(const CDaoParameters& params) {
  std::vector<qvdao::Value> out;
  for (int i = 0; i < params.GetCount(); ++i) out.push_back(qvdao::FromVariant(params.GetAt(i)));
  return out;
}

}  // namespace

void CDaoDatabase::IndexFoldedText(LPCSTR lpszTable, const std::vector<CString>& columns,
                                   const std::vector<CString>& kept) {
  std::vector<std::string> names, keptNames;
  for (const CString& c : columns) names.push_back(c.str());
  for (const CString& c : kept) keptNames.push_back(c.str());
  OpenEngine().IndexFoldedText(lpszTable ? lpszTable : "", names, keptNames);
}

void CDaoDatabase::ReadFoldedTextAhead() {
  if (qvdao::Connection* engine = GetEngine()) engine->ReadFoldedTextAhead();
}

size_t CDaoDatabase::GetFoldedIndexBytes() {
  qvdao::Connection* engine = GetEngine();
  return engine ? engine->FoldedMemory() : 0;
}

BOOL CDaoDatabase::IsFoldedTextRead() {
  qvdao::Connection* engine = GetEngine();
  return engine && engine->FoldedTextRead();
}

BOOL CDaoDatabase::NeedsIndexSort(LPCSTR lpszName, LPCSTR lpszConnect) {
  try {
    qvdao::Connection engine;
    engine.Open(AfxNativePath(lpszName ? lpszName : "").str(), true, false, AfxDaoPasswordOf(lpszConnect).str());
    return engine.IndexOrderStale();
  } catch (CException* e) {
    e->Delete();
    return FALSE;
  }
}

qvdao::Connection& CDaoDatabase::OpenEngine() {
  qvdao::Connection* engine = GetEngine();
  if (!engine || !engine->IsOpen()) AfxThrowDaoException(AFX_DAO_ERROR_NOT_OPEN, "Object invalid or no longer set.");
  return *engine;
}

namespace {
// The database whose step runs on this thread (its worker): its own calls go on.
thread_local const CDaoDatabase* t_stepOf = nullptr;
}  // namespace

qvdao::Connection* CDaoDatabase::GetEngine() {
  if (t_stepOf != this && m_stepper.joinable()) m_stepper.join();
  return m_pEngine.get();
}

void CDaoDatabase::StepAhead(std::function<void()> step) {
  OpenEngine();
  m_stepError = nullptr;
  m_stepping = true;
  auto run = [this, step = std::move(step)] {
    t_stepOf = this;
    try {
      // What the steps before wrote goes into the file first: work done in steps keeps the
      // journal at one step's pages, and a step that fails on a full disk finds the journal
      // merged, so that the checkpointer can cut it whole.
      m_pEngine->MergeJournal();
      step();
      // And the searched names follow what it wrote, so that the first search after a large
      // piece of work done in steps does not read it all again on the caller's thread.
      m_pEngine->RefreshFoldedText();
    } catch (...) {
      m_stepError = std::current_exception();
    }
    t_stepOf = nullptr;
    m_stepping.store(false, std::memory_order_release);
  };
  try {
    m_stepper = std::thread(run);
  } catch (const std::system_error&) {
    run();
  }
}

BOOL CDaoDatabase::IsStepping() {
  if (m_stepping.load(std::memory_order_acquire)) return TRUE;
  GetEngine();
  if (m_stepError) std::rethrow_exception(std::exchange(m_stepError, nullptr));
  return FALSE;
}

void CDaoDatabase::EndStepping() {
  if (t_stepOf == this) return;
  GetEngine();
  m_stepError = nullptr;
}

// The file dialog: what it asks (title, filter, start folder, flags) and what it gives back,
// through the modal seam and on Qt's own chooser.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <string>

#include "helpers/DataRoot.h"
#include "testing/ModalAnswers.h"
#include "ui/FileDialog.h"

namespace {

using qvtest::ModalAnswers;

// The file dialog is checked on two levels. First the modal seam answers in place of a chooser,
// and the test compares the recorded question with what the dialog was given. Then Qt's real
// chooser opens, and a callback inside the modal loop reads its title, folder and filters before
// accepting or rejecting it. Both levels use this filter string, which holds pairs of label and
// pattern separated by bars and ends with two bars.
constexpr char kFilter[] = "Sonavelle Executable(Sonavelle.exe)|Sonavelle.exe|Pictures|*.png;*.bmp||";

class UiFileDialogTest : public qvtest::DataRootTest {
 protected:
  void SetUp() override {
    // The base fixture goes first because the tests need its data root. TearDown runs the other
    // way round and resets the UI before the base cleans up.
    DataRootTest::SetUp();
    ModalAnswers::Reset();
  }
  void TearDown() override {
    qvtest::ResetUiState();
    DataRootTest::TearDown();
  }
  static void Prepare(CFileDialog& dialog, const std::string& folder) {
    dialog.m_ofn.lpstrTitle = "Locate It";
    // Only the pointer is stored, so the caller's folder string must outlive DoModal. Both tests
    // keep it in a local variable declared before the dialog.
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
  }
};

TEST_F(UiFileDialogTest, TheSeamSeesTheQuestionAndGivesTheChosenPathOrACancel) {
  struct Case {
    const char* what;
    int answer;  // 0: a path, else the result given; -1: no answer waiting
    INT_PTR result;
    const char* path, *name, *ext;
  };
  const Case cases[] = {
      {"a file chosen", 0, IDOK, "/any/where/Sonavelle.exe", "Sonavelle.exe", "exe"},
      {"declined", IDCANCEL, IDCANCEL, "", "", ""},
      {"nobody answers", -1, IDCANCEL, "", "", ""},
  };
  const std::string folder = Root();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModalAnswers::Reset();
    // Case -1 queues nothing, so the seam falls back to cancelling and counts one unanswered
    // question.
    if (c.answer == 0) ModalAnswers::AnswerFile(c.path);
    else if (c.answer > 0) ModalAnswers::Answer(c.answer);
    CFileDialog dialog(TRUE, nullptr, "start.exe", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter);
    Prepare(dialog, folder);
    EXPECT_EQ(dialog.DoModal(), c.result);
    // After a cancel the path is empty. The "start.exe" passed to the constructor must not come
    // back as if it had been chosen.
    EXPECT_EQ(dialog.GetPathName(), c.path);
    EXPECT_EQ(dialog.GetFileName(), c.name);
    EXPECT_EQ(dialog.GetFileExt(), c.ext);
    ASSERT_EQ(ModalAnswers::Asked().size(), 1u);
    const qvtest::ModalQuestion& q = ModalAnswers::Asked()[0];
    EXPECT_EQ(q.kind, AfxModalFileDialog);
    EXPECT_EQ(q.className, "CFileDialog");
    EXPECT_EQ(q.caption, "Locate It");
    EXPECT_EQ(q.text, "start.exe");
    EXPECT_EQ(q.filter, kFilter);
    EXPECT_EQ(q.initialDir, folder);
    EXPECT_EQ(q.type, (UINT)(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    EXPECT_TRUE(q.openFileDialog);
    EXPECT_EQ(ModalAnswers::Unanswered(), c.answer < 0 ? 1 : 0);
  }
}

// The chooser itself: its title, folder and filters, and the file accepted or the dialog closed.
TEST_F(UiFileDialogTest, QtsChooserShowsTheFilterAndStartsInTheFolder) {
  const std::string folder = Root() + "/players";
  qvtest::WriteFile(folder + "/Sonavelle.exe", "x");
  for (bool accept : {true, false}) {
    SCOPED_TRACE(accept);
    // Filled in by the callback while the chooser is open and compared only after DoModal returns,
    // when the chooser can no longer be asked.
    QString title, directory;
    QStringList filters;
    ModalAnswers::RunWith([&](CWnd*) {
      auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      // Without a chooser there is nothing to answer. The guard timer below closes whatever is
      // open, and the empty title then fails the test.
      if (!chooser) return;
      title = chooser->windowTitle();
      directory = chooser->directory().absolutePath();
      filters = chooser->nameFilters();
      if (accept) {
        chooser->selectFile(QString::fromStdString(folder + "/Sonavelle.exe"));
        // QFileDialog makes accept() protected. Calling it through QDialog is allowed, and being
        // virtual it still runs the file dialog's own version.
        static_cast<QDialog*>(chooser)->accept();
      } else {
        chooser->reject();
      }
    });
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter);
    Prepare(dialog, folder);
    // Should the chooser not be found, it is closed from here so that the test ends.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
      if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    // The guard fires after five seconds, which matters only if the callback left the modal loop
    // running.
    guard.start(5000);
    EXPECT_EQ(dialog.DoModal(), accept ? IDOK : IDCANCEL);
    EXPECT_EQ(dialog.GetPathName().str(), accept ? folder + "/Sonavelle.exe" : std::string());
    EXPECT_EQ(title.toStdString(), "Locate It");
    EXPECT_EQ(directory.toStdString(), folder);
    // Each label is followed by its patterns in brackets, with semicolons turned into spaces:
    // "*.png;*.bmp" becomes "(*.png *.bmp)". The first label has brackets of its own and keeps
    // them, so the file name appears twice.
    EXPECT_EQ(filters, QStringList({"Sonavelle Executable(Sonavelle.exe) (Sonavelle.exe)", "Pictures (*.png *.bmp)"}));
  }
}

}  // namespace

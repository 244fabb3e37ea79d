// The check that keeps every text the layer lets Qt show plain (tools/check-plain-text.sh), run
// on a small tree of its own with a surface of every kind planted in it.
#include <gtest/gtest.h>

#include <string>

#include "BuildPaths.h"
#include "helpers/DataRoot.h"
#include "helpers/ShellCommand.h"

namespace {

// Whether a line of what the check said begins with the text.
bool Says(const std::string& found, const std::string& start) {
  return found.compare(0, start.size(), start) == 0 || found.find("\n" + start) != std::string::npos;
}

class PlainTextCheckTest : public qvtest::DataRootTest {
 protected:
  // What the check says of the tree, and its exit code.
  std::string RunCheck(DWORD* pCode) {
    *pCode = qvtest::RunShellCommand("bash '" QV_SOURCE_DIR "/tools/check-plain-text.sh' . > found.txt", Root());
    return qvtest::ReadFile(Root() + "/found.txt");
  }
};

TEST_F(PlainTextCheckTest, NamesEverySurfaceWhereQtShowsATextOfItsOwnReading) {
  struct Case {
    const char* file;
    const char* code;  // from the file's second line
    bool named;
  } cases[] = {
      {"platform/ui/Tip.cpp", "QToolTip::showText(pos, text);", true},
      {"platform/ui/Label.cpp", "auto* label = new QLabel(text);", true},
      {"platform/ui/ItemTip.cpp", "item->setData(0, Qt::ToolTipRole, text);", true},
      {"platform/ui/MenuTips.cpp", "menu->setToolTipsVisible(true);", true},
      {"platform/ui/Ask.cpp", "QString answer = QInputDialog::getText(parent, title, question);", true},
      {"platform/ui/Question.cpp", "dialog.setLabelText(question);", true},
      {"platform/ui/PassesTip.cpp", "  if (event->type() == QEvent::ToolTip) return QWidget::event(event);", true},
      {"platform/ui/PassesWhatsThis.cpp", "    case QEvent::WhatsThis:\n      break;\n    default:\n      return false;",
       true},
      {"platform/ui/SwallowsTip.cpp", "    case QEvent::ToolTip:\n      // the list's own tips only\n      return true;",
       false},
      {"platform/media/View.cpp", "auto* view = new QWebEngineView(parent);", true},
      {"platform/media/Page.h", "class CPage : public QWebEnginePage {};", true},
      {"platform/media/StackView.cpp", "  QWebEngineView view(parent);", true},
      {"platform/media/Uses.cpp", "QObject::connect(view, &QWebEngineView::loadFinished, done);", false},
      {"platform/webengine/WebPageView.h",
       "class CWebPage : public QWebEnginePage {\n  void javaScriptAlert();\n  bool javaScriptConfirm();\n"
       "  bool javaScriptPrompt();\n};\nclass CWebPageView : public QWebEngineView {};",
       false},
      {"platform/testing/Reads.cpp", "QToolTip::showText(pos, text);", false},
      {"shell/Program.cpp", "// QToolTip::showText is the layer's", false},
  };
  for (const Case& c : cases) qvtest::WriteFile(Root() + "/" + c.file, std::string("\n") + c.code + "\n");
  // The filter that shows a widget's own tip, as the layer's one place has it.
  const std::string filter =
      "\napp->installEventFilter(filter);\nif (event->type() != QEvent::ToolTip) return false;\n"
      "const QString tip = widget->toolTip();\nShowToolTip(pos, tip, widget, area, ms);\n";
  qvtest::WriteFile(Root() + "/platform/ui/PlainText.cpp", filter);

  DWORD code = 0;
  std::string found = RunCheck(&code);
  EXPECT_EQ(code, 1u);
  for (const Case& c : cases) {
    EXPECT_EQ(Says(found, std::string(c.file) + ":2:"), c.named) << c.file << "\n" << found;
  }
  EXPECT_FALSE(Says(found, "platform/ui/PlainText.cpp")) << found;
  EXPECT_FALSE(Says(found, "platform/webengine/WebPageView.h")) << found;

  // A page of the layer's whose prompt is left to Qt, and a web view without the filter.
  qvtest::WriteFile(Root() + "/platform/webengine/WebPageView.h",
                    "\nclass CWebPage : public QWebEnginePage {\n  void javaScriptAlert();\n  bool javaScriptConfirm();\n};\n"
                    "class CWebPageView : public QWebEngineView {};\n");
  qvtest::WriteFile(Root() + "/platform/ui/PlainText.cpp", "\nvoid ShowToolTip();\n");
  found = RunCheck(&code);
  EXPECT_EQ(code, 1u);
  EXPECT_TRUE(Says(found, "platform/webengine/WebPageView.h: a web page whose javaScriptPrompt is Qt's own")) << found;
  EXPECT_FALSE(Says(found, "platform/webengine/WebPageView.h: a web page whose javaScriptAlert")) << found;
  EXPECT_TRUE(Says(found, "platform/ui/PlainText.cpp: no filter shows a widget's own tip as text")) << found;
}

}  // namespace

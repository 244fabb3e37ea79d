// The test seam for modal questions: dialogs run with DoModal, message boxes and pop-up menus
// take their answers from a queue the test fills, and every question is recorded. A question
// with no answer waiting is answered with "cancel" (IDCANCEL, the box's cancel or no, menu 0,
// no file) and counted as unanswered, so that no test waits for a person.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/ModalHook.h"

namespace qvtest {

struct ModalQuestion {
  AfxModalKind kind;
  UINT templateId = 0;
  std::string className;
  std::string text;
  std::string caption;
  UINT type = 0;
  std::vector<AFX_MODAL_MENU_ITEM> items;
  // File dialogs: the title is the caption, the file name the text, the flags the type.
  std::string filter;
  std::string initialDir;
  bool openFileDialog = false;
};

class ModalAnswers {
 public:
  // The next question is answered with this result at once (a dialog is made and initialised
  // first, then ended with it).
  static void Answer(INT_PTR result);
  // The next file dialog is answered with IDOK and this path as the chosen file (it need not
  // exist); Answer(IDCANCEL) declines one.
  static void AnswerFile(const std::string& path);
  // The next question runs for real; the action runs inside its modal loop with the dialog (or
  // the owner of a box or menu) and is expected to end it.
  static void RunWith(std::function<void(CWnd*)> action);
  static const std::vector<ModalQuestion>& Asked();
  static int Unanswered();
  static int Pending();
  static void Reset();
  // Installs the seam (the test main does this once).
  static void Install();
};

// Events of a real mouse, delivered through the window system's routing (children under the
// point, the capture, masks): the point is in the window's client coordinates.
void MousePress(CWnd* pWnd, int x, int y, bool right = false);
void MouseRelease(CWnd* pWnd, int x, int y, bool right = false);
void MouseMove(CWnd* pWnd, int x, int y, bool leftDown = false);
void MouseClick(CWnd* pWnd, int x, int y);
// A key pressed and released on the window that has the focus there (a virtual-key code).
void KeyPress(CWnd* pWnd, UINT vk);
// Runs the event loop until the condition holds or the time is over; returns the condition.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 2000);
void Pump(int ms = 0);
// The window layer's state back to its start: pending quit, cursor counters, answers.
void ResetUiState();

}  // namespace qvtest

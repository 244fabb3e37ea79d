// What the window system shows of the texts the program hands it, read back as their reader sees
// them (markup that Qt would read as rich text counts as read), and which files were opened
// meanwhile.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Types.h"

namespace qvtest {

// The text of the tip on the screen now, as shown; "" when none shows.
std::string ShownToolTip();
// Takes the tip off the screen at once.
void HideToolTip();
// The title a top-level window shows.
std::string ShownWindowTitle(HWND hWnd);
// Runs show, which opens a modal message box or input dialog (or makes one come later: it is
// waited for up to waitMs after show returns), reads the box's text (an input dialog's question)
// and title as shown once it is up, and closes it. Empty texts when no box came up.
struct ShownBox {
  std::string text;
  std::string title;
};
ShownBox ReadMessageBox(const std::function<void()>& show, int waitMs = 0);
// The same for a pop-up menu that show tracks: the items' texts as shown, "-" for a separator.
std::vector<std::string> ReadPopupMenu(const std::function<void()>& show);
// What a control's widget shows: an edit's text, a combo box's items, a list's header captions and
// then its cells row by row.
std::vector<std::string> ShownControlTexts(HWND hWnd);
// The texts a control's own painting hands the style, as the style draws them (a "&" that marks
// a mnemonic is not drawn), in the order drawn; the control is painted once for it.
std::vector<std::string> DrawnControlTexts(HWND hWnd);
// Asks the tray icons on the screen for their tips, as the tray's user does by resting the mouse on
// them; false when no icon of the window system's tray is there.
bool AskTrayIconTips();

// While it lives, every open of the given paths by this process is counted and refused (so a
// FIFO never blocks and an endless device is never read).
class OpenWatch {
 public:
  explicit OpenWatch(std::vector<std::string> paths);
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  // The watched paths opened so far, in order.
  std::vector<std::string> Opened() const;
};

}  // namespace qvtest

// The tool tip of a skinned control (button, label): one tool, id 1, over the control's client
// area, made on first need.
#pragma once

#include "core/String.h"
#include "ui/ToolTipCtrl.h"
#include "ui/Wnd.h"

// Makes the tip once the control has a window: owned by the control, inactive, at most 400
// pixels wide.
void CreateControlToolTip(CToolTipCtrl& tip, CWnd* pControl);
// Adds the tool with the text the first time and changes its text after, so that the tip keeps
// one tool; then activates the tip or not.
void SetControlToolTipText(CToolTipCtrl& tip, CWnd* pControl, const CString& text, BOOL bActivate);

#!/usr/bin/env bash
# Fails, naming each file and line, where the layer hands Qt a text other than through
# platform/ui/PlainText.*: Qt reads a text that looks like rich text as HTML (and loads its
# images), so titles, tips and box texts go through the one place that keeps them text, and no
# widget that reads markup (labels, rich text edits) is used at all. Qt also shows texts it was
# never handed by the layer: a widget's own tip (the web engine puts a page's titles on its view),
# an item's tip, a page's boxes. So tip events are left to PlainText.cpp's filter (elsewhere one
# may only be swallowed), no tip is given to Qt as data, and every web page is the layer's own,
# whose boxes show the page's words as text.
#
# usage: check-plain-text.sh SOURCE_DIR
set -uo pipefail
ROOT=${1:-.}
cd "$ROOT" || exit 2

# The layer, less its test support (which reads back what Qt shows).
KEEP='^platform/ui/PlainText\.(h|cpp):|^platform/testing/'
CALLS='QToolTip::showText|QWhatsThis|setToolTip\(|setWindowTitle\(|setStatusTip\(|setWhatsThis\(|showMessage\(|setInformativeText\(|setDetailedText\(|setLabelText\(|QInputDialog::get|setTextFormat\(|setHtml\(|appendHtml\(|insertHtml\(|Qt::RichText|Qt::AutoText|\bQLabel\b|\bQTextEdit\b|\bQTextBrowser\b|Qt::(ToolTip|WhatsThis|StatusTip)Role|setToolTipsVisible\(|setTabToolTip\(|setItemToolTip\(|\bQHelpEvent\b'

sources() { grep -rlE --include='*.cpp' --include='*.h' "$1" platform 2>/dev/null | sort; }

status=0
while IFS= read -r hit; do
  [[ $hit =~ $KEEP ]] && continue
  echo "$hit: a text handed to Qt round platform/ui/PlainText.h"
  status=1
done < <(grep -rnE --include='*.cpp' --include='*.h' "$CALLS" platform 2>/dev/null | sort)

# A message box's text: only through SetMessageText.
while IFS= read -r file; do
  [[ "$file:" =~ $KEEP ]] && continue
  while IFS= read -r hit; do
    echo "$file:$hit: a message box text set round platform/ui/PlainText.h"
    status=1
  done < <(grep -nE 'setText\(|QMessageBox::(information|warning|critical|question|about)\(' "$file")
done < <(sources '#include <QMessageBox>')

# A tip event handled elsewhere is swallowed there (a "return true" on its line or one of the two
# after it): passed on, Qt shows the widget's or item's tip as it finds it.
while IFS= read -r file; do
  [[ "$file:" =~ $KEEP ]] && continue
  while IFS= read -r hit; do
    echo "$file:$hit: a tip event passed on round platform/ui/PlainText.cpp"
    status=1
  done < <(awk '
    /QEvent::(ToolTip|WhatsThis)([^A-Za-z0-9_]|$)/ { if (pending) print pending; pending = FNR ":" $0; left = 3 }
    pending && /return true/ { pending = ""; left = 0 }
    pending && --left == 0 { print pending; pending = "" }
    END { if (pending) print pending }' "$file")
done < <(sources 'QEvent::(ToolTip|WhatsThis)\>')

# A widget whose own tip Qt sets by itself from outside text (a web view is given the title of the
# page's element under the pointer) shows it only through PlainText.cpp's filter of every tip
# event, which must be there: it takes the widget's own tip and shows it as a tip of the layer.
if [ -n "$(sources 'public[[:space:]]+QWebEngineView\b')" ]; then
  filter=platform/ui/PlainText.cpp
  missing=()
  for part in 'installEventFilter(' 'QEvent::ToolTip' 'toolTip()' 'ShowToolTip('; do
    grep -qF "$part" "$filter" 2>/dev/null || missing+=("$part")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "$filter: no filter shows a widget's own tip as text (it lacks ${missing[*]}), but Qt sets a web view's tip"
    status=1
  fi
fi

# Web pages: every view and page is the layer's own (webengine/WebPageView.*), so that Qt's own
# boxes and tips of a page are never shown round it.
PAGE_CLASSES='^platform/webengine/WebPageView\.(h|cpp):'
while IFS= read -r hit; do
  [[ $hit =~ $KEEP || $hit =~ $PAGE_CLASSES ]] && continue
  echo "$hit: a web page or view other than the layer's (platform/webengine/WebPageView.h)"
  status=1
done < <(grep -rnE --include='*.cpp' --include='*.h' \
  '\b(new|public)[[:space:]]+QWebEngine(View|Page)\b|\bQWebEngine(View|Page)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*[({;]' \
  platform 2>/dev/null | sort)
while IFS= read -r file; do
  [[ "$file:" =~ $KEEP ]] && continue
  for box in javaScriptAlert javaScriptConfirm javaScriptPrompt; do
    grep -qE "\b$box\(" "$file" && continue
    echo "$file: a web page whose $box is Qt's own, round platform/ui/PlainText.h"
    status=1
  done
done < <(sources 'public[[:space:]]+QWebEnginePage\b')
exit $status

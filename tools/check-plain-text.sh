#!/usr/bin/env bash
# Fails, naming each file and line, where the layer hands Qt a text other than through
# platform/ui/PlainText.*: Qt reads a text that looks like rich text as HTML (and loads its
# images), so titles, tips and box texts go through the one place that keeps them text, and no
# widget that reads markup (labels, rich text edits) is used at all.
#
# usage: check-plain-text.sh SOURCE_DIR
set -uo pipefail
ROOT=${1:-.}
cd "$ROOT" || exit 2

# The layer, less its test support (which reads back what Qt shows).
KEEP='^platform/ui/PlainText\.(h|cpp):|^platform/testing/'
CALLS='QToolTip::showText|QWhatsThis|setToolTip\(|setWindowTitle\(|setStatusTip\(|setWhatsThis\(|showMessage\(|setInformativeText\(|setDetailedText\(|setTextFormat\(|setHtml\(|appendHtml\(|insertHtml\(|Qt::RichText|Qt::AutoText|\bQLabel\b|\bQTextEdit\b|\bQTextBrowser\b'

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
done < <(grep -rlE --include='*.cpp' --include='*.h' '#include <QMessageBox>' platform 2>/dev/null | sort)
exit $status

// What a test of the program reaches of the Flash control's page: a script run there, as the
// control runs its own, and the value it gives.
#pragma once

#include <string>

class CWnd;

namespace qvtest {

// Runs the script on the page of the Flash control in the window and gives its value as text
// ("true", "3", ...); empty when the control has no page yet or the page gave no answer in the
// time given.
std::string RunOnFlashPage(CWnd* pControl, const std::string& script, int timeoutMs = 5000);
// Ends the process that runs the Flash control's page, as a crash of the engine's renderer does;
// false when the control has no page or no such process.
bool EndFlashPageProcess(CWnd* pControl);

}  // namespace qvtest

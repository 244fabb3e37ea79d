// The program's one application object, built before the entry code runs. Only the program
// links this file.
#include "shell/QuovantaApp.h"

CQuovantaApp theApp;

// The internet classes in one include.
#pragma once

#include "inet/HttpFile.h"
#include "inet/InternetException.h"
#include "inet/InternetFile.h"
#include "inet/InternetSession.h"
#include "inet/WinInet.h"

// FormatMessageA: a message from a format string with inserts (%1 to %99, each optionally with
// a printf form between "!" marks), or the system's text for an error code.
#pragma once

#include <cstdarg>

#include "core/Types.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200u
#define FORMAT_MESSAGE_FROM_STRING 0x00000400u
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000u
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000u
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFu

// Inserts come from *Arguments (a va_list) or, with FORMAT_MESSAGE_ARGUMENT_ARRAY, from an
// array of DWORD_PTR. The texts of system messages end with "\r\n". The length written, without
// the NUL; 0 with ERROR_MR_MID_NOT_FOUND when there is no such message.
DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, va_list* Arguments);
#define ERROR_MR_MID_NOT_FOUND 317L

// The ids of the layer's own texts. The program's resource script includes this header and
// carries the texts in its string table, so that a language file translates them as any other.
#pragma once

// "Nothing on this desktop could open %1: no web browser or viewer for it is installed (%2)."
#define AFX_IDS_SHELL_OPEN_FAILED 61952
// The class library's prompts of a dialog's data exchange.
// "Please enter an integer."
#define AFX_IDS_PARSE_INT 61953
// "Enter no more than %1 characters."
#define AFX_IDS_PARSE_STRING_SIZE 61954
// "Enter an integer between %1 and %2."
#define AFX_IDS_PARSE_INT_RANGE 61955

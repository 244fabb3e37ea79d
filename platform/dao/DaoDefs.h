// Constants of the database classes: open types, options, edit modes, binding options.
#pragma once

#include "core/Types.h"

// Recordset types.
#define dbOpenTable 1
#define dbOpenDynaset 2
#define dbOpenSnapshot 4
#define AFX_DAO_USE_DEFAULT_TYPE (-1)

// Options of Open and Execute.
#define dbDenyWrite 0x1
#define dbDenyRead 0x2
#define dbReadOnly 0x4
#define dbAppendOnly 0x8
#define dbSeeChanges 0x200
#define dbFailOnError 0x80

// Edit modes (GetEditMode).
#define dbEditNone 0
#define dbEditInProgress 1
#define dbEditAdd 2

// Field binding options of the DFX functions.
#define AFX_DAO_ENABLE_FIELD_CACHE 0x01
#define AFX_DAO_DISABLE_FIELD_CACHE 0x00
#define AFX_DAO_TEXT_DEFAULT_SIZE 255

// Locale argument of CDaoDatabase::Create; ";PWD=" and a password may follow it.
#define dbLangGeneral ";LANGID=0x0409;CP=1252;COUNTRY=0"

// Error numbers the engine reports (m_pErrorInfo->m_lErrorCode), as the program may test them.
#define AFX_DAO_ERROR_GENERIC 3000L
#define AFX_DAO_ERROR_INVALID_ARGUMENT 3001L
#define AFX_DAO_ERROR_NO_CURRENT_RECORD 3021L
#define AFX_DAO_ERROR_DUPLICATE 3022L
#define AFX_DAO_ERROR_FILE_NOT_FOUND 3024L
#define AFX_DAO_ERROR_BAD_PASSWORD 3031L
#define AFX_DAO_ERROR_SELECT_EXECUTED 3065L
#define AFX_DAO_ERROR_SYNTAX 3075L
#define AFX_DAO_ERROR_UPDATE_WITHOUT_EDIT 3020L
#define AFX_DAO_ERROR_RECORD_DELETED 3167L
#define AFX_DAO_ERROR_LOCKED 3260L
#define AFX_DAO_ERROR_NOT_OPEN 3420L
#define AFX_DAO_ERROR_UNSUPPORTED 3251L
#define AFX_DAO_ERROR_OVERFLOW 3349L
#define AFX_DAO_ERROR_FIELD_NOT_FOUND 3265L
#define AFX_DAO_ERROR_ALREADY_EXISTS 3204L
#define AFX_DAO_ERROR_BAD_PATTERN 3305L
#define AFX_DAO_ERROR_UNRECOGNIZED_FORMAT 3343L

// Values of VARTYPE (COleVariant::vt).
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)
enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_I8 = 20,
};

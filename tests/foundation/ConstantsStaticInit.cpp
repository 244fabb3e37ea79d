// Copies of constants made while this translation unit's statics are built, before main.
#include "foundation/Constants.h"

CString CopiedDuringStaticInit(int which);

namespace {
const CString g_productKey(PRODUCT_KEY);
const CString g_checkpoint = CString(SETTING_LOAD_PROGRAM_STEPS);
const CString g_connector = GetUpdateConnectorLocation();
}  // namespace

CString CopiedDuringStaticInit(int which) {
  switch (which) {
    case 0: return g_productKey;
    case 1: return g_checkpoint;
    default: return g_connector;
  }
}

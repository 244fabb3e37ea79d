/*
 * Gives the drawing layer this object's counter, and takes it back before the counter goes.
 */
#include "testing/GdiTextWatch.h"

#include "gdi/GdiInternal.h"

namespace qvtest {

GdiTextWatch::GdiTextWatch() { qvgdi::WatchTextLengths(&m_longest); }

GdiTextWatch::~GdiTextWatch() { qvgdi::WatchTextLengths(nullptr); }

}  // namespace qvtest

// The drawing layer in one include.
#pragma once

#include "gdi/Bitmap.h"
#include "gdi/BitmapResource.h"
#include "gdi/Brush.h"
#include "gdi/DC.h"
#include "gdi/Font.h"
#include "gdi/GdiApi.h"
#include "gdi/GdiObject.h"
#include "gdi/GdiTypes.h"
#include "gdi/Palette.h"
#include "gdi/Pen.h"
#include "gdi/Rgn.h"

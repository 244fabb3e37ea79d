// The layer's core in one include: types, strings, objects, collections, exceptions, time.
#pragma once

#include "core/Collections.h"
#include "core/Exceptions.h"
#include "core/Geometry.h"
#include "core/Object.h"
#include "core/String.h"
#include "core/Time.h"
#include "core/Types.h"

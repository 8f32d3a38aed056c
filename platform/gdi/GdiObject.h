// GDI objects in general: what every kind of object (bitmaps here, other kinds beside them)
// shares — deleting it and reading its description.
#pragma once

#include "platform/kernel/Types.h"

// Frees the object. False for a handle that is not a live object or that a device context still
// has selected; stock objects are never freed and answer true.
BOOL DeleteObject(HGDIOBJ object);

// Copies the object's description (BITMAP or DIBSECTION for bitmaps) into buffer; answers the
// bytes written, or the bytes a full description needs when buffer is null; 0 on failure.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);

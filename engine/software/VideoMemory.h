// The video-memory query answered by DirectDraw: the calling thread's window's DirectDraw object,
// made for the one call when the window has none.
#pragma once

#include "platform/kernel/Types.h"

// False when no DirectDraw object can be had (outputs untouched) or it cannot tell (outputs 0).
bool GetDirectDrawVideoMemory(DWORD* total, DWORD* free);
// Makes the engine foundation's GetVideoMemory answer through the query above.
void InstallDirectDrawVideoMemory();
// Lets the DirectDraw display changer find the window's DirectDraw object.
void InstallDirectDrawDisplayModes();

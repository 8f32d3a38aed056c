// The keyboard keys the developer scenes read, by their virtual-key codes.
#pragma once

constexpr int kKeyControl = 0x11;
constexpr int kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;

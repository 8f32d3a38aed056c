// The 54 header bytes of the 24-bit BMP files the engine writes (screenshots, thumbnails, saved
// CPU images): rows bottom-up, each width x 3 bytes padded to a multiple of 4.
#pragma once

#include <cstdint>

constexpr int kBMPHeaderBytes = 54;

// Fills header for a picture of the size; answers the bytes a row takes in the file, or -1 when
// the file would not fit 2 GiB (header then untouched).
int MakeBMP24Header(uint8_t (&header)[kBMPHeaderBytes], int width, int height);

// A picture file of the flow's panels and cards, and the place it is drawn at.
#pragma once

struct PlacedPicture {
  const char* path;
  int x, y;
};

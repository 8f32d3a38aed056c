// A picture filled with a see-through colour and stretched over the screen: the system screens'
// half black over the menu backdrop, the hint window's, the story's colour layer. A Direct3D
// picture keeps the fill's alpha in its texels; a CPU picture keeps none of it, so on the GDI
// screen the draw carries it.
#pragma once

#include "engine/graphics/Image.h"

// The half black the system screens lay over the menu backdrop.
inline constexpr D3DCOLOR kHalfBlack = 0x80000000u;

// The colour to draw picture, filled with fill, in: colour itself on Direct3D; on the GDI screen
// colour with the fill's alpha scaled by its own, so the overlay dims rather than blacks out.
D3DCOLOR FillDrawColour(IImage& picture, D3DCOLOR fill, D3DCOLOR colour);

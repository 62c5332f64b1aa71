#pragma once
// Bitmap text for OpenGL views: two faces with the advance widths of Helvetica at 10 and 18
// pixels, drawn at the current raster position. The glyph images are a simple face of our own;
// the widths are what the views lay text out by.

namespace plat {

struct BitmapFont;

const BitmapFont* BitmapHelvetica10();
const BitmapFont* BitmapHelvetica18();

// The advance of one character, 0 for a character the face lacks (outside printable ASCII) or a
// null font.
int BitmapCharacterWidth(const BitmapFont* font, int character);

// The advance of a NUL-terminated text; 0 for a null text or font.
int BitmapLength(const BitmapFont* font, const char* text);

// Draws one character at the current raster position of the current OpenGL context in the current
// raster colour and moves the raster position by its advance. Nothing for a character the face
// lacks. The pixel-unpack state is left as it was found.
void BitmapCharacter(const BitmapFont* font, int character);

}  // namespace plat

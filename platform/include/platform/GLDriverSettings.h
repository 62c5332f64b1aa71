#pragma once
// Driver settings that must be in place before the process opens its first OpenGL display, in
// this library or in the toolkit.

namespace plat {

// Turns off the screen-aligned-rectangle fast path of Mesa's software rasterizer: after the first
// draw it shades with stale values of vector uniforms, and the compositor draws exactly such
// rectangles. Keeps whatever else the user set for that driver.
void PrepareGLDriver();

}  // namespace plat

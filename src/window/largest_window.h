// The largest side, in screen coordinates, the host lets its window have: what the GL can
// render (a larger window shows nothing more), and never past what X holds.
//
// Thread safety: largestWindowSide may be read on any thread (an atomic); learnGLWindowBound
// is called on the main thread with the context current.
#pragma once

namespace ferrowind {

// Until the GL is known, and when it answers nothing usable.
inline constexpr int kLargestWindowBeforeGL = 16384;
// X's sizes are 16-bit.
inline constexpr int kLargestXWindow = 32767;

// The bound for a GL's GL_MAX_VIEWPORT_DIMS and GL_MAX_RENDERBUFFER_SIZE (values that are
// not positive are ignored).
int largestWindowSideFor(int maxViewportWidth, int maxViewportHeight, int maxRenderbufferSize);

int largestWindowSide();

// Reads the current context's limits once; later calls do nothing. Main thread.
void learnGLWindowBound();

}  // namespace ferrowind

// What becomes of an X protocol error. Xlib's own handler ends the process for any error,
// so one bad request (a size X cannot hold, a window gone meanwhile) would end the host. The
// host's handler logs one line for an error on the host's display and goes on; an error of
// another display (a plugin's own connection, GTK's) goes to the handler installed before.
//
// Installed once GLFW has opened its display, and again after GTK has started, since GDK
// installs a handler of its own over whatever was there.
//
// Thread safety: installXErrorHandler runs on the main thread; the handler runs on whichever
// thread Xlib reports the error on, and reads only what installation published before.
#pragma once

typedef struct _XDisplay Display;

namespace ferrowind {

// Makes `hostDisplay` the host's display and puts the handler in force; calling it again
// (with the same display) keeps the chain: the handler then in force becomes the previous.
void installXErrorHandler(Display* hostDisplay);

// GLFW's display, when GLFW runs on X11.
void installXErrorHandlerForGLFW();

}  // namespace ferrowind

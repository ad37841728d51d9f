// Operating-system thread identity: which thread is running, and whether two handles denote
// the same thread. The event loop uses it to answer the engine's "is this the platform
// thread" question.
//
// Thread safety: plain functions over value handles; callable from any thread.
#pragma once

#include <pthread.h>

namespace ferrowind::internal {

// The operating system's thread handle.
using ThreadID = pthread_t;

// The calling thread's handle.
inline ThreadID thrd_current() { return pthread_self(); }

// Non-zero when the two handles denote the same thread.
inline int thrd_equal(ThreadID a, ThreadID b) { return pthread_equal(a, b); }

inline bool Equal(ThreadID a, ThreadID b) { return thrd_equal(a, b) != 0; }

}  // namespace ferrowind::internal

#pragma once
// The coroutine support of the standard library. Every library the game builds with has
// <coroutine> except the libc++ of the browser build, which still keeps the same types in
// <experimental/coroutine>; there they are brought into std under their standard names.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::noop_coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif

// One guarded window procedure for the program's own window classes. The object behind a
// window is stored at WM_NCCREATE (CreateWindowEx's last argument), every message reaches its
// OnMessage inside one try/catch, and the pointer is cleared at WM_NCDESTROY, so no message
// after it finds a dangling object.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

#include "context.h"
#include "startup.h"

namespace pelmar::win {

// No exception may cross the Win32 frames of a window procedure. One that reaches a procedure
// (out of memory, in practice) becomes the fatal line, and the process ends with exit code 1.
// Called from a catch block.
[[noreturn]] inline void EndOnException(Context& ctx) noexcept {
    try {
        std::string what = "unknown exception";
        try {
            throw;
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        ctx.log.PrintFatal("internal error: " + what + "\n");
    } catch (...) {
    }
    EndProcess(kExitFatal);
}

// T has `LRESULT OnMessage(UINT, WPARAM, LPARAM)`; its window class uses WindowBase<T>::Proc.
template <typename T>
class WindowBase {
  public:
    explicit WindowBase(Context& ctx) : ctx_(ctx) {}
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

    HWND Hwnd() const { return hwnd_; }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept {
        auto* self = reinterpret_cast<T*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (msg == WM_NCCREATE) {
            self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
            static_cast<WindowBase*>(self)->hwnd_ = hwnd;
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        if (self == nullptr) {
            return ::DefWindowProcW(hwnd, msg, wp, lp);
        }
        LRESULT result = 0;
        try {
            result = self->OnMessage(msg, wp, lp);
        } catch (...) {
            EndOnException(static_cast<WindowBase*>(self)->ctx_);
        }
        if (msg == WM_NCDESTROY) {
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            static_cast<WindowBase*>(self)->hwnd_ = nullptr;
        }
        return result;
    }

  protected:
    ~WindowBase() = default;

    Context& ctx_;
    HWND hwnd_ = nullptr;
};

}  // namespace pelmar::win

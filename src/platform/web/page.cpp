#include "platform/web/page.h"

#include <emscripten.h>

#include <utility>

namespace platform::web {

namespace {
std::function<void()>& FrameFunction() {
    static std::function<void()> frame;
    return frame;
}

void CallFrame() {
    if (FrameFunction()) FrameFunction()();
}
}  // namespace

void RunFrames(std::function<void()> frame) {
    FrameFunction() = std::move(frame);
    // 0 frames per second: the browser's animation-frame callback sets the pace. No simulated
    // infinite loop: the caller's function returns and the page keeps what it made on the heap.
    emscripten_set_main_loop(CallFrame, 0, 0);
}

void StopFrames() {
    emscripten_cancel_main_loop();
    FrameFunction() = nullptr;
}

double NowMs() {
    return emscripten_get_now();
}

bool ProgressPersistent() {
    return EM_ASM_INT({ return Module.page.persistent ? 1 : 0; }) != 0;
}

void FlushProgress() {
    EM_ASM({ Module.flushStore(); });
}

bool FlushUnderWay() {
    return EM_ASM_INT({ return Module.storeBusy() ? 1 : 0; }) != 0;
}

void ShowMessage(const std::string& text) {
    EM_ASM({ Module.showMessage(UTF8ToString($0)); }, text.c_str());
}

void Announce(const std::string& text) {
    EM_ASM({ Module.announce(UTF8ToString($0)); }, text.c_str());
}

void SetControls(const std::string& json) {
    EM_ASM({ Module.setControls(UTF8ToString($0)); }, json.c_str());
}

}  // namespace platform::web

/*
 * Carries tasks from any thread to the thread that called UiTaskInit, through one registered
 * message sent or posted to a message-only window that thread owns. Posted tasks travel as heap
 * copies that the window procedure takes over and frees. Sent tasks stay on the sender's stack,
 * because SendMessageA blocks until they have run. Each call made on the UI thread itself runs the
 * task at once. Shutdown frees whatever is still queued and clears the window handle, so that
 * later calls return false.
 */
#include "ui_task.h"

#include "ui_defs.h"

namespace {

const char kTaskWindowClass[] = "NimbexUiTaskWindow";
// wParam of the task message: 0 posted (the UI thread frees the task), 1 sent.
constexpr WPARAM kPosted = 0;
constexpr WPARAM kSent = 1;

UINT g_taskMessage = 0;
HWND g_taskWindow = nullptr;
DWORD g_uiThreadId = 0;

struct SentTask {
    UiTask* task;
    bool ran;
};

LRESULT CALLBACK TaskWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A zero id would mean registration failed, and WM_NULL must not be taken for a task.
    if (msg != g_taskMessage || g_taskMessage == 0) return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (wParam == kSent) {
        auto* sent = reinterpret_cast<SentTask*>(lParam);
        (*sent->task)();
        sent->ran = true;
        return 1;
    }
    // The posted copy is owned here from now on and is freed once it has run.
    std::unique_ptr<UiTask> task(reinterpret_cast<UiTask*>(lParam));
    (*task)();
    return 1;
}

// Drops the tasks still queued to the window, freeing each.
void FreeQueuedTasks()
{
    MSG msg;
    // The wParam test limits freeing to posted tasks, which are the only ones allocated on the
    // heap.
    while (g_taskWindow && PeekMessageA(&msg, g_taskWindow, g_taskMessage, g_taskMessage, PM_REMOVE))
        if (msg.wParam == kPosted) delete reinterpret_cast<UiTask*>(msg.lParam);
}

UiTask Guarded(const UiTaskOwnerRef& owner, UiTask task)
{
    return [owner, task = std::move(task)]() {
        // Revoke swaps the owner's token, so every reference taken earlier expires and its tasks
        // turn into no-ops.
        if (owner.lock()) task();
    };
}

}  // namespace

bool UiTaskInit()
{
    // A repeated call only reports whether the caller is the thread that made the window.
    if (g_taskWindow) return UiIsUiThread();
    g_taskMessage = RegisterWindowMessageA("NimbexUiTask");
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &TaskWindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kTaskWindowClass;
    RegisterClassA(&wc);  // fails harmlessly when already registered
    // HWND_MESSAGE makes a message-only window. Its messages are handled on this thread, which is
    // then recorded as the UI thread.
    g_taskWindow = CreateWindowExA(0, kTaskWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   wc.hInstance, nullptr);
    if (!g_taskWindow) {
        UiTrace("uilib: task window not created (%lu)\n", GetLastError());
        return false;
    }
    g_uiThreadId = GetCurrentThreadId();
    return true;
}

void UiTaskShutdown()
{
    if (!g_taskWindow || !UiIsUiThread()) return;
    HWND window = g_taskWindow;
    // Queued tasks go first, because FreeQueuedTasks stops as soon as g_taskWindow is null. The
    // globals are cleared before the window is destroyed, so that later posts and sends find no
    // window.
    FreeQueuedTasks();
    g_taskWindow = nullptr;
    g_uiThreadId = 0;
    DestroyWindow(window);
}

bool UiIsUiThread()
{
    return g_uiThreadId != 0 && GetCurrentThreadId() == g_uiThreadId;
}

// Runs the task at once on the UI thread (true); otherwise gives the task
// window to hand it to, or nullptr when there is none (shut down).
static bool RunHereOrFindWindow(UiTask& task, HWND& window)
{
    window = nullptr;
    // An empty task returns false with no window, so both callers report it as dropped.
    if (!task) return false;
    if (UiIsUiThread()) {
        task();
        return true;
    }
    window = g_taskWindow;
    return false;
}

bool UiTaskPost(UiTask task)
{
    HWND window;
    if (RunHereOrFindWindow(task, window)) return true;
    if (!window) return false;
    // On success the message owns this copy; on failure it is freed here.
    auto* heap = new UiTask(std::move(task));
    if (PostMessageA(window, g_taskMessage, kPosted, reinterpret_cast<LPARAM>(heap))) return true;
    UiTrace("uilib: task not posted (%lu)\n", GetLastError());
    delete heap;
    return false;
}

bool UiTaskPost(const UiTaskOwnerRef& owner, UiTask task)
{
    return UiTaskPost(Guarded(owner, std::move(task)));
}

bool UiTaskSend(UiTask task)
{
    HWND window;
    if (RunHereOrFindWindow(task, window)) return true;
    if (!window) return false;
    // This can live on the stack because SendMessageA returns only after the window procedure is
    // done. ran stays false when the message is never handled.
    SentTask sent = {&task, false};
    SendMessageA(window, g_taskMessage, kSent, reinterpret_cast<LPARAM>(&sent));
    return sent.ran;
}

bool UiTaskSend(const UiTaskOwnerRef& owner, UiTask task)
{
    // The inner send reports true even when the owner dies before the task runs, so only the ran
    // flag proves the task ran. Capturing by reference is fine because the send blocks.
    if (owner.expired()) return false;   // no wait for what would not run
    bool ran = false;
    UiTask guarded = [&]() {
        if (!owner.lock()) return;
        task();
        ran = true;
    };
    return UiTaskSend(std::move(guarded)) && ran;
}

void UiTaskRunPending()
{
    if (!UiIsUiThread()) return;
    MSG msg;
    // Only task messages for the task window are taken, so other queued input is left alone.
    while (g_taskWindow && PeekMessageA(&msg, g_taskWindow, g_taskMessage, g_taskMessage, PM_REMOVE))
        DispatchMessageA(&msg);
}

#pragma once
// The one way from a worker thread to the UI thread. A task is a function the
// UI thread runs; it travels on the heap in the LPARAM of one registered
// message to a message-only window that the UI thread owns.
//
// - UiTaskInit on the UI thread before the first worker starts (again: no-op).
// - UiTaskPost queues the task and returns; from the UI thread itself the task
//   runs at once. The task is freed when the post fails and after shutdown.
// - UiTaskSend waits until the UI thread has run the task (a worker that needs
//   an answer: a message box, a display operation whose result it reads).
// - A task given an owner runs only while its owner still lives: the owner is
//   a CUiTaskOwner member of the window, destroyed on the UI thread with it.
// - UiTaskShutdown on the UI thread frees what is queued; later tasks are
//   dropped unrun.
#include <windows.h>
#include <functional>
#include <memory>

using UiTask = std::function<void()>;
using UiTaskOwnerRef = std::weak_ptr<void>;

// Held by whatever a task acts on; tasks for it are dropped once it is gone.
class CUiTaskOwner {
public:
    CUiTaskOwner() : m_token(std::make_shared<char>(0)) {}
    UiTaskOwnerRef Ref() const { return m_token; }
    // Drops every task still on its way (the owner is going away).
    void Revoke() { m_token = std::make_shared<char>(0); }

private:
    std::shared_ptr<void> m_token;
};

bool UiTaskInit();
void UiTaskShutdown();
bool UiIsUiThread();

// False when the task was dropped (no UI thread, shut down, post failed).
bool UiTaskPost(UiTask task);
bool UiTaskPost(const UiTaskOwnerRef& owner, UiTask task);
// False when the task did not run (no UI thread, shut down, owner gone).
bool UiTaskSend(UiTask task);
bool UiTaskSend(const UiTaskOwnerRef& owner, UiTask task);

// Runs the tasks queued so far (tests and modal loops that do not dispatch).
void UiTaskRunPending();

#pragma once
// Skinned windows of the program in this test process, with the shipped skin.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "system_tray.h"
#include "ui_automation.h"
#include "uilib.h"

// Points the UI library at dist/<arch>/skin and records tray calls instead of
// touching the shell.
class SkinnedWindowTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    struct TrayCall {
        DWORD message;
        std::string tip;
        HICON icon;
    };
    static std::vector<TrayCall> s_trayCalls;
};

// Runs the thread's messages for a while (timers, posted closes, tasks).
void Pump(DWORD ms = 50);
// Runs the thread's messages until done() answers true, at most timeoutMs.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

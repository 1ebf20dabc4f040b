#pragma once
// Skinned windows of the program in this test process, with the shipped skin.
#include <gtest/gtest.h>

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

// Runs the thread's messages for a while (timers, posted closes).
void Pump(DWORD ms = 50);

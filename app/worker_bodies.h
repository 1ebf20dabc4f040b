#pragma once
// The worker table of the program: the diagnostics, the login with its
// tunnel, and the remote-assistance launcher (worker_bodies.cpp, linked into
// Nimbex.exe and the benchmark only).
struct MainWindowWorkers;

const MainWindowWorkers& ProgramWorkers();

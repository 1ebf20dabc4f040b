// Recording double of a system tool (built as netsh.exe and ipconfig.exe and
// put beside the program under test, which finds it first). It does nothing
// but append one line to recorded_commands.txt in its own folder:
//   <process creation time, 16 hex digits>\t<its command line as given>\r\n
// The creation time orders the lines as the caller started the programs, even
// when a later one writes first. Exits 0.
#include <windows.h>

#include <cstdio>
#include <string>

int main() {
    FILETIME created = {}, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    char line[4200];
    snprintf(line, sizeof(line), "%08lX%08lX\t%s\r\n", (unsigned long)created.dwHighDateTime,
             (unsigned long)created.dwLowDateTime, GetCommandLineA());

    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string file(path, length);
    file = file.substr(0, file.find_last_of('\\') + 1) + "recorded_commands.txt";

    for (int attempt = 0; attempt < 100; ++attempt) {
        HANDLE handle = CreateFileA(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(handle, line, (DWORD)strlen(line), &written, nullptr);
            CloseHandle(handle);
            return 0;
        }
        Sleep(20);
    }
    return 1;
}

// Recording double of a system tool (built as netsh.exe and ipconfig.exe and
// put beside the program under test, which finds it first). It appends one
// line to recorded_commands.txt in its own folder:
//   <process creation time, 16 hex digits>\t<its command line as given>\r\n
// The creation time orders the lines as the caller started the programs, even
// when a later one writes first. Exits 0.
//
// As netsh.exe it also applies a DNS command to the connection's static DNS
// servers where the system keeps them (the "NameServer" value of the adapter
// whose connection carries the name), so that the change reads back:
//   interface ip set dns "NAME" static X      NameServer = X
//   interface ip add dns "NAME" Y index=2     NameServer = <first>,Y
//   interface ip set dns "NAME" dhcp          NameServer = ""
// A file netsh_denied beside it makes netsh record only and exit 1, as
// without administrator rights.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kConnectionKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const char kInterfacesKey[] = "SYSTEM\\ControlSet001\\Services\\Tcpip\\Parameters\\Interfaces\\";

std::string OwnFolder() {
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string file(path, length);
    return file.substr(0, file.find_last_of('\\') + 1);
}

bool IsNetsh() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string name = path;
    name = name.substr(name.find_last_of('\\') + 1);
    return lstrcmpiA(name.c_str(), "netsh.exe") == 0;
}

bool Record(const std::string& file) {
    FILETIME created = {}, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    char line[4200];
    snprintf(line, sizeof(line), "%08lX%08lX\t%s\r\n", (unsigned long)created.dwHighDateTime,
             (unsigned long)created.dwLowDateTime, GetCommandLineA());
    // Doubles started together take turns: an append-only handle still seeks
    // to the end and then writes under Wine, so two lines written at the same
    // moment could land at one offset and one of them be lost.
    HANDLE turn = CreateMutexA(nullptr, FALSE, "Local\\NxRecordingDoubleAppend");
    if (turn) WaitForSingleObject(turn, 5000);
    bool written = false;
    for (int attempt = 0; attempt < 100 && !written; ++attempt) {
        HANDLE handle = CreateFileA(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            DWORD count = 0;
            WriteFile(handle, line, (DWORD)strlen(line), &count, nullptr);
            CloseHandle(handle);
            written = true;
        } else {
            Sleep(20);
        }
    }
    if (turn) {
        ReleaseMutex(turn);
        CloseHandle(turn);
    }
    return written;
}

std::string ReadText(HKEY root, const std::string& key, const char* value) {
    char text[1024] = {};
    DWORD size = sizeof(text) - 1;
    if (RegGetValueA(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS)
        return std::string();
    return text;
}

// The adapter GUID whose connection is called name; "" when none is.
std::string GuidOfConnection(const std::string& name) {
    HKEY network;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kConnectionKey, 0, KEY_READ, &network) != ERROR_SUCCESS)
        return std::string();
    std::string found;
    char guid[260];
    for (DWORD i = 0; found.empty(); ++i) {
        DWORD length = sizeof(guid);
        if (RegEnumKeyExA(network, i, guid, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (ReadText(network, std::string(guid) + "\\Connection", "Name") == name) found = guid;
    }
    RegCloseKey(network);
    return found;
}

// The words after the program name; a quoted word loses its quotes.
std::vector<std::string> Words(const char* commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, inWord = false;
    for (const char* c = commandLine;; ++c) {
        if (*c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (*c == '\0' || (*c == ' ' && !quoted)) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            if (!*c) break;
        } else {
            word += *c;
            inWord = true;
        }
    }
    if (!words.empty()) words.erase(words.begin());
    return words;
}

// The NameServer value a netsh DNS command leaves; false for other commands.
bool NewNameServer(const std::vector<std::string>& w, const std::string& current, std::string& value) {
    if (w.size() < 6 || w[0] != "interface" || w[1] != "ip" || w[3] != "dns") return false;
    if (w[2] == "set" && w[5] == "dhcp" && w.size() == 6) {
        value.clear();
        return true;
    }
    if (w[2] == "set" && w[5] == "static" && w.size() == 7) {
        value = w[6];
        return true;
    }
    if (w[2] == "add" && w.size() == 7 && w[6] == "index=2") {
        std::string first = current.substr(0, current.find(','));
        value = first.empty() ? w[5] : first + "," + w[5];
        return true;
    }
    return false;
}

int ApplyNetsh() {
    std::vector<std::string> words = Words(GetCommandLineA());
    if (words.size() < 5) return 1;
    std::string guid = GuidOfConnection(words[4]);
    if (guid.empty()) return 1;
    std::string key = kInterfacesKey + guid;
    std::string value;
    if (!NewNameServer(words, ReadText(HKEY_LOCAL_MACHINE, key, "NameServer"), value)) return 1;
    return RegSetKeyValueA(HKEY_LOCAL_MACHINE, key.c_str(), "NameServer", REG_SZ, value.c_str(),
                           (DWORD)value.size() + 1) == ERROR_SUCCESS
               ? 0
               : 1;
}

}  // namespace

int main() {
    const std::string folder = OwnFolder();
    if (!Record(folder + "recorded_commands.txt")) return 1;
    if (!IsNetsh()) return 0;
    if (GetFileAttributesA((folder + "netsh_denied").c_str()) != INVALID_FILE_ATTRIBUTES) return 1;
    return ApplyNetsh();
}

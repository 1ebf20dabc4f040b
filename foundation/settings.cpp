/*
 * Finds the running executable and reads Language.ini beside it through the private-profile API.
 * The program path and folder are worked out on first use and kept in function statics, which lets
 * the settings path be fixed during static initialisation. ReadRegistryPathSetting adds validation
 * and a logged fallback on top of ReadSetting.
 */
#include "settings.h"

#include <windows.h>

#include <vector>

#include "ansi_text.h"
#include "diag_log.h"

namespace {

std::string QueryModulePath() {
    char path[512] = {};
    // One byte is held back, and a length that reaches 511 is treated as a possibly cut path,
    // giving "".
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof(path) - 1);
    if (length == 0 || length >= sizeof(path) - 1) return std::string();
    return std::string(path, length);
}

// Fixed during static initialisation, before anything reads a setting.
const std::string g_strSettingsPath = GetProgramDir() + "Language.ini";

}  // namespace

const std::string& GetProgramPath() {
    static std::string path;
    // An empty result is not cached, so a failed query is tried again on the next call.
    if (path.empty()) path = QueryModulePath();
    return path;
}

const std::string& GetProgramDir() {
    static std::string dir;
    if (dir.empty()) {
        const std::string& path = GetProgramPath();
        size_t slash = path.rfind('\\');
        dir = slash == std::string::npos ? path : path.substr(0, slash + 1);
    }
    return dir;
}

const std::string& GetSettingsPath() {
    return g_strSettingsPath;
}

std::string ReadSetting(const char* section, const char* key, const char* defaultValue) {
    std::string value(256, '\0');
    DWORD count = GetPrivateProfileStringA(section, key, defaultValue, &value[0], 256,
                                           g_strSettingsPath.c_str());
    // The count excludes the terminator, so the string ends exactly where the profile text ends.
    value.resize(count);
    return value;
}

bool IsUsableRegistryPath(const std::string& text) {
    if (text.empty() || text.size() >= 255) return false;
    if (text.front() == '\\' || text.back() == '\\' || text.find("\\\\") != std::string::npos)
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

std::string ReadRegistryPathSetting() {
    std::string path = ReadSetting("Registry", "RegistryPath", kDefaultRegistryPath);
    if (IsUsableRegistryPath(path)) return path;
    WriteLog("RegistryPath \"%s\" is no registry path, %s used\n", path.c_str(), kDefaultRegistryPath);
    return kDefaultRegistryPath;
}

std::string GetFileVersionText(const std::string& path) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return std::string();
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return std::string();
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (!VerQueryValueA(block.data(), "\\", (void**)&info, &infoSize) || !info ||
        infoSize < sizeof(VS_FIXEDFILEINFO))
        return std::string();
    std::string version;
    // Each half of the two version words is one part: dwFileVersionMS 0x00020003 with
    // dwFileVersionLS 0x00040005 gives 2.3.4.5.
    FormatText(version, "%d.%d.%d.%d", (int)HIWORD(info->dwFileVersionMS),
               (int)LOWORD(info->dwFileVersionMS), (int)HIWORD(info->dwFileVersionLS),
               (int)LOWORD(info->dwFileVersionLS));
    return version;
}

std::string GetProgramVersion() {
    return GetFileVersionText(GetProgramPath());
}

std::string DefaultAppName() { return UiText("Nimbex"); }
std::string DefaultAboutTitle() { return UiText("KorvelNimbex"); }
std::string DefaultTandrixBtnTip() { return UiText(u8"非付费域名不能使用此服务"); }
std::string DefaultTandrixMsgBoxText() { return UiText(u8"关于“Tandrix”远程协助"); }

#pragma once
// Texts and settings from Language.ini beside the executable (read only), and
// where the program lives: its path, its folder and its file version.
#include <string>

// The value of section/key in Language.ini, at most 255 characters, or
// defaultValue when the file, section or key is missing. A key present with
// an empty value yields "".
std::string ReadSetting(const char* section, const char* key, const char* defaultValue);

// Whether text can name the program's key under HKEY_LOCAL_MACHINE: not
// empty, no backslash at either end or twice in a row, no control characters,
// shorter than the 255 characters at which a setting is cut.
bool IsUsableRegistryPath(const std::string& text);
// Registry/RegistryPath when usable, else (logged) kDefaultRegistryPath: an
// empty value would put the program's values at the root of the hive.
std::string ReadRegistryPathSetting();

// Full path of the running executable; "" only if the platform call failed.
const std::string& GetProgramPath();
// Folder of the running executable, ending in a backslash.
const std::string& GetProgramDir();
// File version of the running executable as "a.b.c.d"; "" without a version resource.
std::string GetProgramVersion();
// The same for any file.
std::string GetFileVersionText(const std::string& path);

// GetProgramDir() + "Language.ini", fixed before the application starts.
const std::string& GetSettingsPath();

// Defaults of the keys the program reads (ANSI texts; Chinese ones through UiText).
constexpr const char* kDefaultRegistryPath = "SOFTWARE\\Korvel\\Nimbex";
constexpr const char* kDefaultStunClientReg = "SOFTWARE\\Korvel\\Nimbex\\VpnClient";
constexpr const char* kDefaultVendorId = "18";
constexpr const char* kDefaultTandrixUrl = "http://www.tandrix.com";
std::string DefaultAppName();          // LoadStringini/IDS_APP_NAM
std::string DefaultAboutTitle();       // About/about001
std::string DefaultTandrixBtnTip();    // Text/TandrixBtnTip
std::string DefaultTandrixMsgBoxText();// Text/TandrixMsgBoxText

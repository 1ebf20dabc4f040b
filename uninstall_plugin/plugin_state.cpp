/*
 * Every handle and pointer starts null and every buffer empty.
 */
#include "plugin_state.h"

HMODULE g_hPluginModule = nullptr;
char g_szInstallDir[264] = {};
char g_szSkinPath[264] = {};
char g_szSkinZip[260] = {};
HANDLE g_hUninstallEvent = nullptr;
HANDLE g_hUiThread = nullptr;
CInstallMainWnd* g_pMainWnd = nullptr;

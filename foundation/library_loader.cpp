/*
 * Holds one loaded module in a move-only owner. Each factory builds a full path and loads it with
 * LoadLibraryExA, lookups go through Address, and Free or the destructor releases the module.
 */
#include "library_loader.h"

#include "settings.h"

// Frees this object's own library before taking the other's handle; the self-check stops a
// self-move from freeing the handle it keeps.
CLibrary& CLibrary::operator=(CLibrary&& other) noexcept {
    if (this != &other) {
        Free();
        m_hModule = other.m_hModule;
        other.m_hModule = nullptr;
    }
    return *this;
}

CLibrary CLibrary::FromPath(const std::string& path) {
    // The library's own dependencies are searched in its folder first.
    return CLibrary(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

CLibrary CLibrary::FromProgramDir(const char* fileName) {
    return FromPath(ProgramDirLibraryPath(fileName));
}

CLibrary CLibrary::FromSystemDir(const char* fileName) {
    char folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(folder, sizeof(folder));
    // Zero means failure, and a length at or above the buffer size is the size the folder would
    // need, so both give an unloaded library.
    if (length == 0 || length >= sizeof(folder)) return CLibrary();
    return FromPath(std::string(folder) + "\\" + fileName);
}

void CLibrary::Free() {
    if (m_hModule) FreeLibrary(m_hModule);
    m_hModule = nullptr;
}

void* CLibrary::Address(LPCSTR nameOrOrdinal) const {
    return m_hModule ? reinterpret_cast<void*>(GetProcAddress(m_hModule, nameOrOrdinal)) : nullptr;
}

std::string ProgramDirLibraryPath(const char* fileName) {
    return GetProgramDir() + (fileName ? fileName : "");
}

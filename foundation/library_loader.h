#pragma once
// One way to bind a library at run time: by full path (the program's folder
// for the companions we ship, the system folder for the platform's own), with
// functions found by name or ordinal. The owner's object frees the library
// when it goes; a library never found leaves every lookup empty.
#include <windows.h>

#include <string>

class CLibrary {
public:
    CLibrary() = default;
    ~CLibrary() { Free(); }
    CLibrary(CLibrary&& other) noexcept : m_hModule(other.m_hModule) { other.m_hModule = nullptr; }
    CLibrary& operator=(CLibrary&& other) noexcept;
    CLibrary(const CLibrary&) = delete;
    CLibrary& operator=(const CLibrary&) = delete;

    // fileName beside the running executable (GetProgramDir()).
    static CLibrary FromProgramDir(const char* fileName);
    // fileName in the system folder, never from the program's folder.
    static CLibrary FromSystemDir(const char* fileName);
    static CLibrary FromPath(const std::string& path);

    bool IsLoaded() const { return m_hModule != nullptr; }
    void Free();

    // nullptr when the library is missing or lacks the export.
    template <typename Fn>
    Fn Find(const char* exportName) const { return reinterpret_cast<Fn>(Address(exportName)); }
    template <typename Fn>
    Fn Find(WORD ordinal) const { return reinterpret_cast<Fn>(Address(MAKEINTRESOURCEA(ordinal))); }

private:
    explicit CLibrary(HMODULE module) : m_hModule(module) {}
    void* Address(LPCSTR nameOrOrdinal) const;
    HMODULE m_hModule = nullptr;
};

// The full path a program-folder library is loaded from.
std::string ProgramDirLibraryPath(const char* fileName);

#include "ui_resources.h"
#include "ui_defs.h"
#include <mutex>
#include <unzip.h>

namespace {

std::mutex g_resourceLock;
HINSTANCE g_instance = nullptr;
std::string g_resourcePath;
std::string g_resourceZip;

bool IsAbsolutePath(const std::string& name)
{
    return (name.size() > 1 && name[1] == ':') || (name.size() > 1 && name[0] == '\\' && name[1] == '\\');
}

bool ReadDiskFile(const std::string& path, std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart < (64 << 20);
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        ok = bytes.empty() || (ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                               got == bytes.size());
    }
    CloseHandle(h);
    return ok;
}

}  // namespace

void UiSetInstance(HINSTANCE instance)
{
    std::lock_guard<std::mutex> lock(g_resourceLock);
    g_instance = instance;
}

HINSTANCE UiGetInstance()
{
    std::lock_guard<std::mutex> lock(g_resourceLock);
    return g_instance ? g_instance : GetModuleHandleA(nullptr);
}

void UiSetResourcePath(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_resourceLock);
    g_resourcePath = folder;
    if (!g_resourcePath.empty() && g_resourcePath.back() != '\\' && g_resourcePath.back() != '/')
        g_resourcePath += '\\';
}

std::string UiGetResourcePath()
{
    std::lock_guard<std::mutex> lock(g_resourceLock);
    return g_resourcePath;
}

void UiSetResourceZip(const std::string& zipName)
{
    std::lock_guard<std::mutex> lock(g_resourceLock);
    g_resourceZip = zipName;
}

std::string UiGetResourceZip()
{
    std::lock_guard<std::mutex> lock(g_resourceLock);
    return g_resourceZip;
}

bool UiReadZipEntry(const std::string& zipPath, const std::string& entry, std::string& bytes)
{
    unzFile zip = unzOpen(zipPath.c_str());
    if (!zip) {
        UiTrace("uilib: cannot open archive %s\n", zipPath.c_str());
        return false;
    }
    bool ok = false;
    // Case value 2: names compare without regard to case, as Windows file names do.
    if (unzLocateFile(zip, entry.c_str(), 2) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
            info.uncompressed_size < (64u << 20)) {
            bytes.assign(info.uncompressed_size, '\0');
            int got = bytes.empty() ? 0 : unzReadCurrentFile(zip, &bytes[0], static_cast<unsigned>(bytes.size()));
            ok = got == static_cast<int>(bytes.size());
        }
        // A damaged entry fails its CRC check here.
        if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    }
    unzClose(zip);
    if (!ok) {
        bytes.clear();
        UiTrace("uilib: cannot read %s from %s\n", entry.c_str(), zipPath.c_str());
    }
    return ok;
}

bool UiReadResource(const std::string& name, std::string& bytes)
{
    bytes.clear();
    if (name.empty()) return false;
    if (IsAbsolutePath(name)) {
        if (ReadDiskFile(name, bytes)) return true;
        UiTrace("uilib: cannot read %s\n", name.c_str());
        return false;
    }
    std::string folder = UiGetResourcePath();
    std::string zip = UiGetResourceZip();
    if (!zip.empty()) {
        std::string entry = name;
        for (char& c : entry)
            if (c == '\\') c = '/';
        return UiReadZipEntry(IsAbsolutePath(zip) ? zip : folder + zip, entry, bytes);
    }
    if (ReadDiskFile(folder + name, bytes)) return true;
    UiTrace("uilib: cannot read %s%s\n", folder.c_str(), name.c_str());
    return false;
}

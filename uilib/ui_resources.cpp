/*
 * Reads skin resources as bytes, from disk or from one zip archive. The instance handle, resource
 * folder and archive name are globals guarded by one mutex. UiReadResource sends absolute names
 * straight to disk, and sends other names into the archive when one is set, else to the resource
 * folder. Archive reads use a process-wide copy of the whole zip held in memory, reused while its
 * size and write time stay the same. Minizip reads that copy through file callbacks.
 */
#include "ui_resources.h"
#include "ui_defs.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <unzip.h>

namespace {

std::mutex g_resourceLock;
HINSTANCE g_instance = nullptr;
std::string g_resourcePath;
std::string g_resourceZip;

bool IsAbsolutePath(const std::string& name)
{
    // A drive letter (C:) or a double-backslash prefix counts as absolute; a path that starts with
    // a single backslash does not.
    return (name.size() > 1 && name[1] == ':') || (name.size() > 1 && name[0] == '\\' && name[1] == '\\');
}

bool ReadDiskFile(const std::string& path, std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size;
    // Files of 64 MiB or more are refused, which also keeps the size within the DWORD that
    // ReadFile takes.
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart < (64 << 20);
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        // An empty file succeeds without a read; a short read fails.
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
    // With no instance set, this gives the executable's module handle.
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

namespace {

// The archive read last, whole, in memory. A window's start reads a dozen
// entries; minizip reading the file itself opens it each time and makes two
// system calls for every central-directory entry it passes (under Wine 1-4 ms
// per entry read). Read anew when the file's size or time changes.
struct ArchiveInMemory {
    std::string path;
    WIN32_FILE_ATTRIBUTE_DATA stamp = {};
    std::shared_ptr<const std::string> bytes;
};

std::mutex g_archiveLock;
ArchiveInMemory g_archive;

bool SameStamp(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b)
{
    return a.nFileSizeLow == b.nFileSizeLow && a.nFileSizeHigh == b.nFileSizeHigh &&
           CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0;
}

std::shared_ptr<const std::string> ArchiveBytes(const std::string& zipPath)
{
    WIN32_FILE_ATTRIBUTE_DATA stamp;
    // A missing path or a folder gives null; the stamp is read before the cache lock is taken.
    if (!GetFileAttributesExA(zipPath.c_str(), GetFileExInfoStandard, &stamp) ||
        (stamp.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    std::lock_guard<std::mutex> lock(g_archiveLock);
    // The cached copy is reused only when path, size and last write time all match.
    if (g_archive.bytes && g_archive.path == zipPath && SameStamp(g_archive.stamp, stamp)) return g_archive.bytes;
    auto bytes = std::make_shared<std::string>();
    // A failed read leaves the previous cache in place.
    if (!ReadDiskFile(zipPath, *bytes)) return nullptr;
    // Callers still holding the old shared_ptr keep that copy alive after it is replaced.
    g_archive = {zipPath, stamp, bytes};
    return bytes;
}

// minizip's file functions over an archive in memory.
struct MemoryFile {
    const std::string* bytes;
    ZPOS64_T position;
};

voidpf ZCALLBACK MemoryOpen(voidpf opaque, const void*, int mode)
{
    // Only read mode opens; the path argument is ignored because the archive's bytes arrive
    // through opaque.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    return new MemoryFile{static_cast<const std::string*>(opaque), 0};
}

uLong ZCALLBACK MemoryRead(voidpf, voidpf stream, void* buf, uLong size)
{
    MemoryFile* file = static_cast<MemoryFile*>(stream);
    // Reading at or past the end gives 0 bytes.
    const ZPOS64_T left = file->position < file->bytes->size() ? file->bytes->size() - file->position : 0;
    const uLong count = static_cast<uLong>(std::min<ZPOS64_T>(size, left));
    memcpy(buf, file->bytes->data() + file->position, count);
    file->position += count;
    return count;
}

uLong ZCALLBACK MemoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemoryTell(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->position; }

long ZCALLBACK MemorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    MemoryFile* file = static_cast<MemoryFile*>(stream);
    ZPOS64_T base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = file->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = file->bytes->size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    // Seeking past the end fails; the position may equal the size.
    if (offset > file->bytes->size() - base) return -1;
    file->position = base + offset;
    return 0;
}

int ZCALLBACK MemoryClose(voidpf, voidpf stream)
{
    delete static_cast<MemoryFile*>(stream);
    return 0;
}

int ZCALLBACK MemoryError(voidpf, voidpf) { return 0; }

bool ReadEntry(unzFile zip, const std::string& entry, std::string& bytes)
{
    bool ok = false;
    // Case value 2: names compare without regard to case, as Windows file names do.
    if (unzLocateFile(zip, entry.c_str(), 2) == UNZ_OK && unzOpenCurrentFile(zip) == UNZ_OK) {
        unz_file_info info;
        if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
            info.uncompressed_size < (64u << 20)) {
            bytes.assign(info.uncompressed_size, '\0');
            // A zero-length entry is read as empty without calling the reader.
            int got = bytes.empty() ? 0 : unzReadCurrentFile(zip, &bytes[0], static_cast<unsigned>(bytes.size()));
            // Anything but the full length, including a negative error code, counts as failure.
            ok = got == static_cast<int>(bytes.size());
        }
        // A damaged entry fails its CRC check here.
        if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    }
    return ok;
}

}  // namespace

bool UiReadZipEntry(const std::string& zipPath, const std::string& entry, std::string& bytes)
{
    std::shared_ptr<const std::string> archive = ArchiveBytes(zipPath);
    zlib_filefunc64_def memory = {MemoryOpen, MemoryRead, MemoryWrite, MemoryTell,
                                  MemorySeek, MemoryClose, MemoryError, const_cast<std::string*>(archive.get())};
    // The path only names the archive for minizip; with the memory callbacks, the bytes come from
    // the cached copy.
    unzFile zip = archive ? unzOpen2_64(zipPath.c_str(), &memory) : nullptr;
    if (!zip) {
        UiTrace("uilib: cannot open archive %s\n", zipPath.c_str());
        return false;
    }
    bool ok = ReadEntry(zip, entry, bytes);
    unzClose(zip);
    if (!ok) {
        // On failure, bytes is left empty rather than partly filled.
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
        // Entry names in the zip use forward slashes, so skin names written with backslashes still
        // match.
        for (char& c : entry)
            if (c == '\\') c = '/';
        // A relative archive name is taken from the resource folder; once an archive is set, names
        // are not looked for on disk.
        return UiReadZipEntry(IsAbsolutePath(zip) ? zip : folder + zip, entry, bytes);
    }
    if (ReadDiskFile(folder + name, bytes)) return true;
    UiTrace("uilib: cannot read %s%s\n", folder.c_str(), name.c_str());
    return false;
}

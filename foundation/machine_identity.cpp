/*
 * Fills g_machineIdentity with one disk's serial and model and with the hardware addresses of the
 * network adapters. ReadDiskIdentity clears the accepted flag. On the NT family it then runs four
 * device probes in a fixed order; otherwise it runs the legacy driver probe. Every probe passes
 * decoded texts to OfferDrive, where the first acceptable serial wins and later offers are
 * dropped. The NT probes keep running after a serial is accepted; only the legacy loop checks the
 * flag. ReadAdapterAddresses works separately and appends to its own list.
 */
#include "machine_identity.h"

#include <windows.h>
#include <iphlpapi.h>
#include <winioctl.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "identity_decode.h"

MachineIdentity g_machineIdentity;

namespace {

// Set once OfferDrive stores a serial and cleared only by ReadDiskIdentity, so it lasts one
// reading round.
bool g_bSerialAccepted = false;

constexpr DWORD kSmartGetVersion = 0x74080;
constexpr DWORD kSmartRcvDriveData = 0x7C088;
constexpr DWORD kScsiMiniport = 0x4D008;
constexpr DWORD kScsiMiniportIdentify = 0x1B0501;
constexpr DWORD kStorageQueryProperty = 0x2D1400;
constexpr size_t kStatusHeaderBytes = 16;  // SENDCMDOUTPARAMS up to its buffer
constexpr BYTE kAtaIdentify = 0xEC;
constexpr BYTE kAtapiIdentify = 0xA1;

#pragma pack(push, 1)
struct IdeRegisters {  // IDEREGS
    BYTE bFeaturesReg, bSectorCountReg, bSectorNumberReg, bCylLowReg, bCylHighReg,
        bDriveHeadReg, bCommandReg, bReserved;
};
struct SmartCommand {  // SENDCMDINPARAMS without its trailing buffer byte
    DWORD cBufferSize;
    IdeRegisters irDriveRegs;
    BYTE bDriveNumber;
    BYTE bReserved[3];
    DWORD dwReserved[4];
};
struct SmartVersion {  // GETVERSIONINPARAMS
    BYTE bVersion, bRevision, bReserved, bIDEDeviceMap;
    DWORD fCapabilities;
    DWORD dwReserved[4];
};
struct SrbIoControl {  // SRB_IO_CONTROL
    ULONG HeaderLength;
    UCHAR Signature[8];
    ULONG Timeout;
    ULONG ControlCode;
    ULONG ReturnCode;
    ULONG Length;
};
#pragma pack(pop)
static_assert(sizeof(SmartCommand) == 32, "SMART command block is 32 bytes");
static_assert(sizeof(SmartVersion) == 24, "SMART version block is 24 bytes");
static_assert(sizeof(SrbIoControl) == 28, "SRB_IO_CONTROL is 28 bytes");

// Closes a device handle on every path.
struct DeviceHandle {
    HANDLE h;
    explicit DeviceHandle(HANDLE handle) : h(handle) {}
    ~DeviceHandle() { if (h != INVALID_HANDLE_VALUE) CloseHandle(h); }
    bool ok() const { return h != INVALID_HANDLE_VALUE; }
    DeviceHandle(const DeviceHandle&) = delete;
    DeviceHandle& operator=(const DeviceHandle&) = delete;
};

HANDLE OpenDevice(const char* path, DWORD access, DWORD share) {
    return CreateFileA(path, access, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

// Copies the bytes into aligned words before decoding, because identifyBytes points into a byte
// buffer at an offset such as 16 or 44.
void OfferIdentify(const BYTE* identifyBytes) {
    uint16_t words[256];
    memcpy(words, identifyBytes, sizeof(words));
    IdentifyTexts texts = DecodeIdentify(words);
    OfferDrive(texts.serial.c_str(), texts.model.c_str(), texts.serialAcceptable);
}

// The returned byte count is dropped; callers learn only success or failure.
bool Ioctl(HANDLE device, DWORD code, void* in, DWORD inSize, void* out, DWORD outSize) {
    DWORD returned = 0;
    return DeviceIoControl(device, code, in, inSize, out, outSize, &returned, nullptr) != FALSE;
}

// 1. SMART identify, choosing ATA or ATAPI from the drive map.
void ReadSmartWithDriveMap() {
    // Tries PhysicalDrive0 to PhysicalDrive15; a drive that cannot be opened, or that reports an
    // empty IDE device map, is skipped.
    for (int n = 0; n < 16; ++n) {
        char path[32];
        snprintf(path, sizeof(path), "\\\\.\\PhysicalDrive%d", n);
        DeviceHandle drive(OpenDevice(path, GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE));
        if (!drive.ok()) continue;
        SmartVersion version = {};
        if (!Ioctl(drive.h, kSmartGetVersion, nullptr, 0, &version, sizeof(version)) ||
            version.bIDEDeviceMap == 0)
            continue;
        SmartCommand command = {};
        command.cBufferSize = 512;
        command.irDriveRegs.bSectorCountReg = 1;
        command.irDriveRegs.bDriveHeadReg = (n & 1) ? 0xB0 : 0xA0;
        // Shifts the device map n places and tests 0x10: when the bit is set the ATAPI identify
        // command is sent, otherwise ATA identify.
        command.irDriveRegs.bCommandReg =
            ((version.bIDEDeviceMap >> n) & 0x10) ? kAtapiIdentify : kAtaIdentify;
        command.bDriveNumber = (BYTE)n;
        // The reply is the 16-byte status header followed by the 512-byte IDENTIFY sector, and
        // OfferIdentify reads from just past the header.
        BYTE output[kStatusHeaderBytes + 512] = {};
        if (Ioctl(drive.h, kSmartRcvDriveData, &command, sizeof(command), output, sizeof(output)))
            OfferIdentify(output + kStatusHeaderBytes);
    }
}

// 2. SCSI miniport pass-through, two drives per controller.
void ReadScsiMiniport() {
    // 28-byte SRB header, then the 16-byte status header and 513 bytes of data: 28 + 16 + 513.
    constexpr DWORD kBufferBytes = sizeof(SrbIoControl) + kStatusHeaderBytes + 513;  // 557
    for (int c = 0; c < 16; ++c) {
        char path[32];
        snprintf(path, sizeof(path), "\\\\.\\Scsi%d:", c);
        DeviceHandle controller(OpenDevice(path, GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE));
        if (!controller.ok()) continue;
        // Each controller is asked for drive numbers 0 and 1 only.
        for (int d = 0; d < 2; ++d) {
            BYTE buffer[kBufferBytes] = {};
            SrbIoControl header = {};
            header.HeaderLength = sizeof(SrbIoControl);
            memcpy(header.Signature, "SCSIDISK", 8);
            header.Timeout = 10000;
            header.ControlCode = kScsiMiniportIdentify;
            // Counts what follows the SRB header: 16 + 513 = 529.
            header.Length = 529;
            memcpy(buffer, &header, sizeof(header));
            SmartCommand command = {};
            command.irDriveRegs.bCommandReg = kAtaIdentify;
            command.bDriveNumber = (BYTE)d;
            memcpy(buffer + sizeof(SrbIoControl), &command, sizeof(command));
            // Input is the SRB header plus the 32-byte command, 28 + 32 = 60 bytes; the reply
            // overwrites the same buffer.
            if (!Ioctl(controller.h, kScsiMiniport, buffer, 60, buffer, kBufferBytes)) continue;
            const BYTE* identify = buffer + sizeof(SrbIoControl) + kStatusHeaderBytes;
            // Byte 54 is the first byte of IDENTIFY word 27, where the model starts; if it is
            // zero, nothing is offered.
            if (identify[54] != 0) OfferIdentify(identify);
        }
    }
}

// 3. Storage property query; needs no access rights.
void ReadStorageDescriptors() {
    for (int n = 0; n < 16; ++n) {
        char path[32];
        snprintf(path, sizeof(path), "\\\\.\\PhysicalDrive%d", n);
        DeviceHandle drive(OpenDevice(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE));
        if (!drive.ok()) continue;
        DWORD query[3] = {0 /* StorageDeviceProperty */, 0 /* PropertyStandardQuery */, 0};
        std::vector<uint8_t> descriptor(10000, 0);
        DWORD returned = 0;
        if (!DeviceIoControl(drive.h, kStorageQueryProperty, query, sizeof(query),
                             descriptor.data(), (DWORD)descriptor.size(), &returned, nullptr))
            continue;
        // A reported count of zero makes the whole 10000-byte zero-filled buffer count as the
        // descriptor.
        size_t size = returned ? (size_t)returned : descriptor.size();
        // Only the serial has its character pairs swapped; here acceptance is tested on the
        // decoded serial rather than on the raw IDENTIFY field.
        std::string serial = DecodeDescriptorString(
            descriptor.data(), size, DescriptorSerialOffset(descriptor.data(), size), true);
        std::string model = DecodeDescriptorString(
            descriptor.data(), size, DescriptorProductIdOffset(descriptor.data(), size), false);
        OfferDrive(serial.c_str(), model.c_str(), IsAcceptableSerial(serial));
    }
}

// 4. SMART identify without the drive map, ATA identify only.
void ReadSmartWithoutDriveMap() {
    for (int n = 0; n < 16; ++n) {
        char path[32];
        snprintf(path, sizeof(path), "\\\\.\\PhysicalDrive%d", n);
        // Unlike the first probe, this one also shares delete access and does not need a nonzero
        // drive map.
        DeviceHandle drive(OpenDevice(path, GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE));
        if (!drive.ok()) continue;
        SmartVersion version = {};
        if (!Ioctl(drive.h, kSmartGetVersion, nullptr, 0, &version, sizeof(version))) continue;
        // The 32-byte command plus 513 bytes of reply room gives 545; only the command byte is
        // set, so the drive number stays 0 on every path.
        std::vector<BYTE> block(545, 0);
        reinterpret_cast<SmartCommand*>(block.data())->irDriveRegs.bCommandReg = kAtaIdentify;
        // 33 bytes in is the command plus its one buffer byte; the IDENTIFY data starts after the
        // 16-byte status header of the reply.
        if (Ioctl(drive.h, kSmartRcvDriveData, block.data(), 33, block.data(), (DWORD)block.size()))
            OfferIdentify(block.data() + kStatusHeaderBytes);
    }
}

// Older platform family: a device driver hands back IDENTIFY sectors of up to
// eight drives.
void ReadLegacyDriver() {
    struct DriverResult {
        BYTE controllerPresent[4];
        BYTE drivePresent[8];
        BYTE sectors[8][512];
    };
    // Makes at most ten attempts and stops early once a serial is accepted, or once an attempt
    // offered any drive, even an unacceptable one.
    for (int attempt = 0; attempt < 10 && !g_bSerialAccepted; ++attempt) {
        // Priority is raised for one driver call and set back to normal after it on every path
        // through the attempt.
        SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
        bool offered = false;
        HANDLE driver = CreateFileA("\\\\.\\IDE21201.VXD", 0, 0, nullptr, 0,
                                    FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (driver != INVALID_HANDLE_VALUE) {
            // Static, so the result block keeps one address and outlives each call; the driver is
            // handed that block's address.
            static DriverResult result;
            DriverResult* pResult = &result;
            DWORD returned = 0;
            if (DeviceIoControl(driver, 1, nullptr, 0, &pResult, 4, &returned, nullptr)) {
                for (int i = 0; i < 8; ++i) {
                    // Drives are paired per controller, so drive i belongs to controller i / 2:
                    // drive 5 is offered only if controller 2 is present.
                    if (!result.drivePresent[i] || !result.controllerPresent[i / 2]) continue;
                    OfferIdentify(result.sectors[i]);
                    offered = true;
                }
            }
            CloseHandle(driver);
        }
        SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
        if (offered) break;
    }
}

bool IsNtFamily() {
    OSVERSIONINFOA info = {};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // If the version query fails, the system is treated as the NT family and the four NT probes
    // run.
    if (!GetVersionExA(&info)) return true;
#pragma GCC diagnostic pop
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace

// Copies the first acceptable offer, cut to 1023 characters, and ignores every later offer in the
// round.
void OfferDrive(const char* serial, const char* model, bool acceptable) {
    if (g_bSerialAccepted || !acceptable) return;
    g_bSerialAccepted = true;
    snprintf(g_machineIdentity.szDiskSerial, sizeof(g_machineIdentity.szDiskSerial), "%s", serial);
    snprintf(g_machineIdentity.szDiskModel, sizeof(g_machineIdentity.szDiskModel), "%s", model);
}

void ReadDiskIdentity() {
    // Only the serial is emptied; the model keeps its old text until a new serial is accepted.
    g_machineIdentity.szDiskSerial[0] = '\0';
    g_bSerialAccepted = false;
    if (IsNtFamily()) {
        ReadSmartWithDriveMap();
        ReadScsiMiniport();
        ReadStorageDescriptors();
        ReadSmartWithoutDriveMap();
    } else {
        ReadLegacyDriver();
    }
}

void ReadAdapterAddresses() {
    // Room for 16 adapter records: 10368 bytes with the platform's 32-bit
    // record of 648 bytes (its time fields are 64-bit; mingw's headers say 32).
    constexpr size_t kPlatformRecordBytes32 = 648;
    std::vector<BYTE> buffer(16 * std::max(kPlatformRecordBytes32, sizeof(IP_ADAPTER_INFO)));
    ULONG size = (ULONG)buffer.size();
    auto* adapter = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    // Any failure, including a list larger than the buffer, leaves the adapter list unchanged.
    if (GetAdaptersInfo(adapter, &size) != ERROR_SUCCESS) return;
    char* list = g_machineIdentity.szAdapterAddresses;
    for (; adapter; adapter = adapter->Next) {
        // Skips adapters whose description contains Virtual; the match is case-sensitive.
        if (strstr(adapter->Description, "Virtual")) continue;
        size_t used = strlen(list);
        char entry[32];
        const BYTE* a = adapter->Address;
        // Each entry is 18 characters: six two-digit hex bytes, each followed by a dash, or a
        // blank after the last one.
        int length = snprintf(entry, sizeof(entry), "%02X-%02X-%02X-%02X-%02X-%02X ", a[0], a[1],
                              a[2], a[3], a[4], a[5]);
        // Stops at the first entry that would not fit with its terminator; starting from an empty
        // list, 56 entries fit, ending at 1008 characters.
        if (used + (size_t)length >= sizeof(g_machineIdentity.szAdapterAddresses)) break;
        // Copies the terminator too, so strlen finds the new end on the next pass.
        memcpy(list + used, entry, (size_t)length + 1);
    }
}

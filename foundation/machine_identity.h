#pragma once
// Facts that bind a tunnel login to this computer: a physical disk's serial
// and model, and the hardware addresses of the real network adapters.
// Only the login worker reads and fills the record, one login at a time.

struct MachineIdentity {
    char szDiskSerial[1024];       // accepted serial; "" until one is accepted
    char szDiskModel[1024];        // model read with the accepted serial
    char szAdapterAddresses[1025]; // "XX-XX-XX-XX-XX-XX " per real adapter, appended
};

extern MachineIdentity g_machineIdentity;

// Empties the serial, then asks the disks in a fixed order; the first drive
// with an acceptable serial fills serial and model.
void ReadDiskIdentity();

// Appends the addresses of adapters whose description lacks "Virtual".
// Call it only while the list is empty: it never clears the list.
void ReadAdapterAddresses();

// Offers one drive's texts to the record; ignored once a serial was accepted
// in this round. Exposed for the decoders' tests.
void OfferDrive(const char* serial, const char* model, bool acceptable);

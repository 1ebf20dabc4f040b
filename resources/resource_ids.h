#pragma once
// Resource and command ids of Nimbex.exe.
#define IDR_TRAY_MENU 129
#define IDI_NIMBEX 128
#define ID_TRAY_SHOW 32773
#define ID_TRAY_EXIT 32774
#define ID_TRAY_AUTORUN 32776
#define ID_TRAY_FLUSHDNS 32780
#define ID_TRAY_REPORT 32781

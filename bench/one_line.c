/* The yardstick of -version: a minimal program of the same kind as pelmar.exe (a GUI-subsystem
 * program, kernel32 and the C runtime only) that prints one line. */
#include <stdio.h>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR args, int show) {
    (void)instance, (void)previous, (void)args, (void)show;
    fputs("Version: 2.0.8\n", stdout);
    return 0;
}

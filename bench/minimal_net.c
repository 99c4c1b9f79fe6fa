/* The yardstick of the unattended runs: a minimal program of the same kind as pelmar.exe (a
 * GUI-subsystem program, kernel32 only) that does nothing but start net once for each line
 * of a file, with the three standard handles on the null device, no creation flags, and
 * waiting for each.
 *
 *   minimal_net.exe LINES-FILE
 *
 * The one argument is the path of a UTF-8 file: its first line is the path of net.exe, each
 * further line one complete command line.
 */
#include <string.h>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR args, int show) {
    (void)instance, (void)previous, (void)show;
    HANDLE file = CreateFileW(args, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 121;
    static char data[1 << 16];
    DWORD size = 0;
    ReadFile(file, data, sizeof data - 1, &size, NULL);
    CloseHandle(file);
    data[size] = 0;

    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, NULL);
    static wchar_t net[1 << 15], line[1 << 15];
    net[0] = 0;
    for (char* start = data; *start;) {
        char* end = start;
        while (*end && *end != '\n')
            ++end;
        int len = MultiByteToWideChar(CP_UTF8, 0, start, (int)(end - start), line, 1 << 14);
        line[len] = 0;
        if (!net[0]) {
            memcpy(net, line, (size_t)(len + 1) * sizeof(wchar_t));
        } else if (len > 0) {
            STARTUPINFOW si;
            memset(&si, 0, sizeof si);
            si.cb = sizeof si;
            si.dwFlags = STARTF_USESTDHANDLES;
            si.hStdInput = si.hStdOutput = si.hStdError = null;
            PROCESS_INFORMATION pi;
            if (!CreateProcessW(net, line, NULL, NULL, TRUE, 0, NULL, NULL, &si, &pi)) {
                /* kernel32 alone: the error code as decimal digits */
                char message[48] = "CreateProcess failed: ";
                char digits[12];
                int n = 0;
                for (DWORD e = GetLastError(); n == 0 || e > 0; e /= 10)
                    digits[n++] = (char)('0' + e % 10);
                size_t len = strlen(message);
                while (n > 0)
                    message[len++] = digits[--n];
                message[len++] = '\n';
                DWORD written = 0;
                WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, (DWORD)len, &written, NULL);
                return 122;
            }
            WaitForSingleObject(pi.hProcess, INFINITE);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
        start = *end ? end + 1 : end;
    }
    return 0;
}

/* Test harness launcher: starts one program with exactly the command line, current folder,
 * environment and standard handles that a test case asks for, waits for it, and exits with
 * its exit code.
 *
 *   launcher.exe LAUNCH-FILE
 *
 * The launch file is UTF-8, one "key=value" per line:
 *   app=PATH        the program to start (the command line's first element may differ)
 *   cmdline=TEXT    the complete command line, as the program will see it
 *   cwd=PATH        its current folder
 *   env=NAME=VALUE  one environment variable (repeatable); nothing else is inherited
 *   stdout=PATH     file for standard output (created anew)
 *   stderr=PATH     file for standard error (created anew)
 *   noconsole=1     standard output and error are left unset
 *   elapsed=PATH    file for the microseconds from just before the start to the program's
 *                   end (for the benchmark)
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

static wchar_t* widen(const char* s, int len) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s, len, NULL, 0);
    wchar_t* w = calloc((size_t)n + 1, sizeof(wchar_t));
    MultiByteToWideChar(CP_UTF8, 0, s, len, w, n);
    return w;
}

static HANDLE create_output(const wchar_t* path) {
    SECURITY_ATTRIBUTES sa = {sizeof sa, NULL, TRUE};
    return CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, NULL);
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: launcher LAUNCH-FILE\n");
        return 120;
    }
    FILE* f = _wfopen(argv[1], L"rb");
    if (!f) {
        fprintf(stderr, "launcher: cannot open the launch file\n");
        return 121;
    }
    static char data[1 << 20];
    size_t size = fread(data, 1, sizeof data - 1, f);
    fclose(f);
    data[size] = 0;

    wchar_t *app = NULL, *cmdline = NULL, *cwd = NULL, *out = NULL, *err = NULL, *elapsed = NULL;
    int noconsole = 0;
    static wchar_t env[1 << 18];
    size_t envlen = 0;
    char* line = data;
    while (*line) {
        char* end = strchr(line, '\n');
        size_t len = end ? (size_t)(end - line) : strlen(line);
        char* eq = memchr(line, '=', len);
        if (eq) {
            size_t klen = (size_t)(eq - line);
            wchar_t* value = widen(eq + 1, (int)(len - klen - 1));
            if (klen == 3 && !strncmp(line, "app", 3))
                app = value;
            else if (klen == 7 && !strncmp(line, "cmdline", 7))
                cmdline = value;
            else if (klen == 3 && !strncmp(line, "cwd", 3))
                cwd = value;
            else if (klen == 6 && !strncmp(line, "stdout", 6))
                out = value;
            else if (klen == 6 && !strncmp(line, "stderr", 6))
                err = value;
            else if (klen == 7 && !strncmp(line, "elapsed", 7))
                elapsed = value;
            else if (klen == 9 && !strncmp(line, "noconsole", 9))
                noconsole = 1;
            else if (klen == 3 && !strncmp(line, "env", 3)) {
                size_t vlen = wcslen(value);
                memcpy(env + envlen, value, (vlen + 1) * sizeof(wchar_t));
                envlen += vlen + 1;
            }
        }
        line += len + (end ? 1 : 0);
    }
    env[envlen] = 0;
    env[envlen + 1] = 0;

    SECURITY_ATTRIBUTES sa = {sizeof sa, NULL, TRUE};
    HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                            OPEN_EXISTING, 0, NULL);
    STARTUPINFOW si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = (!noconsole && out) ? create_output(out) : NULL;
    si.hStdError = (!noconsole && err) ? create_output(err) : NULL;
    PROCESS_INFORMATION pi;
    LARGE_INTEGER frequency, started, ended;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&started);
    if (!CreateProcessW(app, cmdline, NULL, NULL, TRUE, CREATE_UNICODE_ENVIRONMENT,
                        envlen ? env : NULL, cwd, &si, &pi)) {
        fprintf(stderr, "launcher: CreateProcess failed: %lu\n", GetLastError());
        return 122;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    QueryPerformanceCounter(&ended);
    if (elapsed) {
        FILE* e = _wfopen(elapsed, L"w");
        if (e) {
            fprintf(e, "%lld\n",
                    (ended.QuadPart - started.QuadPart) * 1000000 / frequency.QuadPart);
            fclose(e);
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    return (int)code;
}

/* Test double of the system's "net" command. Each call appends one JSON line to the file
 * named by PELMAR_TEST_NETLOG:
 *   {"raw": "<the raw command line>", "argv": [<arguments as the C runtime split them>],
 *    "std": ["<type of stdin>", "<stdout>", "<stderr>"]}
 * and exits with the next code of PELMAR_TEST_NETCODES ("1,0": the first call fails, the
 * second succeeds; calls beyond the list exit with 0). PELMAR_TEST_NETDELAY makes each call
 * take that many milliseconds.
 */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

static void put_json_string(FILE* f, const wchar_t* s) {
    int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, NULL, 0, NULL, NULL);
    char* u = malloc((size_t)n);
    WideCharToMultiByte(CP_UTF8, 0, s, -1, u, n, NULL, NULL);
    fputc('"', f);
    for (const unsigned char* p = (const unsigned char*)u; *p; ++p) {
        if (*p == '"' || *p == '\\')
            fprintf(f, "\\%c", *p);
        else if (*p < 0x20 || *p == 0x7f)
            fprintf(f, "\\u%04x", *p);
        else
            fputc(*p, f);
    }
    fputc('"', f);
    free(u);
}

static const char* handle_type(DWORD which) {
    HANDLE h = GetStdHandle(which);
    if (h == NULL || h == INVALID_HANDLE_VALUE)
        return "none";
    switch (GetFileType(h)) {
        case FILE_TYPE_CHAR:
            return "char";
        case FILE_TYPE_DISK:
            return "disk";
        case FILE_TYPE_PIPE:
            return "pipe";
        default:
            return "unknown";
    }
}

int wmain(int argc, wchar_t** argv) {
    wchar_t log[32768], codes[4096];
    if (!GetEnvironmentVariableW(L"PELMAR_TEST_NETLOG", log, 32768))
        return 99;
    if (!GetEnvironmentVariableW(L"PELMAR_TEST_NETCODES", codes, 4096))
        codes[0] = 0;

    /* This call's number: the lines already in the log. */
    int calls = 0;
    FILE* f = _wfopen(log, L"rb");
    if (f) {
        int c;
        while ((c = fgetc(f)) != EOF)
            calls += c == '\n';
        fclose(f);
    }
    f = _wfopen(log, L"ab");
    if (!f)
        return 98;
    fputs("{\"raw\": ", f);
    put_json_string(f, GetCommandLineW());
    fputs(", \"argv\": [", f);
    for (int i = 0; i < argc; ++i) {
        if (i)
            fputs(", ", f);
        put_json_string(f, argv[i]);
    }
    fprintf(f, "], \"std\": [\"%s\", \"%s\", \"%s\"]}\n", handle_type(STD_INPUT_HANDLE),
            handle_type(STD_OUTPUT_HANDLE), handle_type(STD_ERROR_HANDLE));
    fclose(f);

    wchar_t delay[32];
    if (GetEnvironmentVariableW(L"PELMAR_TEST_NETDELAY", delay, 32))
        Sleep((DWORD)_wtoi(delay));

    int code = 0;
    const wchar_t* p = codes;
    for (int i = 0; *p; ++i) {
        int value = (int)wcstol(p, (wchar_t**)&p, 10);
        if (i == calls) {
            code = value;
            break;
        }
        while (*p == L',' || *p == L' ')
            ++p;
    }
    return code;
}

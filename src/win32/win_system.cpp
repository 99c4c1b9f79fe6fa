/*
 * Implements the core's system interfaces on Win32: clock, standard streams, file system,
 * environment, log file, ANSI code page, process launch and name resolution. Strings stay UTF-8
 * inside and are widened at each call and narrowed on the way back. Failures come back as values:
 * an empty string, nullopt, PathKind::None, or an error text built with SystemMessage, never as an
 * exception from these calls. The log file is opened once with Open and then written line by line
 * with Append, which shares a named mutex with other processes using the same file.
 */
#include "win_system.h"

#include <ws2tcpip.h>

#include <vector>

#include "scoped.h"
#include "unicode.h"

namespace pelmar::win {

LocalTime Win32Clock::Now() {
    SYSTEMTIME t;
    ::GetLocalTime(&t);
    // Only the fields up to the second are kept; milliseconds and the weekday are dropped.
    return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

void Win32Streams::Write(HANDLE h, std::string_view bytes) {
    // A process without a console can have a null or invalid handle here; the bytes are then
    // dropped silently.
    if (h == nullptr || h == INVALID_HANDLE_VALUE) {
        return;
    }
    ::AcquireSRWLockExclusive(&lock_);
    // Writes go in chunks of at most 1 MiB (1048576 bytes) and loop over partial writes; a failure
    // or a zero-byte write drops the rest. The lock keeps writers from different threads from
    // interleaving.
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 20));
        if (!::WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) {
            break;
        }
        bytes.remove_prefix(written);
    }
    ::ReleaseSRWLockExclusive(&lock_);
}

PathKind Win32FileSystem::Status(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &data)) {
        // Any failure, a missing path or a denied one, reads as None.
        return PathKind::None;
    }
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory
                                                              : PathKind::File;
}

std::string Win32FileSystem::AbsolutePath(const std::string& path) {
    const std::wstring wide = Widen(path);
    // The first call reports the size including the terminator and the second the length without
    // it: a 11-character result needs 12 and returns 11. A length of needed or more means the
    // result changed between the calls, and the path comes back empty.
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        return "";
    }
    std::wstring full(needed, L'\0');
    const DWORD len = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (len == 0 || len >= needed) {
        return "";
    }
    full.resize(len);
    return Narrow(full);
}

FileRead Win32FileSystem::ReadFile(const std::string& path) {
    FileRead result;
    // Every share mode is granted so that another process writing to or deleting the file does not
    // make the open fail.
    ScopedFile file(::CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        result.error = "open " + path + ": " + SystemMessage(::GetLastError());
        return result;
    }
    char buffer[64 * 1024];
    while (true) {
        DWORD got = 0;
        if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
            result.error = "read " + path + ": " + SystemMessage(::GetLastError());
            return result;
        }
        // ReadFile succeeding with zero bytes marks the end of the file.
        if (got == 0) {
            break;
        }
        result.data.append(buffer, got);
    }
    result.ok = true;
    return result;
}

bool Win32FileSystem::CanOpenDirectory(const std::string& path) {
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a directory; a plain file that can be
    // opened gives true as well.
    ScopedFile dir(::CreateFileW(Widen(path).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return dir.Valid();
}

std::optional<std::string> Win32Environment::Get(const std::string& name) {
    const std::wstring wide = Widen(name);
    ::SetLastError(ERROR_SUCCESS);
    const DWORD needed = ::GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (needed == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return std::nullopt;
        }
        return std::string();
    }
    std::wstring value(needed, L'\0');
    const DWORD len = ::GetEnvironmentVariableW(wide.c_str(), value.data(), needed);
    // needed counts the terminator and len does not (C:\Users: 9 and 8); a len that no longer fits
    // means the value grew between the calls, and it is returned empty.
    value.resize(len < needed ? len : 0);
    return Narrow(value);
}

std::string Win32Environment::ComputerName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!::GetComputerNameW(name, &size)) {
        return "";
    }
    // On success size holds the length without the terminator.
    return Narrow(std::wstring(name, size));
}

namespace {

// The check is strictly greater, so a file of exactly 1048576 bytes stays in place.
constexpr ULONGLONG kLogLimit = 1u << 20;  // a bigger file is moved aside at the next start
constexpr DWORD kAppendLockWait = 1000;    // ms; past that the line is written unlocked

}  // namespace

bool Win32LogFile::Open() {
    std::optional<std::string> base = Win32Environment().Get("LOCALAPPDATA");
    // Trailing separators are trimmed so the folder is joined with a single backslash; a value
    // made only of separators counts as unset and leaves the log off.
    while (base && !base->empty() && (base->back() == '\\' || base->back() == '/')) {
        base->pop_back();
    }
    if (!base || base->empty()) {
        return false;
    }
    const std::wstring folder = Widen(*base) + L"\\Pelmar";
    ::CreateDirectoryW(folder.c_str(), nullptr);  // fails harmlessly when it is there
    const std::wstring path = folder + L"\\pelmar.log";
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
        !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        ((ULONGLONG{data.nFileSizeHigh} << 32) | data.nFileSizeLow) > kLogLimit) {
        ::MoveFileExW(path.c_str(), (path + L".1").c_str(), MOVEFILE_REPLACE_EXISTING);
    }
    // FILE_APPEND_DATA puts every write at the current end of the file, even while other processes
    // append to it. OPEN_ALWAYS creates the file when it is missing.
    file_.Reset(::CreateFileW(path.c_str(), FILE_APPEND_DATA,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_) {
        return false;
    }
    // The named mutex is shared by every process that opens it under this name; if it cannot be
    // created, appendLock_ stays invalid and Append writes without waiting.
    appendLock_.Reset(::CreateMutexW(nullptr, FALSE, L"Local\\Pelmar.pelmar.log"));
    return true;
}

void Win32LogFile::Append(std::string_view bytes) {
    // WriteFile takes a DWORD length, so larger input is skipped.
    if (!file_ || bytes.size() > MAXDWORD) {
        return;
    }
    bool locked = false;
    if (appendLock_) {
        const DWORD wait = ::WaitForSingleObject(appendLock_.Get(), kAppendLockWait);
        // WAIT_ABANDONED means the previous owner ended while holding the mutex; ownership passes
        // all the same.
        locked = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    DWORD written = 0;
    const bool ok = ::WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                &written, nullptr) &&
                    written == bytes.size();
    // The mutex is released only when this call acquired it; a timed-out wait owns nothing.
    if (locked) {
        ::ReleaseMutex(appendLock_.Get());
    }
    if (!ok) {
        file_.Reset();  // a full disk, say: the log ends here for this run
    }
}

std::string Win32AnsiCodePage::ToUtf8(std::string_view bytes) {
    // Empty input returns at once, because MultiByteToWideChar fails on a zero length.
    if (bytes.empty()) {
        return "";
    }
    const int size = static_cast<int>(bytes.size());
    // The first call counts the wide characters and the second fills them in.
    const int needed = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), needed);
    return Narrow(wide);
}

ProcessExit Win32Launcher::Run(const std::string& path, const std::string& commandLine) {
    // GetLastError is read when the lambda runs, so each failure path calls it right after the
    // failing step.
    const auto failed = [] { return ProcessExit{false, 0, SystemMessage(::GetLastError())}; };
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    // The NUL device is opened inheritable and serves as the child's input, output and error.
    ScopedFile null(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                                  nullptr));
    if (!null) {
        return failed();
    }
    HANDLE handles[] = {null.Get()};  // all three standard handles are this one
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> storage(size);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
    if (!::InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
        return failed();
    }
    // Deletes the list on every return once it has been initialized.
    struct AttributeListOwner {
        LPPROC_THREAD_ATTRIBUTE_LIST list;
        ~AttributeListOwner() { ::DeleteProcThreadAttributeList(list); }
    } owner{attributes};
    // The handle list limits inheritance to the NUL handle, so other inheritable handles of this
    // process do not reach the child even though bInheritHandles is TRUE.
    if (!::UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                     sizeof handles, nullptr, nullptr)) {
        return failed();
    }
    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = null.Get();
    si.StartupInfo.hStdOutput = null.Get();
    si.StartupInfo.hStdError = null.Get();
    si.lpAttributeList = attributes;
    // CreateProcessW may write into the command line, so it gets a writable copy.
    std::wstring cmd = Widen(commandLine);
    PROCESS_INFORMATION pi{};
    // The application name is passed as a full path, so no search order applies.
    if (!::CreateProcessW(Widen(path).c_str(), cmd.data(), nullptr, nullptr, TRUE,
                          EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &si.StartupInfo, &pi)) {
        return failed();
    }
    ScopedHandle process(pi.hProcess);
    ScopedHandle thread(pi.hThread);
    ::WaitForSingleObject(process.Get(), INFINITE);
    DWORD code = 0;
    if (!::GetExitCodeProcess(process.Get(), &code)) {
        return failed();
    }
    return {true, code, ""};
}

namespace {

// Lets Scoped free a GetAddrInfoW result list with FreeAddrInfoW.
struct AddrInfoTraits {
    static ADDRINFOW* Invalid() { return nullptr; }
    static void Close(ADDRINFOW* list) { ::FreeAddrInfoW(list); }
};
using ScopedAddrInfo = Scoped<ADDRINFOW*, AddrInfoTraits>;

// Appends to out and gives false only when GetAddrInfoW fails, so true can come with no address
// added. Entries of other families or with a short address length are skipped. The SOCK_STREAM
// hint keeps each address from appearing once per socket type.
bool AddressesOf(const std::wstring& name, int flags, std::vector<Address>& out) {
    ADDRINFOW hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    ADDRINFOW* found = nullptr;
    if (::GetAddrInfoW(name.c_str(), nullptr, &hints, &found) != 0) {
        return false;
    }
    const ScopedAddrInfo list(found);
    for (const ADDRINFOW* ai = list.Get(); ai != nullptr; ai = ai->ai_next) {
        Address a;
        if (ai->ai_family == AF_INET && ai->ai_addrlen >= sizeof(sockaddr_in)) {
            const auto* sin = reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
            // The raw bytes are copied in network order: 4 for IPv4, and 16 for IPv6 with v6 set.
            memcpy(a.bytes.data(), &sin->sin_addr, 4);
            out.push_back(a);
        } else if (ai->ai_family == AF_INET6 && ai->ai_addrlen >= sizeof(sockaddr_in6)) {
            const auto* sin6 = reinterpret_cast<const sockaddr_in6*>(ai->ai_addr);
            a.v6 = true;
            memcpy(a.bytes.data(), &sin6->sin6_addr, 16);
            out.push_back(a);
        }
    }
    return true;
}

}  // namespace

std::optional<std::vector<Address>> Win32Resolver::Resolve(const std::string& name) {
    // winsock_ is emplaced on the first call and kept for later ones.
    if (!winsock_) {
        winsock_.emplace();
    }
    const std::wstring wide = Widen(name);
    std::vector<Address> addresses;
    // An address literal resolves to itself without a query.
    if (AddressesOf(wide, AI_NUMERICHOST, addresses) || AddressesOf(wide, 0, addresses)) {
        return addresses;
    }
    return std::nullopt;
}

}  // namespace pelmar::win

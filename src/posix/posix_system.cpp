/*
 * Implements the core's system interfaces with POSIX calls for the Linux check tool. Every
 * file-system method first passes its path through Native, which turns each backslash into a
 * slash, so paths written the Windows way still resolve; error texts keep the path as given. The
 * clock reads local broken-down time, the streams write raw bytes to descriptors 1 and 2, the
 * resolver asks getaddrinfo, and the code page maps each byte to one UTF-8 character.
 */
#include "posix_system.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "text.h"

namespace pelmar::posix {
namespace {

// Only backslashes change; for example "conf\\pelmar.ini" becomes "conf/pelmar.ini". Drive letters
// and everything else stay as written.
std::string Native(std::string path) {
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

}  // namespace

LocalTime PosixClock::Now() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from zero, hence the two offsets in the result.
    localtime_r(&now, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// Loops because write may take only part of the bytes. An interrupted call (EINTR) is retried; any
// other failure or a zero return drops the rest without a report.
void PosixStreams::Write(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

PathKind PosixFileSystem::Status(const std::string& path) {
    struct stat st {};
    // Any stat failure, not only a missing path, reports None. Anything that exists and is not a
    // directory counts as File.
    if (::stat(Native(path).c_str(), &st) != 0) {
        return PathKind::None;
    }
    return S_ISDIR(st.st_mode) ? PathKind::Directory : PathKind::File;
}

std::string PosixFileSystem::AbsolutePath(const std::string& path) {
    const std::string native = Native(path);
    // An absolute path is returned unchanged. Others are joined to the current directory, with "."
    // giving the directory itself; for example "conf/a.ini" in /srv becomes "/srv/conf/a.ini".
    // Nothing like ".." is folded, and an unreadable current directory gives an empty string.
    if (!native.empty() && native[0] == '/') {
        return native;
    }
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) {
        return "";
    }
    return native == "." ? std::string(cwd) : std::string(cwd) + "/" + native;
}

FileRead PosixFileSystem::ReadFile(const std::string& path) {
    FileRead result;
    const std::string native = Native(path);
    struct stat st {};
    // A directory is refused before the stream is opened, with the EISDIR text. A failed stat
    // falls through, so the open reports the problem.
    if (::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        result.error = "open " + path + ": " + std::strerror(EISDIR);
        return result;
    }
    std::ifstream in(native, std::ios::binary);
    if (!in) {
        result.error = "open " + path + ": " + std::strerror(errno);
        return result;
    }
    std::ostringstream data;
    // The binary stream copies the bytes unchanged, with no line-end translation.
    data << in.rdbuf();
    result.data = data.str();
    result.ok = true;
    return result;
}

std::string PosixFileSystem::DisplayPath(const std::string& path) {
    return Native(path);
}

// A directory counts as openable whenever stat says it is one.
bool PosixFileSystem::CanOpenDirectory(const std::string& path) {
    return Status(path) == PathKind::Directory;
}

std::optional<std::string> PosixEnvironment::Get(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // An unset variable gives nullopt, and a variable set to the empty string gives an empty
    // value, so callers can tell the two apart.
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

std::optional<std::vector<Address>> PosixResolver::Resolve(const std::string& name) {
    addrinfo hints{};
    // AF_UNSPEC asks for both IPv4 and IPv6. SOCK_STREAM keeps each address from appearing once
    // per socket type.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    // Any lookup failure gives nullopt. A lookup that finds only other families gives an empty
    // vector.
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0) {
        return std::nullopt;
    }
    std::vector<Address> addresses;
    for (const addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
        Address a;
        if (ai->ai_family == AF_INET) {
            // The four IPv4 bytes go to the front of the array in network order. IPv6 fills
            // sixteen bytes and sets v6.
            std::memcpy(a.bytes.data(),
                        &reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr, 4);
            addresses.push_back(a);
        } else if (ai->ai_family == AF_INET6) {
            a.v6 = true;
            std::memcpy(a.bytes.data(),
                        &reinterpret_cast<const sockaddr_in6*>(ai->ai_addr)->sin6_addr, 16);
            addresses.push_back(a);
        }
    }
    ::freeaddrinfo(list);
    return addresses;
}

std::string Windows1252::ToUtf8(std::string_view bytes) {
    // 0x80 to 0x9F; the five unassigned bytes keep their Latin-1 code points, as Windows does.
    static constexpr char32_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::string out;
    for (const char c : bytes) {
        // Bytes below 0x80, and from 0xA0 up, map to the code point of the same value. Only 0x80
        // to 0x9F go through the table, indexed by b - 0x80; for example 0x85 reads entry 5.
        const auto b = static_cast<unsigned char>(c);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b);
    }
    return out;
}

}  // namespace pelmar::posix

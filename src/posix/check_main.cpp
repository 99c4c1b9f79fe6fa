// pelmar-check on Linux.
#include "check.h"
#include "posix_system.h"

int main(int argc, char** argv) {
    using namespace pelmar;
    posix::PosixStreams streams;
    posix::PosixClock clock;
    posix::PosixFileSystem fs;
    posix::PosixEnvironment env;
    posix::NoLauncher launcher;
    posix::PosixResolver resolver;
    posix::Windows1252 ansi;
    Logger log(streams, clock, LogLevels{false, false, false});  // only the fatal line
    // Copies argv into owned strings. The range stops at argv + argc, so the terminating null
    // pointer is never read.
    const std::vector<std::string> args(argv, argv + argc);
    // The program's own path is argv[0]. An empty argument list gives an empty string instead.
    Context ctx{log, fs, env, launcher, resolver, ansi, args.empty() ? std::string() : args[0]};
    return check::RunCheck(args, streams, ctx);
}

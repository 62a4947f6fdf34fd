#include "cli/CliCommands.h"

#include <cstdio>
#include <iostream>

#include <malloc.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace tavrendel {
namespace {

// The tool writes UTF-8, and a console shows what it is given in its own
// output code page: for the run, the console's page is UTF-8, so that
// names and texts in any language show as they are. The console is the
// shell's and outlives the tool, so its page is put back at the end.
// Without a console (output to a file or a pipe) there is no page to set,
// and when the console refuses it the tool runs on all the same: what it
// writes is the same UTF-8 either way, and only the console shows the
// characters past ASCII in its own page.
class Utf8Console {
public:
    Utf8Console() : before_(GetConsoleOutputCP())
    {
        set_ = before_ != 0 && before_ != CP_UTF8 && SetConsoleOutputCP(CP_UTF8);
    }
    ~Utf8Console()
    {
        if (!set_)
            return;
        // What is still buffered is shown in the page it was written for.
        std::cout.flush();
        std::fflush(stdout);
        std::fflush(stderr);
        SetConsoleOutputCP(before_);
    }
    Utf8Console(const Utf8Console&) = delete;
    Utf8Console& operator=(const Utf8Console&) = delete;

private:
    UINT before_; // 0: no console
    bool set_ = false;
};

} // namespace
} // namespace tavrendel
#endif

using namespace tavrendel;

int main(int argc, char* argv[])
{
#ifdef _WIN32
    // Standard output and error carry the same bytes as on Linux: an archive
    // written to standard output is binary, and a line ends in a line feed
    // alone. The C library's text mode would put a carriage return before
    // every line feed.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    const Utf8Console console;
#endif
    // Blocks of 256 KiB and more come from mappings of their own, which go
    // back to the system when freed: without a fixed threshold the C library
    // raises it to the largest block freed so far, and the copies of a long
    // text, made one after another, would all stay in the process.
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    return cliMain(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}

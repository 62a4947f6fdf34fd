#pragma once

#include <cstdlib>
#ifdef _WIN32
#include <process.h>
#endif
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrendel {

// A fresh folder under base, tavrendel-test- and a name of its own.
inline std::string makeTempFolder(const std::filesystem::path& base)
{
#ifdef _WIN32
    // create_directory makes none where one is already.
    static unsigned count = 0;
    for (;;) {
        const std::filesystem::path made =
            base / ("tavrendel-test-" + std::to_string(::_getpid()) + "-" + std::to_string(count++));
        if (std::filesystem::create_directory(made))
            return made.string();
    }
#else
    std::string pattern = (base / "tavrendel-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    return pattern;
#endif
}

// A fresh folder for one test's files, removed with everything in it at the end.
class TempDir {
public:
    TempDir() : TempDir(std::filesystem::temp_directory_path()) {}
    // In another folder than the system's temporary one.
    explicit TempDir(const std::filesystem::path& base) : path_(makeTempFolder(base)) {}
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file of the folder and returns its full name.
    std::string add(const std::string& name, std::string_view bytes) const;

private:
    std::string path_;
};

inline void writeBytes(const std::string& fileName, std::string_view bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + fileName);
}

inline std::string readBytes(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + fileName);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string TempDir::add(const std::string& name, std::string_view bytes) const
{
    writeBytes(file(name), bytes);
    return file(name);
}

} // namespace tavrendel

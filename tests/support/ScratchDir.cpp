/*
 * Makes a uniquely named folder, builds paths inside it for reading and writing files, and deletes
 * the whole tree at the end.
 */
#include "tests/support/ScratchDir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace testing_support {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the six X's in place, so it needs a writable buffer that ends in a null
    // character.
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder from " + pattern);
    }
    path = buffer.data();
}

ScratchDir::~ScratchDir() {
    // With an error_code, a failed removal is not thrown as a filesystem error out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string ScratchDir::File(std::string_view name) const {
    return (path / name).string();
}

std::string ScratchDir::Write(std::string_view name, std::string_view contents) const {
    std::string file = File(name);
    // A name may hold subfolders: for "a/b.txt" the folder "a" is created first, as ofstream
    // creates none.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return file;
}

std::string ScratchDir::Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testing_support

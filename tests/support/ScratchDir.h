#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the object goes out of scope.

#include <filesystem>
#include <string>
#include <string_view>

namespace testing_support {

class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    // Path of `name` inside the folder, as text.
    std::string File(std::string_view name) const;
    // Writes `contents` to `name` inside the folder and returns its path.
    std::string Write(std::string_view name, std::string_view contents) const;
    // The whole contents of a file, or empty when it cannot be read.
    static std::string Read(const std::string& file);

  private:
    std::filesystem::path path;
};

}  // namespace testing_support

/*
 * Creates a uniquely named folder under the system temp directory with mkdtemp and removes it
 * recursively on destruction.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

TempFolder::TempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zelkor-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = name.data();
}

TempFolder::~TempFolder()
{
    // Errors are ignored, so destruction never throws.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

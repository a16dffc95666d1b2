// C++ runtime imports (mangled names, __cxa_*, the personality routine,
// _Unwind_Resume) and a function of the other listed library.
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int olva_imports_listed(const char* text);

extern "C" int olva_imports_listed_cxx(const char* text)
{
    std::vector<std::string> words{text, "1 2"};
    try {
        if (olva_imports_listed(words.front().c_str()) < 0) {
            throw std::runtime_error("not two numbers: " + words.front());
        }
    } catch (const std::exception& e) {
        return static_cast<int>(std::string(e.what()).size());
    }
    return 0;
}

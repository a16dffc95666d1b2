// The names an ELF shared object exports (the defined global entries of its
// dynamic symbol table) or imports (the undefined ones), read from the file;
// and every name of its symbol tables, as nm and nm -D list them.
#pragma once

#include <elf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace olva::test {

// Calls visit(symbol, name) for every entry but the null one of the
// symbol tables of the given section types.
template <typename Visit>
void ForEachSymbol(const std::string& path, std::initializer_list<uint32_t> tableTypes, Visit&& visit)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(Elf64_Ehdr)) {
        ADD_FAILURE() << "cannot read " << path;
        return;
    }
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (std::find(tableTypes.begin(), tableTypes.end(), sections[i].sh_type) == tableTypes.end()) {
            continue;
        }
        const Elf64_Shdr& strings = sections[sections[i].sh_link];
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
        const std::size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (std::size_t s = 1; s < count; ++s) {
            visit(symbols[s], bytes.data() + strings.sh_offset + symbols[s].st_name);
        }
    }
}

inline std::set<std::string> DynamicSymbols(const std::string& path, bool defined)
{
    std::set<std::string> names;
    ForEachSymbol(path, {SHT_DYNSYM}, [&](const Elf64_Sym& symbol, const char* name) {
        // Local entries are not exports: the arm64 linker puts section
        // symbols (.init, .data) into .dynsym.
        if ((symbol.st_shndx == SHN_UNDEF) != defined && ELF64_ST_BIND(symbol.st_info) != STB_LOCAL) {
            names.insert(name);
        }
    });
    return names;
}

inline std::set<std::string> DefinedDynamicSymbols(const std::string& path)
{
    return DynamicSymbols(path, true);
}

inline std::set<std::string> UndefinedDynamicSymbols(const std::string& path)
{
    return DynamicSymbols(path, false);
}

// Every name of the full symbol table (.symtab, absent once stripped) and of
// the dynamic one: defined or not, local or global.
inline std::set<std::string> AllSymbolNames(const std::string& path)
{
    std::set<std::string> names;
    ForEachSymbol(path, {SHT_SYMTAB, SHT_DYNSYM}, [&](const Elf64_Sym&, const char* name) { names.insert(name); });
    return names;
}

}  // namespace olva::test

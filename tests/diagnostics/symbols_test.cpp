// The diagnostics library links the checker's engine and the library's pure
// part, not the library's state: no edge flag, record pool or input registry
// of its own, neither exported nor internal. libolva_framework holds them all,
// which shows the names are looked for where they would be.
#include "support/elf_symbols.h"

#include <olva/olva_framework.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Parts of names that the library defines whatever the compiler inlines: the
// pools, the registry's members and the edge flags.
std::vector<std::string> LibraryStateNames()
{
    std::vector<std::string> names = {"g_actionSetPool", "g_actionPool", "g_actionSourcePool", "g_inputValuePool",
                                      "10olva_input"};
#define OLVA_NAME_EDGE_FLAG_(flag) names.push_back(#flag);
    OLVA_EDGE_FLAGS(OLVA_NAME_EDGE_FLAG_)
#undef OLVA_NAME_EDGE_FLAG_
    return names;
}

// The symbol names that contain part.
std::set<std::string> Containing(const std::set<std::string>& symbols, const std::string& part)
{
    std::set<std::string> found;
    for (const std::string& symbol : symbols) {
        if (symbol.find(part) != std::string::npos) {
            found.insert(symbol);
        }
    }
    return found;
}

TEST(DiagnosticsSymbols, CarryNoneOfTheLibrarysState)
{
    const std::set<std::string> all = olva::test::AllSymbolNames(OLVA_DIAGNOSTICS_SO);
    const std::set<std::string> exported = olva::test::DefinedDynamicSymbols(OLVA_DIAGNOSTICS_SO);
    ASSERT_FALSE(all.empty());
    std::vector<std::string> names = LibraryStateNames();
    names.push_back("RecordPool");  // the pools' code, where not inlined
    for (const std::string& name : names) {
        EXPECT_EQ(Containing(all, name), std::set<std::string>()) << name;
        EXPECT_EQ(Containing(exported, name), std::set<std::string>()) << name;
    }
}

// The export list is the header's functions, no more.
TEST(DiagnosticsSymbols, ExportsTheHeadersFunctionsOnly)
{
    const std::set<std::string> expected = {"olva_check_manifest", "olva_create_runtime_checked", "olva_explain_action",
                                            "olva_result_name"};
    EXPECT_EQ(olva::test::DefinedDynamicSymbols(OLVA_DIAGNOSTICS_SO), expected);
}

TEST(DiagnosticsSymbols, TheLibraryHoldsThatState)
{
    const std::set<std::string> all = olva::test::AllSymbolNames(OLVA_FRAMEWORK_SO);
    for (const std::string& name : LibraryStateNames()) {
        EXPECT_NE(Containing(all, name), std::set<std::string>()) << name;
    }
}

}  // namespace

// Hostile action manifests and binding files through the exported entry
// points: paths that are directories, FIFOs without a writer or not valid
// UTF-8, nesting beyond the JSON reader's limit, and very long names. Each
// case gives its result code, and a rejected load leaves the registry
// exactly as an earlier good load left it.
#include "input_fixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

namespace olva::test {
namespace {

namespace fs = std::filesystem;
using input::Inspector;

// A scratch directory, removed with everything in it.
class ScratchDirectory {
public:
    // mkdtemp rewrites the trailing XXXXXX of pattern in place and creates the directory. If it
    // fails, the test is marked failed but construction still finishes with the unrewritten
    // pattern as the path.
    ScratchDirectory()
    {
        std::string pattern = (fs::temp_directory_path() / "olva_hostile.XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch directory";
        }
        m_path = pattern;
    }
    ~ScratchDirectory()
    {
        // The error_code overload of remove_all reports failure instead of throwing, so the
        // destructor cannot throw during cleanup.
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = m_path + "/" + name;
        // The stream truncates any existing file, so cases that reuse a name such as manifest.json
        // replace the previous document. The path is returned even if nothing could be written.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Only joins the strings and never touches the disk. Path("") yields the directory with a
    // trailing slash, which the PATH_MAX case builds on.
    std::string Path(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Builds the JSON by plain concatenation without escaping, so names must not contain quotes or
// backslashes. extraMember must begin with a comma to add a top-level member. For example,
// Manifest("b.json") gives one OLVA_JoyStick default binding to b.json, one action set and one
// boolean action "press".
std::string Manifest(const std::string& bindingUrl, const std::string& setName = "/actions/main",
                     const std::string& actionName = "press", const std::string& extraMember = "")
{
    return R"({"default_bindings": [{"controller_type": "OLVA_JoyStick", "binding_url": ")" + bindingUrl +
           R"("}], "action_sets": [{"name": ")" + setName + R"(", "usage": "leftright"}], "actions": [{"name": ")" +
           actionName + R"(", "type": "boolean"}])" + extraMember + "}";
}

std::string Binding(const std::string& setName = "/actions/main", const std::string& actionName = "press",
                    const std::string& extraMember = "")
{
    // Binds the right trigger's click in setName to the output actionName, with the same raw
    // concatenation and extraMember rule as Manifest.
    return R"({"bindings": {")" + setName +
           R"(": {"sources": [{"path": "/user/hand/right/input/trigger", "mode": "button", "inputs": {"click": {"output": ")" +
           actionName + R"("}}}]}})" + extraMember + "}";
}

// Nested(3) gives "[[[]]]", a balanced array three levels deep.
std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Loads the manifest at path on another thread and gives up waiting after a
// while: a load that blocks (a FIFO opened for reading waits for a writer)
// is released by opening the FIFO for writing, and reported.
int32_t LoadWithoutBlocking(void* runtime, const std::string& path, const std::string& fifoToRelease = "")
{
    // The lambda captures runtime and path by reference. This is valid because load.get() below
    // waits for the thread before the function returns.
    auto load = std::async(std::launch::async, [&] { return OLVA_XrActionManifestPath(runtime, path.c_str()); });
    if (load.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
        ADD_FAILURE() << "loading " << path << " blocked";
        if (!fifoToRelease.empty()) {
            // The blocked reader is already waiting on the FIFO, so this non-blocking write open
            // succeeds and releases it. Closing at once gives the reader end-of-file, so it sees
            // an empty document.
            const int writer = open(fifoToRelease.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                close(writer);
            }
        }
    }
    return load.get();
}

class HostileDocuments : public ProcessStateTest {
protected:
    void SetUp() override
    {
        // Every case starts from a runtime whose registry already holds the action "press",
        // confirmed by the handle lookup below.
        m_runtime = CreateRuntime();
        Report(StateOf(kFullRuntime), {OLVA_INPUT_TYPE_JOYSTICK, OLVA_INPUT_TYPE_JOYSTICK, 0});
        // A good load first, so that "unchanged" means something.
        m_scratch.Write("good_binding.json", Binding());
        ASSERT_EQ(OLVA_XrActionManifestPath(m_runtime, m_scratch.Write("good.json", Manifest("good_binding.json")).c_str()),
                  0);
        unsigned long action = 0;
        ASSERT_EQ(OLVA_GetXrActionHandle(m_runtime, "press", &action), 0);
    }

    void ExpectRejectedAndUnchanged(const std::string& manifestPath, const std::string& fifo = "")
    {
        // Snapshotting the registry before and comparing afterwards shows that a rejected load
        // left no partial state behind.
        const RegistryState before = RegistryState::Of(*olva_input::getInstance());
        EXPECT_EQ(LoadWithoutBlocking(m_runtime, manifestPath, fifo), OLVA_RESULT_INVALID_ARGUMENT);
        EXPECT_TRUE(RegistryState::Of(*olva_input::getInstance()) == before);
    }

    void* m_runtime = nullptr;
    ScratchDirectory m_scratch;
};

TEST_F(HostileDocuments, AManifestThatIsNotARegularFileReadsAsEmptyAndIsRejected)
{
    // An empty manifest has no default binding to select.
    fs::create_directory(m_scratch.Path("directory.json"));
    // With no writer, an open for reading on this FIFO blocks, which is why the load runs through
    // LoadWithoutBlocking.
    ASSERT_EQ(mkfifo(m_scratch.Path("fifo.json").c_str(), 0600), 0);
    // The symlink checks that a link to a FIFO is handled the same way as the FIFO itself.
    ASSERT_EQ(symlink(m_scratch.Path("fifo.json").c_str(), m_scratch.Path("link_to_fifo.json").c_str()), 0);

    // The FIFO path is passed for every name; for names that cannot block it is only used if a
    // load times out.
    for (const char* name : {"directory.json", "fifo.json", "link_to_fifo.json", "missing.json"}) {
        SCOPED_TRACE(name);
        ExpectRejectedAndUnchanged(m_scratch.Path(name), m_scratch.Path("fifo.json"));
    }
    {
        SCOPED_TRACE("the directory itself, with a trailing slash");
        ExpectRejectedAndUnchanged(m_scratch.Path("directory.json") + "/");
    }
}

// Unlike a manifest, a binding file that is not a regular file does not fail the load; it yields
// an empty bindings object.
TEST_F(HostileDocuments, ABindingFileThatIsNotARegularFileReadsAsEmptyAndLoads)
{
    fs::create_directory(m_scratch.Path("binding_directory"));
    ASSERT_EQ(mkfifo(m_scratch.Path("binding_fifo").c_str(), 0600), 0);
    // "." names a directory without any file of its own, alongside the made directory and FIFO.
    for (const char* url : {"binding_directory", "binding_fifo", "."}) {
        SCOPED_TRACE(url);
        const std::string manifest = m_scratch.Write("manifest.json", Manifest(url));
        EXPECT_EQ(LoadWithoutBlocking(m_runtime, manifest, m_scratch.Path("binding_fifo")), 0);
        const olva_input& input = *olva_input::getInstance();
        // isObject together with empty checks for an empty object, not a null value.
        EXPECT_TRUE(Inspector::Bindings(input).isObject() && Inspector::Bindings(input).empty());
    }
}

TEST_F(HostileDocuments, AManifestPathThatIsNotValidUtf8IsRejected)
{
    // Each file exists under its byte name, so only the path check refuses.
    const std::string manifest = Manifest("good_binding.json");
    const struct {
        const char* name;
        std::string fileName;
    } rows[] = {
        {"stray continuation byte", "\x80.json"},
        {"invalid bytes", "\xff\xfe.json"},
        {"overlong slash", "\xc0\xaf.json"},
        {"encoded surrogate", "\xed\xa0\x80.json"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80.json"},
        {"truncated sequence", "m\xe2\x82"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The ASSERT proves the file exists under that exact name before the load is tried.
        ASSERT_TRUE(fs::exists(m_scratch.Write(row.fileName, manifest)));
        ExpectRejectedAndUnchanged(m_scratch.Path(row.fileName));
    }
}

TEST_F(HostileDocuments, NestingBeyondTheReadersLimitIsRejected)
{
    // JsonCpp's reader recurses per level and stops at 1000 levels; deeper
    // documents are refused before any recursion could exhaust the stack.
    constexpr std::size_t kDeep = 200000;
    // Starting with a comma, this becomes an extra top-level member 200000 levels deep.
    const std::string deepMember = R"(, "deep": )" + Nested(kDeep);
    {
        SCOPED_TRACE("deep member in the manifest");
        ExpectRejectedAndUnchanged(m_scratch.Write("deep_manifest.json", Manifest("good_binding.json", "/actions/main",
                                                                                  "press", deepMember)));
    }
    {
        SCOPED_TRACE("deep member in the binding file");
        m_scratch.Write("deep_binding.json", Binding("/actions/main", "press", deepMember));
        // Here the manifest is well formed and only its binding file is too deep; the whole load
        // is still rejected and the registry stays unchanged.
        ExpectRejectedAndUnchanged(m_scratch.Write("manifest.json", Manifest("deep_binding.json")));
    }
    {
        SCOPED_TRACE("unterminated deep manifest");
        // Only opening brackets, with no closing ones, so the document never ends.
        ExpectRejectedAndUnchanged(m_scratch.Write("open.json", std::string(kDeep, '[')));
    }
    {
        SCOPED_TRACE("within the limit, in an unread member");
        // 900 levels is under the limit, so the load succeeds even with this member present in
        // both documents.
        const std::string shallow = R"(, "deep": )" + Nested(900);
        m_scratch.Write("shallow_binding.json", Binding("/actions/main", "press", shallow));
        EXPECT_EQ(OLVA_XrActionManifestPath(
                      m_runtime, m_scratch.Write("shallow.json", Manifest("shallow_binding.json", "/actions/main",
                                                                          "press", shallow))
                                     .c_str()),
                  0);
    }
}

TEST_F(HostileDocuments, VeryLongNamesLoadBuildAndAnswer)
{
    // 1 << 20 is 1048576 characters, so the set name is 1048585 characters long.
    const std::string longSet = "/actions/" + std::string(1 << 20, 's');
    const std::string longAction = std::string(1 << 20, 'A');
    m_scratch.Write("long_binding.json", Binding(longSet, longAction));
    ASSERT_EQ(OLVA_XrActionManifestPath(
                  m_runtime, m_scratch.Write("long.json", Manifest("long_binding.json", longSet, longAction)).c_str()),
              0);

    unsigned long set = 0;
    unsigned long action = 0;
    EXPECT_EQ(OLVA_GetXrActionSetHandle(m_runtime, longSet.c_str(), &set), 0);
    EXPECT_NE(set, 0u);
    ASSERT_EQ(OLVA_GetXrActionHandle(m_runtime, longAction.c_str(), &action), 0);
    EXPECT_EQ(RecordOf<OLVA_XrAction>(action)->type, "boolean");

    RuntimeState* state = StateOf(kFullRuntime);
    // The right controller is made connected with every click bit set, so the trigger click bound
    // in Binding reads as pressed. After the update, the action is both active and currently
    // pressed.
    state->devices[OLVA_DEVICE_TYPE_RIGHT_CONTROLLER].connected = 1;
    state->devices[OLVA_DEVICE_TYPE_RIGHT_CONTROLLER].clickStates = ~0ull;
    ASSERT_EQ(OLVA_UpdateXrActionState(m_runtime, nullptr, 0, 0), 0);
    OLVA_XrInputDigitalActionData data = {};
    ASSERT_EQ(OLVA_GetXrActionDigitalData(m_runtime, action, &data, 0, 0), 0);
    EXPECT_EQ(data.isActive, 1);
    EXPECT_EQ(data.currentState, 1);
}

TEST_F(HostileDocuments, PathsBeyondTheSystemLimitsAreFilesThatCannotBeOpened)
{
    // A file-name component one character longer than NAME_MAX.
    const std::string longComponent(NAME_MAX + 1, 'n');
    std::string longPath = m_scratch.Path("");
    // Appends "d/" until the path is longer than PATH_MAX; none of these directories exist.
    while (longPath.size() <= PATH_MAX) {
        longPath += "d/";
    }
    {
        SCOPED_TRACE("manifest name beyond NAME_MAX");
        ExpectRejectedAndUnchanged(m_scratch.Path(longComponent));
    }
    {
        SCOPED_TRACE("manifest path beyond PATH_MAX");
        ExpectRejectedAndUnchanged(longPath + "m.json");
    }
    {
        SCOPED_TRACE("binding URL beyond NAME_MAX: an empty binding document");
        // A binding URL that cannot be opened still lets the manifest load, with an empty bindings
        // document, whereas an over-long manifest path is rejected.
        EXPECT_EQ(OLVA_XrActionManifestPath(m_runtime, m_scratch.Write("manifest.json", Manifest(longComponent)).c_str()),
                  0);
        EXPECT_TRUE(Inspector::Bindings(*olva_input::getInstance()).empty());
    }
}

}  // namespace
}  // namespace olva::test

// A person's own SVG sent from the page: the session runs on it, the replay command names it, a file that
// cannot be used is a sentence naming it, and nothing sent is kept after the session ends.
#include "playground_fixture.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "playground/session.hpp"

namespace playground_tests {
namespace {

namespace fs = std::filesystem;

std::string sample(const std::string& name) {
    return testing_support::readText(fs::path(TESSELWRIGHT_SOURCE_DIR) / "samples" / name);
}

// The folders this test's server keeps documents in, as they are now. Only its own: tests running beside it
// start servers of their own, whose folders come and go in the same place.
std::set<fs::path> uploadFolders() {
    const std::string ours = simhost::playground::UploadFolder::prefixOf(static_cast<long>(::getpid()));
    std::set<fs::path> found;
    for (const auto& entry : fs::directory_iterator(simhost::playground::UploadFolder::base()))
        if (entry.path().filename().string().starts_with(ours))
            found.insert(entry.path());
    return found;
}

class OwnDocumentTest : public PlaygroundTest {
  protected:
    void SetUp() override { start(realWorkers()); }

    Answer upload(const std::string& name, const std::string& svg, const std::string& type = "image/svg+xml") {
        return answer(client_->Post("/api/sessions", {{"X-File-Name", name}}, svg, type));
    }
};

TEST_F(OwnDocumentTest, ASessionRunsOnTheSentFileAndItsReplayCommandNamesIt) {
    const std::set<fs::path> before = uploadFolders();
    const std::string tiles = sample("tiles.svg");
    Answer created = upload("My%20tiles.svg", tiles);
    ASSERT_EQ(created.status, 201) << created.text;
    EXPECT_EQ(created.body["replay"], nlohmann::json::array({"--document", "My tiles.svg"}));
    std::set<fs::path> during = uploadFolders();
    EXPECT_EQ(during.size(), before.size() + 1) << "the session keeps the file while it runs";

    std::string session = said(created, "id");
    for (const nlohmann::json& action : {nlohmann::json{{"kind", "press"}, {"item", 81}},
                                         nlohmann::json{{"kind", "drag"}, {"item", 164}, {"h", 600}, {"v", 100}},
                                         nlohmann::json{{"kind", "press"}, {"item", 1}}})
        ASSERT_EQ(act(session, action).status, 200) << action.dump();
    EXPECT_EQ(uploadFolders(), before) << "the file went with the session's end";

    // The command the Actions panel shows, run where the person keeps the file, makes the same design.
    auto folder = fs::temp_directory_path() / ("playground-own-" + session);
    fs::create_directories(folder);
    std::ofstream(folder / "My tiles.svg", std::ios::binary) << tiles;
    {
        std::ofstream script(folder / "session.txt");
        Answer done = get("/api/sessions/" + session);
        for (const auto& line : done.body["actions"])
            script << line.get<std::string>() << "\n";
    }
    auto outcome =
        testing_support::runCommand("cd " + testing_support::shellQuoted(folder) + " && " +
                                    testing_support::shellQuoted(testing_support::tesselwrightProgram()) +
                                    " run --document 'My tiles.svg' --seed 7 --script session.txt --out replay");
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(testing_support::readText(folder / "replay.svg"),
              get("/api/sessions/" + session + "/result.svg").text);
    fs::remove_all(folder);
}

TEST_F(OwnDocumentTest, AFileThatCannotBeUsedIsASentenceNamingItAndNothingIsKept) {
    const std::set<fs::path> before = uploadFolders();
    struct Refused {
        const char* what;
        std::string name;
        std::string body;
        std::string type;
        int status;
        std::string sentencePart;
    };
    const std::vector<Refused> cases{
        {"not XML", "notes.svg", "hello", "image/svg+xml", 422, "notes.svg: "},
        {"no pattern swatches", "plain.svg",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="5" height="5"/></svg>)",
         "image/svg+xml", 422, "no pattern swatches"},
        {"a path in the name", "..%2F..%2Fetc%2Fplain.svg", "<svg/>", "image/svg+xml", 422, "plain.svg"},
        {"not sent as SVG", "tiles.png", "\x89PNG", "image/png", 415, "image/svg+xml"},
    };
    for (const auto& bad : cases) {
        Answer refused = upload(bad.name, bad.body, bad.type);
        EXPECT_EQ(refused.status, bad.status) << bad.what << ": " << refused.text;
        std::string sentence = refused.body.value("error", std::string());
        EXPECT_NE(sentence.find(bad.sentencePart), std::string::npos) << bad.what << ": " << sentence;
        EXPECT_EQ(sentence.find(".."), std::string::npos) << bad.what << ": " << sentence;
        EXPECT_EQ(sentence.find("tesselwright-upload"), std::string::npos) << "no folder of the server's shown";
    }
    // Larger than a document may be: refused from its headers, before any of it is read.
    std::string tooLarge = rawExchange("POST /api/sessions HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                                       "\r\nContent-Type: image/svg+xml\r\nX-File-Name: huge.svg\r\n"
                                       "Content-Length: 60000000\r\n\r\n<svg");
    EXPECT_EQ(tooLarge.rfind("HTTP/1.1 413", 0), 0u) << tooLarge.substr(0, 200);
    EXPECT_NE(tooLarge.find("huge.svg: the file is larger than 50 MiB"), std::string::npos) << tooLarge;

    EXPECT_EQ(uploadFolders(), before);
    EXPECT_EQ(server_->liveSessions(), 0u);
    EXPECT_EQ(post("/api/sessions", "").status, 201) << "the server goes on";

    // A busy playground says so from the headers, before the document is read.
    for (int i = 1; i < 4; ++i)
        newSession();
    std::string busy = rawExchange("POST /api/sessions HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                                   "\r\nContent-Type: image/svg+xml\r\nContent-Length: 40000000\r\n\r\n<svg");
    EXPECT_EQ(busy.rfind("HTTP/1.1 503", 0), 0u) << busy.substr(0, 200);
    EXPECT_NE(busy.find("busy"), std::string::npos) << busy;
}

// The number of a process that has ended.
long endedProcess() {
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A server killed with sessions on documents leaves their folders: the next server to start removes those
// of its own kind whose server has gone, and nothing else.
TEST(UploadsLeftBehind, OnlyOurOwnFoldersOfServersThatAreGoneAreRemoved) {
    using simhost::playground::UploadFolder;
    const fs::path base = fs::temp_directory_path() / ("uploads-left-" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "elsewhere");
    const long gone = endedProcess();
    auto folder = [&](const std::string& name) {
        fs::create_directories(base / name);
        std::ofstream(base / name / "tiles.svg") << "<svg/>";
        return base / name;
    };
    const fs::path orphan = folder(UploadFolder::prefixOf(gone) + "Ab12Cd");
    const std::vector<fs::path> kept{
        folder(UploadFolder::prefixOf(::getpid()) + "Ab12Cd"),  // its server still runs
        folder(UploadFolder::prefixOf(1) + "Ab12Cd"),           // a process that runs, whoever's it is
        folder("tesselwright-upload-Ab12Cd"),                   // no server's number in the name
        folder(UploadFolder::prefixOf(gone) + "Ab12Cd-mine"),   // not a name a server makes
        folder("other-upload-" + std::to_string(gone) + "-Ab12Cd"),
    };
    std::ofstream(base / (UploadFolder::prefixOf(gone) + "File12")) << "a file";
    fs::create_directory_symlink(base / "elsewhere", base / (UploadFolder::prefixOf(gone) + "Link12"));

    EXPECT_EQ(UploadFolder::removeLeftBehind(base), 1u);
    EXPECT_FALSE(fs::exists(orphan));
    for (const fs::path& path : kept)
        EXPECT_TRUE(fs::exists(path / "tiles.svg")) << path;
    EXPECT_TRUE(fs::exists(base / (UploadFolder::prefixOf(gone) + "File12")));
    EXPECT_TRUE(fs::is_symlink(base / (UploadFolder::prefixOf(gone) + "Link12")));
    EXPECT_TRUE(fs::exists(base / "elsewhere"));
    EXPECT_EQ(UploadFolder::removeLeftBehind(base / "missing"), 0u) << "a base that is not there is no error";
    fs::remove_all(base);
}

// The server does it as it starts, in the folder its sessions use.
TEST_F(OwnDocumentTest, AStartingServerRemovesTheFoldersAKilledServerLeft) {
    stop();
    server_.reset();
    const fs::path orphan = simhost::playground::UploadFolder::base() /
                            (simhost::playground::UploadFolder::prefixOf(endedProcess()) + "Zz9Yy8");
    fs::create_directories(orphan);
    std::ofstream(orphan / "tiles.svg") << "<svg/>";
    start(realWorkers());
    EXPECT_FALSE(fs::exists(orphan));
    fs::remove_all(orphan);
}

}  // namespace
}  // namespace playground_tests

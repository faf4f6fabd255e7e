#include "shell/page_files.hpp"
#include "shell/scheme_response.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shell {
namespace {

TEST(PageFiles, RequestPathToResourceName) {
    struct Case {
        const char* path;
        std::optional<std::string> name;
    };
    const Case cases[] = {
        {"", "/index.html"},
        {"/", "/index.html"},
        {"/index.html", "/index.html"},
        {"/index.html?x=1#top", "/index.html"},
        {"/assets/index-Bz5aDQt6.js", "/assets/index-Bz5aDQt6.js"},
        {"/assets/", "/assets"},
        {"/a%20b.png", "/a b.png"},
        {"/%E6%AD%8C.png", "/\xE6\xAD\x8C.png"},
        {"/%zz.png", std::nullopt},
        {"/%4", std::nullopt},
        {"/../etc/passwd", std::nullopt},
        {"/assets/%2e%2e/x", std::nullopt},
        {"/a%00b", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(page_file_name(c.path), c.name) << c.path;
}

// Every file under `path` in the linked resource bundle, recursively.
void embedded_files(const std::string& path, std::vector<std::string>& out) {
    char** children = g_resources_enumerate_children(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (children == nullptr) return;
    for (char** child = children; *child != nullptr; ++child) {
        const std::string name = path + "/" + *child;
        if (name.back() == '/') {
            embedded_files(name.substr(0, name.size() - 1), out);
        } else {
            out.push_back(name);
        }
    }
    g_strfreev(children);
}

// What the page build emits is served with a type of its kind: a file the
// type table does not know goes out as application/octet-stream, which the
// web view refuses for a module script or a style sheet, and a new kind of
// asset would break the page without this.
TEST(PageFiles, EveryEmbeddedFileIsServedWithItsType) {
    const std::string root = "/app/korvel/web";
    std::vector<std::string> files;
    embedded_files(root, files);
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) {
        EXPECT_NE(page_content_type(file.substr(root.size())), "application/octet-stream") << file;
    }
    EXPECT_EQ(page_content_type("/README"), "application/octet-stream");
}

TEST(SchemeRequestPath, TextAfterTheSchemeBecomesThePath) {
    struct Case {
        const char* uri;
        const char* path;
    };
    const Case cases[] = {
        {"korvel-audio:///home/u/a%20b.mp3", "//home/u/a%20b.mp3"},
        {"korvel-audio://music/a.mp3", "/music/a.mp3"},
        {"korvel-audio:///home/u/a.mp3?t=1", "//home/u/a.mp3"},
        {"korvel-audio:///home/u/a.mp3#frag", "//home/u/a.mp3"},
        {"korvel-audio:", "/"},
        {"korvel-audio://", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(scheme_request_path(c.uri, "korvel-audio"), c.path) << c.uri;
}

TEST(SchemeResponder, AnswersExactlyOnceAndNeverLeavesARequestHanging) {
    int calls = 0;
    int last_status = 0;
    {
        SchemeResponder responder([&](SchemeResponse r) { ++calls; last_status = r.status; });
        SchemeResponse ok;
        responder.respond(ok);
        responder.respond(ok);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(last_status, 200);
    { SchemeResponder dropped([&](SchemeResponse r) { ++calls; last_status = r.status; }); }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(last_status, 500);
}

}  // namespace
}  // namespace shell

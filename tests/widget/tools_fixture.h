/*
 * Gives each test its own new folder under the system's temporary directory and resets the shared
 * state before and after, so nothing passes from one test to the next.
 */
#pragma once
// A temporary folder for the tools' tests, with the platform doubles installed and
// file panels that answer from a script.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/fakes/fakes.h"
#include "state/shared_state.h"

namespace kestrel::testing {

class ToolsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        state::resetSharedState();
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrel-tools-XXXXXX").string();
        // `mkdtemp` replaces the six X characters in place, so it needs the string's own buffer,
        // and `pattern` then holds the real path.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        // With an error code the removal does not throw out of the teardown.
        std::filesystem::remove_all(folder, ec);
        state::resetSharedState();
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    // Makes the parent folders as needed and returns the full path, ready to be queued as a
    // panel's answer.
    std::string write(const std::string& name, const std::string& bytes) const {
        const auto file = folder / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

    static std::string contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    platform::fakes::FakeServices fakes;
    std::shared_ptr<platform::fakes::ScriptedFilePanels> panels =
        std::make_shared<platform::fakes::ScriptedFilePanels>();
    std::filesystem::path folder;
};

}  // namespace kestrel::testing

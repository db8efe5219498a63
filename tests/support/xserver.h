// A private X server (Xvfb) for tests of the real window: programs started on it, the tools
// that drive it (xdotool, xprop), and screenshots of its screen.
#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/support.h"

namespace testsupport {

class XServerTest : public ::testing::Test {
  protected:
    // The X server's one screen: width x height x depth.
    virtual std::string screenGeometry() const { return "800x600x24"; }
    // More of the server's options: the extensions it leaves out.
    virtual std::vector<std::string> serverOptions() const { return {}; }

    void SetUp() override;

    // Runs a tool (xdotool, xprop, import) on the server, in the test's directory.
    RunResult tool(const std::string& name, const std::vector<std::string>& args);

    // Starts a built program on the server and waits for its window, whose title is the
    // program's name in capitals; "" when none came.
    std::string startProgram(std::unique_ptr<BackgroundProcess>& program, const std::string& name,
                             const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& moreEnv = {});

    Image screenshot();
    // Takes screenshots until one passes the check (or 10 seconds go by); returns the last.
    Image screenshotWhen(const std::function<bool(const Image&)>& check);

    // The inside of a window as the X server has it, "WIDTHxHEIGHT".
    std::string windowSize(const std::string& window);

    std::string display;
    std::map<std::string, std::string> env;
    std::unique_ptr<BackgroundProcess> server;
    TempDir dir;
};

// The bounding box of the pixels that are not black.
struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};
Box litArea(const Image& image);

} // namespace testsupport

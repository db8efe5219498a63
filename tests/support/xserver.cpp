#include "support/xserver.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace testsupport {

void XServerTest::SetUp() {
    for (const char* tool : {"Xvfb", "xdotool", "xprop", "import"})
        SKIP_OR_FAIL_UNLESS(!findOnPath(tool).empty(), tool << " is not installed");
    // The server picks a display number nobody uses and writes it to its output. It does
    // not reset when its last client leaves: a reset between two programs would refuse the
    // next one's connection.
    std::vector<std::string> arguments{"-displayfd",     "1",         "-screen", "0",
                                       screenGeometry(), "-nolisten", "tcp",     "-noreset"};
    for (const std::string& option : serverOptions()) arguments.push_back(option);
    server = std::make_unique<BackgroundProcess>(findOnPath("Xvfb"), arguments);
    for (int i = 0; i < 400 && server->out().find('\n') == std::string::npos; ++i) {
        if (!server->isRunning()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const std::string number = server->out().substr(0, server->out().find('\n'));
    if (number.empty() || !server->isRunning())
        server.reset();
    else
        display = ":" + number;
    SKIP_OR_FAIL_UNLESS(server, "Xvfb would not start");
    // A sanitized build reports a block the system's message bus library keeps; ours
    // are still looked for.
    dir.write("lsan.supp", "leak:libdbus-1.so\n");
    env = {{"DISPLAY", display}, {"LSAN_OPTIONS", "suppressions=" + dir.file("lsan.supp")}};
}

RunResult XServerTest::tool(const std::string& name, const std::vector<std::string>& args) {
    RunOptions options;
    options.env = env;
    options.unsetEnv = {"WAYLAND_DISPLAY"};
    options.directory = dir.path();
    options.timeoutSeconds = 20;
    return run(findOnPath(name), args, options);
}

std::string XServerTest::startProgram(std::unique_ptr<BackgroundProcess>& program,
                                      const std::string& name,
                                      const std::vector<std::string>& arguments,
                                      const std::map<std::string, std::string>& moreEnv) {
    RunOptions options;
    options.env = env;
    options.env.insert(moreEnv.begin(), moreEnv.end());
    options.unsetEnv = {"WAYLAND_DISPLAY"};
    options.directory = dir.path();
    program = std::make_unique<BackgroundProcess>(builtProgram(name), arguments, options);
    std::string title = name;
    for (char& c : title) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // This program's own mapped window: a window of one that just ended may still be
    // listed, and a loaded machine can take many seconds to open one.
    const std::string pid = std::to_string(program->pid());
    for (int i = 0; i < 300 && program->isRunning(); ++i) {
        const auto found =
            tool("xdotool", {"search", "--all", "--onlyvisible", "--pid", pid, "--name", title});
        if (found.exitCode == 0 && !found.out.empty())
            return found.out.substr(0, found.out.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

Image XServerTest::screenshot() {
    tool("import", {"-window", "root", "screen.png"});
    return readPng(dir.file("screen.png"));
}

Image XServerTest::screenshotWhen(const std::function<bool(const Image&)>& check) {
    Image image;
    for (int attempt = 0; attempt < 50; ++attempt) {
        image = screenshot();
        if (!image.empty() && check(image)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return image;
}

std::string XServerTest::windowSize(const std::string& window) {
    const std::string out = tool("xdotool", {"getwindowgeometry", window}).out;
    const std::size_t at = out.find("Geometry: ");
    return at == std::string::npos ? out : out.substr(at + 10, out.find('\n', at) - at - 10);
}

Box litArea(const Image& image) {
    Box box{image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) != 0) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

} // namespace testsupport

#pragma once

namespace QM::Test {

// While one lives, a picture plugin of the kind a host may have installed beside Qt's claims
// every picture it is asked about, whatever its format, and counts the asks. The test program
// holds the plugin as a static one, so Qt's picture reader finds it as it finds the host's.
class GreedyPicturePlugin {
public:
    GreedyPicturePlugin();
    ~GreedyPicturePlugin();
    GreedyPicturePlugin(const GreedyPicturePlugin&) = delete;
    GreedyPicturePlugin& operator=(const GreedyPicturePlugin&) = delete;

    // How many times Qt asked the plugin about a picture since this one began.
    int asked() const;
};

} // namespace QM::Test

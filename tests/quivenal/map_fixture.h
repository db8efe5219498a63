// Helpers for tests that read and write map files: a scratch directory to work in, and the
// blocks and files of the map format built byte by byte.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "common/mapfile.h"
#include "pc/files.h"
#include "support/support.h"

namespace mapfixture {

using Bytes = std::vector<uint8_t>;

// A fresh directory made current for the test's life, with the data path turned off so that
// only the files the test writes are found.
struct ScratchDir {
    std::vector<std::string> previousDataPath = dos::dataPath();
    testsupport::TempDir dir{true};

    ScratchDir() { dos::setDataPath({}); }
    ~ScratchDir() {
        dos::closeAllFiles();
        dos::setDataPath(previousDataPath);
    }
};

// The run-length code of a plane.
inline Bytes codedPlane(const Bytes& plane) {
    Bytes coded(2 * plane.size());
    coded.resize(mapfile::encodeRuns(plane.data(), static_cast<int>(plane.size()), coded.data()));
    return coded;
}

// One block as it lies in a file: head, coded data, zero filler to whole records. A
// blockLength other than -1 is written in place of the true one.
inline Bytes blockOf(uint16_t decodedLength, const Bytes& coded, int blockLength = -1) {
    Bytes block(4 + coded.size());
    const auto length = static_cast<uint16_t>(blockLength < 0 ? block.size() : blockLength);
    block[0] = decodedLength & 0xFF;
    block[1] = decodedLength >> 8;
    block[2] = length & 0xFF;
    block[3] = length >> 8;
    std::copy(coded.begin(), coded.end(), block.begin() + 4);
    block.resize((block.size() + 127) / 128 * 128, 0);
    return block;
}

inline Bytes mapFileOf(const std::vector<Bytes>& blocks, const mapfile::MapHeader& header) {
    Bytes file;
    for (const Bytes& block : blocks) file.insert(file.end(), block.begin(), block.end());
    file.insert(file.end(), header.bytes.begin(), header.bytes.end());
    return file;
}

inline void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A map file of four planes (each 28,000 bytes) and a header.
inline void writeMapFile(const std::string& name, const std::vector<Bytes>& planes,
                         const mapfile::MapHeader& header) {
    std::vector<Bytes> blocks;
    for (const Bytes& plane : planes)
        blocks.push_back(blockOf(mapfile::DecodedPlaneBytes, codedPlane(plane)));
    writeFile(name, mapFileOf(blocks, header));
}

} // namespace mapfixture

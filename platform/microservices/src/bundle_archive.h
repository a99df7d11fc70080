#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cppmicroservices {

/// The zip archive appended to the end of a bundle's library file. Offsets in
/// the archive count from its own first byte, which lies after the library's
/// bytes; a reader that takes them as file offsets reads the library instead.
/// Every read is bounds-checked: a damaged file gives a BundleError.
class BundleArchive
{
public:
    /// Throws BundleError when the file cannot be read or ends in no archive.
    explicit BundleArchive(const std::string& path);

    const std::vector<std::string>& entryNames() const { return names_; }
    bool contains(const std::string& name) const;
    /// The entry's content, inflated and checked against its CRC. Entries over
    /// maxSize bytes are refused, so a forged size cannot exhaust memory.
    std::string read(const std::string& name, std::uint32_t maxSize = 1u << 20) const;

private:
    struct Entry
    {
        std::string name;
        std::uint16_t flags = 0;
        std::uint16_t method = 0;
        std::uint32_t crc = 0;
        std::uint32_t compressedSize = 0;
        std::uint32_t size = 0;
        std::uint64_t localHeaderOffset = 0; // from the start of the file
    };

    std::string readAt(std::uint64_t offset, std::uint64_t length) const;

    std::string path_;
    std::uint64_t fileSize_ = 0;
    std::vector<Entry> entries_;
    std::vector<std::string> names_;
};

} // namespace cppmicroservices

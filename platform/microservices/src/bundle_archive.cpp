/*
 * Reads files from a zip archive that may be appended to a bundle's library file. The constructor
 * finds the end record in the file's tail, uses it to locate the central directory, and turns that
 * into entries. read() looks an entry up by name, follows its offset to the local header, then
 * unpacks the data and verifies its checksum. Archive bytes are fetched through readAt, which
 * refuses ranges beyond the size measured at construction, and problems are reported as
 * BundleError.
 */
#include "bundle_archive.h"

#include <algorithm>
#include <fstream>

#include <zlib.h>

#include "cppmicroservices/bundle_error.h"

namespace cppmicroservices {

namespace {

constexpr std::uint32_t kEndOfCentralDirectory = 0x06054b50;
constexpr std::uint32_t kCentralDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kCentralEntrySize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kMaxCommentSize = 0xffff;

// Zip numbers are little-endian: bytes 0x50 0x4b give 0x4b50. The unsigned casts stop bytes from
// 0x80 up from being sign-extended. The caller must make sure that at + 1 lies within the string.
std::uint16_t u16(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(
        static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t u32(const std::string& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(u16(bytes, at)) | static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16;
}

std::string inflateRaw(const std::string& compressed, std::uint32_t size)
{
    std::string out(size, '\0');
    z_stream stream{};
    // Negative window bits select raw deflate, since zip entries carry no zlib header or trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw BundleError("cannot initialise zlib");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Input and output are both complete buffers, so one call must finish the stream. Data that
    // unpacks to more than size bytes runs out of room, never reaches Z_STREAM_END and is refused.
    const int result = inflate(&stream, Z_FINISH);
    const auto produced = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced != size)
        throw BundleError("damaged compressed data");
    return out;
}

} // namespace

BundleArchive::BundleArchive(const std::string& path)
    : path_(path)
{
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        throw BundleError("cannot open the file");
    fileSize_ = static_cast<std::uint64_t>(file.tellg());
    if (fileSize_ < kEndRecordSize)
        throw BundleError("no bundle archive at the end of the file");

    // The record can start at most 22 + 65535 = 65557 bytes before the end, so no more is read.
    const std::uint64_t tailSize = std::min<std::uint64_t>(fileSize_, kEndRecordSize + kMaxCommentSize);
    const std::string tail = readAt(fileSize_ - tailSize, tailSize);

    // The end record is the last thing in the file, followed only by its comment.
    std::size_t end = std::string::npos;
    // Searches backwards from the last place a record fits. For a tail of exactly 22 bytes, at
    // starts at 1 and the body runs once, with 0.
    for (std::size_t at = tail.size() - kEndRecordSize + 1; at-- > 0;) {
        // The signature may also occur by chance inside other data, so the comment length must
        // also lead exactly to the end of the file.
        if (u32(tail, at) == kEndOfCentralDirectory && at + kEndRecordSize + u16(tail, at + 20) == tail.size()) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos)
        throw BundleError("no bundle archive at the end of the file");

    const std::uint16_t entryCount = u16(tail, end + 10);
    const std::uint32_t directorySize = u32(tail, end + 12);
    const std::uint32_t directoryOffset = u32(tail, end + 16);
    if (u16(tail, end + 4) != 0 || u16(tail, end + 6) != 0 || u16(tail, end + 8) != entryCount)
        throw BundleError("the bundle archive spans several disks");
    // All-ones fields mean that the real values are in zip64 records.
    if (entryCount == 0xffff || directorySize == 0xffffffff || directoryOffset == 0xffffffff)
        throw BundleError("the bundle archive is a zip64 archive, which is not supported");

    // Offsets in the archive count from its own first byte. With a 5000-byte library, a directory
    // at offset 300 and 100 bytes long, the end record lies at 5400 and the archive starts at 5400
    // - 100 - 300 = 5000.
    const std::uint64_t endInFile = fileSize_ - tailSize + end;
    // Added in 64 bits, so two large 32-bit values cannot wrap past the check; it also keeps the
    // subtraction below from going negative.
    if (std::uint64_t(directorySize) + directoryOffset > endInFile)
        throw BundleError("damaged bundle archive: its directory lies outside the file");
    // The directory ends where the end record begins; whatever lies before the
    // archive's first byte is the library.
    const std::uint64_t archiveStart = endInFile - directorySize - directoryOffset;
    const std::string directory = readAt(archiveStart + directoryOffset, directorySize);

    std::size_t at = 0;
    for (std::uint16_t i = 0; i < entryCount; ++i) {
        // The fixed 46 bytes must be present before any field is read, because u16 and u32 do not
        // check bounds.
        if (at + kCentralEntrySize > directory.size() || u32(directory, at) != kCentralDirectoryEntry)
            throw BundleError("damaged bundle archive: bad directory entry");
        Entry entry;
        entry.flags = u16(directory, at + 8);
        entry.method = u16(directory, at + 10);
        entry.crc = u32(directory, at + 16);
        entry.compressedSize = u32(directory, at + 20);
        entry.size = u32(directory, at + 24);
        const std::size_t nameLength = u16(directory, at + 28);
        const std::size_t extraLength = u16(directory, at + 30);
        const std::size_t commentLength = u16(directory, at + 32);
        // Rebased to a position in the whole file, which is what readAt expects.
        entry.localHeaderOffset = archiveStart + u32(directory, at + 42);
        const std::size_t next = at + kCentralEntrySize + nameLength + extraLength + commentLength;
        if (next > directory.size())
            throw BundleError("damaged bundle archive: bad directory entry");
        entry.name = directory.substr(at + kCentralEntrySize, nameLength);
        names_.push_back(entry.name);
        entries_.push_back(std::move(entry));
        at = next;
    }
}

bool BundleArchive::contains(const std::string& name) const
{
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

std::string BundleArchive::read(const std::string& name, std::uint32_t maxSize) const
{
    // With duplicate names the first entry in the directory wins.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
    if (it == entries_.end())
        throw BundleError("the bundle archive holds no " + name);
    const Entry& entry = *it;
    if (entry.flags & 0x1)
        throw BundleError(name + " is encrypted");
    // Both sizes come from the archive, so they are limited before any buffer is allocated from
    // them.
    if (entry.size > maxSize || entry.compressedSize > maxSize)
        throw BundleError(name + " is too large");

    const std::string header = readAt(entry.localHeaderOffset, kLocalHeaderSize);
    if (u32(header, 0) != kLocalHeader)
        throw BundleError("damaged bundle archive: no local header for " + name);
    // The name and extra lengths are taken from the local header, as its extra field may differ in
    // length from the directory's copy.
    const std::uint64_t dataOffset = entry.localHeaderOffset + kLocalHeaderSize + u16(header, 26) + u16(header, 28);
    const std::string stored = readAt(dataOffset, entry.compressedSize);

    std::string content;
    if (entry.method == 0) {
        if (entry.size != entry.compressedSize)
            throw BundleError("damaged bundle archive: sizes of " + name + " disagree");
        content = stored;
    } else if (entry.method == Z_DEFLATED) {
        try {
            content = inflateRaw(stored, entry.size);
        } catch (const BundleError& e) {
            // inflateRaw does not know which entry it unpacks, so the name is added here.
            throw BundleError("damaged bundle archive: " + std::string(e.what()) + " in " + name);
        }
    } else {
        throw BundleError(name + " uses an unsupported compression method");
    }
    // The checksum covers the unpacked content, so it is compared after inflating.
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size()));
    if (crc != entry.crc)
        throw BundleError("damaged bundle archive: checksum of " + name + " does not match");
    return content;
}

std::string BundleArchive::readAt(std::uint64_t offset, std::uint64_t length) const
{
    // Compared by subtraction because offset + length could wrap around.
    if (offset > fileSize_ || length > fileSize_ - offset)
        throw BundleError("damaged bundle archive: reads beyond the end of the file");
    // Each call opens its own stream, so reads share no file position.
    std::ifstream file(path_, std::ios::binary);
    std::string bytes(length, '\0');
    if (!file.seekg(static_cast<std::streamoff>(offset))
        || !file.read(bytes.data(), static_cast<std::streamsize>(length)))
        throw BundleError("cannot read the file");
    return bytes;
}

} // namespace cppmicroservices

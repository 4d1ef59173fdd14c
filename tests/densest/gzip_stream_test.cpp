// The streamed gzip reader with every inflater built in (ISA-L and zlib):
// members in turn, optional header fields, padding, truncation at every
// byte, trailing and corrupt bytes, whatever the sizes of the compressed
// pieces it is given and of the reads it serves; every byte before a
// fault delivered first. Then the inflating thread (inflate_ahead): the
// same text and the same faults in the same places for reads across its
// chunks, no thread left behind when the reader stops early (even on a
// pipe that never ends), and which error wins when the text has one before
// a truncation. Last, members that state their sizes (as bgzip writes
// them), inflated on threads: the text and the faults of the stream.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gzip_bytes.h"
#include "gzip_stream.h"
#include "inflate_ahead.h"
#include "input_bytes.h"
#include "input_formats.h"
#include "serial_reader.h"

namespace {

using test_support::gzip_bytes;
using test_support::sized_gzip_member;
using test_support::sized_gzip_members;

// What reading gave: the text delivered, and the message of the fault that
// stopped it (empty when the data was taken whole).
struct outcome {
    std::string text;
    std::string error;
};

// A pull function serving `packed` in pieces of `piece` bytes.
gzip_stream::pull_function pieces_of(const std::string& packed, size_t piece) {
    auto used = std::make_shared<size_t>(0);
    return [&packed, piece, used](char* out, size_t capacity) {
        const size_t n = std::min({capacity, piece, packed.size() - *used});
        std::copy(packed.data() + *used, packed.data() + *used + n, out);
        *used += n;
        return n;
    };
}

outcome inflate_with(inflater_kind kind, const std::string& packed, size_t piece, size_t read_size) {
    outcome got;
    gzip_stream stream(pieces_of(packed, piece), kind);
    std::vector<char> block(read_size);
    try {
        while (const size_t n = stream.read(block.data(), read_size)) got.text.append(block.data(), n);
    } catch (const std::exception& error) {
        got.error = error.what();
    }
    return got;
}

// Lines of numbers, `lines` of them, easy to check by eye in a failure.
std::string numbers(int64_t lines, int64_t seed = 1) {
    std::string text;
    for (int64_t k = 0; k < lines; ++k)
        text += std::to_string((k * 7919 + seed) % 100003) + " " + std::to_string((k + seed) % 5003) + "\n";
    return text;
}

// One member whose header holds every optional field: extra bytes, a file
// name, a comment and the header's own CRC (flags FEXTRA, FNAME, FCOMMENT,
// FHCRC), around the deflate data and trailer of gzip_bytes(text).
std::string member_with_header_fields(const std::string& text) {
    const std::string plain = gzip_bytes(text);
    std::string header = plain.substr(0, 10);
    header[3] = static_cast<char>(0x04 | 0x08 | 0x10 | 0x02);
    header += std::string("\x05\x00", 2) + "extra";
    header += std::string("graph.txt") + '\0';
    header += std::string("a comment") + '\0';
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size()));
    header += static_cast<char>(crc & 0xff);
    header += static_cast<char>((crc >> 8) & 0xff);
    return header + plain.substr(10);
}

const std::string corrupt_prefix = "the gzip data is corrupt (";
const std::string truncated = "the gzip data ends early (truncated file?)";
const std::string trailing = "unexpected bytes after the end of the gzip data";

struct stream_case {
    const char* name;
    std::string packed;
    std::string text;   // the text expected, or the part of it always delivered before the fault
    std::string error;  // exact, or a prefix when it ends in '('
};

std::vector<stream_case> stream_cases() {
    const std::string a = numbers(3000, 1);
    const std::string b = numbers(2000, 2);
    const std::string one = gzip_bytes(a);
    std::string bad_crc = one;
    bad_crc[bad_crc.size() - 8] = static_cast<char>(bad_crc[bad_crc.size() - 8] ^ 0x40);
    std::string bad_deflate = one;
    bad_deflate[10] = static_cast<char>(0x07);  // BFINAL and the reserved block type 3
    return {
        {"OneMember", one, a, ""},
        {"ThreeMembersOneEmpty", gzip_bytes(a) + gzip_bytes("") + gzip_bytes(b), a + b, ""},
        {"HeaderFields", member_with_header_fields(a) + gzip_bytes(b), a + b, ""},
        {"EmptyText", gzip_bytes(""), "", ""},
        {"ZeroPadding", one + std::string(70000, '\0'), a, ""},
        {"TrailingBytes", one + "x", a, trailing},
        {"PaddingThenByte", one + std::string(9, '\0') + "x", a, trailing},
        {"MagicAlone", one + "\x1f", a, trailing},
        {"SecondMemberCutInItsHeader", one + gzip_bytes(b).substr(0, 6), a, truncated},
        {"CutInTheTrailer", one.substr(0, one.size() - 3), "", truncated},
        {"UnknownMethod", std::string("\x1f\x8b\x07\x00\x00\x00\x00\x00\x00\x03rest", 14), "",
         corrupt_prefix + "unknown compression method)"},
        {"UnknownMethodInAShortHeader", std::string("\x1f\x8b\x22\x03", 4), "",
         corrupt_prefix + "unknown compression method)"},
        {"ReservedFlag", std::string("\x1f\x8b\x08\x20", 4) + one.substr(4), "",
         corrupt_prefix + "unknown header flags set)"},
        {"WrongCrc", bad_crc, a, corrupt_prefix + "incorrect data check)"},
        {"ReservedBlockType", bad_deflate, "", corrupt_prefix},
        {"SecondMemberCorrupt", one + bad_deflate, a, corrupt_prefix},
    };
}

void expect_outcome(const stream_case& c, const outcome& got) {
    if (c.error.empty()) {
        EXPECT_EQ(got.error, "");
        EXPECT_TRUE(got.text == c.text) << got.text.size() << " bytes instead of " << c.text.size();
        return;
    }
    if (c.error.back() == '(') {
        EXPECT_EQ(got.error.substr(0, c.error.size()), c.error) << got.error;
    } else {
        EXPECT_EQ(got.error, c.error);
    }
    // Every byte before the fault: at least the whole members before it,
    // and nothing that is not the text.
    EXPECT_GE(got.text.size(), c.text.size());
    EXPECT_TRUE(got.text.compare(0, c.text.size(), c.text) == 0);
}

TEST(GzipStreamTest, EveryInflaterOnMembersPaddingAndFaults) {
    ASSERT_FALSE(built_inflaters().empty());
    for (const inflater_kind kind : built_inflaters()) {
        SCOPED_TRACE(inflater_name(kind));
        for (const stream_case& c : stream_cases()) {
            SCOPED_TRACE(c.name);
            // Compressed pieces of one byte, of a few (cutting the 8-byte
            // trailer and the next header), and whole; reads of one byte to
            // more than the text.
            for (const size_t piece : {size_t{1}, size_t{5}, size_t{1} << 20})
                for (const size_t read_size : {size_t{1}, size_t{4093}, size_t{1} << 20}) {
                    if (piece == 1 && read_size == 1 && c.packed.size() > 20000) continue;  // slow, adds nothing
                    expect_outcome(c, inflate_with(kind, c.packed, piece, read_size));
                }
        }
    }
}

// Cut after every byte of two members: only the cut between them is whole
// data; one byte further is a lone byte after it; anywhere else the data
// ends inside a member, and what is delivered is a prefix of the text.
TEST(GzipStreamTest, EveryInflaterOnEveryCut) {
    const std::string a = numbers(40, 3);
    const std::string b = numbers(30, 4);
    const std::string first = gzip_bytes(a);
    const std::string both = first + gzip_bytes(b);
    for (const inflater_kind kind : built_inflaters()) {
        SCOPED_TRACE(inflater_name(kind));
        for (size_t cut = 1; cut < both.size(); ++cut) {
            SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
            const outcome got = inflate_with(kind, both.substr(0, cut), 3, 64);
            if (cut == first.size()) {
                EXPECT_EQ(got.error, "");
                EXPECT_EQ(got.text, a);
                continue;
            }
            EXPECT_EQ(got.error, cut == first.size() + 1 ? trailing : truncated);
            EXPECT_EQ(got.text, (a + b).substr(0, got.text.size()));
            if (cut > first.size()) {
                EXPECT_GE(got.text.size(), a.size());
            }
        }
    }
}

// The inflaters agree with each other on every case, message for message
// (when both are built).
TEST(GzipStreamTest, InflatersAgree) {
    if (built_inflaters().size() < 2) GTEST_SKIP() << "one inflater built in";
    for (const stream_case& c : stream_cases()) {
        SCOPED_TRACE(c.name);
        const outcome first = inflate_with(built_inflaters()[0], c.packed, 4096, 4096);
        const outcome second = inflate_with(built_inflaters()[1], c.packed, 4096, 4096);
        EXPECT_EQ(first.error, second.error);
        if (c.error.empty()) {
            EXPECT_TRUE(first.text == second.text);
        }
    }
}

// ---- the inflating thread ------------------------------------------------

outcome read_ahead(const std::string& packed, size_t read_size, inflater_kind kind) {
    outcome got;
    inflate_ahead ahead(std::unique_ptr<gzip_stream>(new gzip_stream(pieces_of(packed, 65536), kind)));
    std::vector<char> block(read_size);
    try {
        while (const size_t n = ahead.read(block.data(), read_size)) got.text.append(block.data(), n);
    } catch (const std::exception& error) {
        got.error = error.what();
        // Raised again by every read after.
        EXPECT_THROW(ahead.read(block.data(), read_size), std::runtime_error);
    }
    return got;
}

// Text over several of its 1 MiB chunks, read in pieces that cross them.
// A read either gets all it asks for, or is the last: short at the end,
// raising the fault when one comes first. So the text delivered before a
// fault is what the stream gave before it, cut down to whole reads.
TEST(InflateAheadTest, SameTextAndFaultsAcrossChunks) {
    const std::string text = numbers(400000, 5);  // about 4.4 MB
    const std::string packed = gzip_bytes(text.substr(0, 1500000)) + gzip_bytes(text.substr(1500000));
    const std::vector<std::pair<const char*, std::string>> inputs = {
        {"Whole", packed},
        {"Truncated", packed.substr(0, packed.size() * 3 / 4)},
        {"TrailingBytes", packed + "garbage"},
    };
    for (const inflater_kind kind : built_inflaters()) {
        SCOPED_TRACE(inflater_name(kind));
        for (const auto& input : inputs) {
            SCOPED_TRACE(input.first);
            const outcome direct = inflate_with(kind, input.second, 65536, 65536);
            for (const size_t read_size : {size_t{1000003}, size_t{1} << 20, size_t{3} << 20, size_t{16} << 20}) {
                SCOPED_TRACE(read_size);
                const outcome got = read_ahead(input.second, read_size, kind);
                EXPECT_EQ(got.error, direct.error);
                const size_t whole_reads = direct.error.empty() ? direct.text.size()
                                                                : direct.text.size() / read_size * read_size;
                EXPECT_EQ(got.text.size(), whole_reads);
                EXPECT_TRUE(got.text == direct.text.substr(0, whole_reads));
            }
        }
    }
}

// A reader that stops after its first read (a parse error, say) leaves no
// thread behind: the destructor joins it, from a file and from a pipe whose
// writer neither writes more nor closes it, with the inflating thread
// blocked on that pipe. A join that waited for the pipe would hang here
// until CTest's timeout.
TEST(InflateAheadTest, StopsEarlyEvenOnAPipeThatNeverEnds) {
    const std::string text = numbers(150000, 6);  // more than one chunk
    const std::string packed = gzip_bytes(text);
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "pipe" : "file");
        int fd = -1;
        int ends[2] = {-1, -1};
        if (pipe) {
            ASSERT_EQ(::pipe(ends), 0);
            // All but the end of the member, held by the pipe at once.
            const size_t part = packed.size() - 100;
            ASSERT_GE(::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(part)), static_cast<int>(part));
            ASSERT_EQ(::write(ends[1], packed.data(), part), static_cast<ssize_t>(part));
            fd = ends[0];
        } else {
            fd = ::memfd_create("inflate-ahead", MFD_CLOEXEC);
            ASSERT_EQ(::write(fd, packed.data(), packed.size()), static_cast<ssize_t>(packed.size()));
            ::lseek(fd, 0, SEEK_SET);
        }
        {
            input_source source(fd, true);
            ASSERT_TRUE(source.gzip());
            std::vector<char> block(4096);
            ASSERT_EQ(source.read(block.data(), block.size(), 4), block.size());
            EXPECT_EQ(std::string(block.data(), block.size()), text.substr(0, block.size()));
        }
        ::close(fd);
        if (pipe) ::close(ends[1]);
    }
}

// Which error wins when the text has a bad line and the data is truncated
// after it: lines are parsed a batch at a time while the next batch is
// inflated, and a fault of the inflation is raised by the read of the batch
// it falls in. So a bad line in an earlier batch is reported with its line
// number; one in the batch the data is truncated in is not reached, and the
// truncation is reported.
//
//   line 1: "1 2"   line 2: "3"   lines 3...: numbers      ... cut
TEST(InflateAheadTest, ABadLineInAnEarlierBatchWinsOverATruncation) {
    const std::string text = "1 2\n3\n" + numbers(200000, 7);  // about 2.2 MB
    const std::string packed = gzip_bytes(text);
    const std::string cut = packed.substr(0, packed.size() * 9 / 10);
    struct order_case {
        const char* name;
        size_t batch_bytes;
        std::string error;
    };
    const std::vector<order_case> cases = {
        {"BadLineInAnEarlierBatch", size_t{64} << 10, "line 2: expected two vertex ids, found one field"},
        {"BadLineInTheTruncatedBatch", size_t{64} << 20, truncated},
    };
    // The reader stops early; the pipe's writer then gets EPIPE, not the signal.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.name);
        read_options options;
        options.threads = 4;
        options.batch_bytes = c.batch_bytes;
        options.block_bytes = 4096;
        for (const bool pipe : {false, true}) {
            const serial_reference::reading got = serial_reference::load(cut, options, pipe);
            EXPECT_EQ(got.error, c.error) << (pipe ? "through a pipe" : "from a file");
        }
    }
    std::signal(SIGPIPE, previous);
}

// ---- members that state their sizes, inflated on threads ---------------

// A file of `packed`, read through input_source with reads of `read_size`
// on `threads` threads; whether its members were inflated in parallel.
outcome read_file_source(const std::string& packed, size_t read_size, int threads, bool& in_parallel) {
    outcome got;
    const int fd = ::memfd_create("sized-members", MFD_CLOEXEC);
    EXPECT_EQ(::write(fd, packed.data(), packed.size()), static_cast<ssize_t>(packed.size()));
    {
        input_source source(fd, true);
        in_parallel = source.members_in_parallel();
        std::vector<char> block(read_size);
        try {
            for (;;) {
                const size_t n = source.read(block.data(), read_size, threads);
                got.text.append(block.data(), n);
                if (n < read_size) break;
            }
        } catch (const std::exception& error) {
            got.error = error.what();
            EXPECT_THROW(source.read(block.data(), read_size, threads), std::runtime_error);
        }
    }
    ::close(fd);
    return got;
}

// In member k of sized members (each of `piece` bytes of text), the byte
// `from_end` bytes before its end flipped by `mask`, or its stated size
// moved by `size_change`; with `trailer_twice`, its trailer follows it
// again, inside its stated size (a member with stray bytes after it that
// still ends in its own length).
std::string altered_member(const std::string& text, size_t piece, size_t k, size_t from_end, int mask,
                           int size_change = 0, bool trailer_twice = false) {
    std::string packed;
    for (size_t at = 0, index = 0; at < text.size(); at += piece, ++index) {
        std::string member = sized_gzip_member(text.substr(at, piece));
        if (index == k) {
            if (mask != 0) member[member.size() - from_end] = static_cast<char>(member[member.size() - from_end] ^ mask);
            if (trailer_twice) {
                member += member.substr(member.size() - 8);
                size_change += 8;
            }
            const int size = (static_cast<unsigned char>(member[16]) | static_cast<unsigned char>(member[17]) << 8) + size_change;
            member[16] = static_cast<char>(size & 0xff);
            member[17] = static_cast<char>((size >> 8) & 0xff);
        }
        packed += member;
    }
    return packed + sized_gzip_member("");
}

// Whatever the threads and the reads (crossing members or not), the text
// and the fault are those of the stream over the same bytes: sized members
// alone or followed by what states no size, padding or stray bytes; a
// member whose CRC, length, deflate data or stated size is wrong; the data
// cut inside a member or inside the header after one.
TEST(SizedMembersTest, SameTextAndFaultsAsTheStream) {
    const std::string text = numbers(200000, 8);  // about 2.2 MB
    const size_t piece = 20000;
    const std::string members = sized_gzip_members(text, piece);
    const std::string no_end = members.substr(0, members.size() - sized_gzip_member("").size());
    struct sized_case {
        const char* name;
        std::string packed;
        bool in_parallel;  // the first member states its size
    };
    const std::vector<sized_case> cases = {
        {"Members", members, true},
        {"OneMember", sized_gzip_member(text.substr(0, 30000)), true},
        {"WithoutTheEmptyLastMember", no_end, true},
        {"ThenAMemberWithoutSize", no_end + gzip_bytes(text.substr(0, 100000)), true},
        {"AMemberWithoutSizeFirst", gzip_bytes("1 2\n") + members, false},
        {"ThenPadding", members + std::string(100000, '\0'), true},
        {"ThenAStrayByte", members + "x", true},
        {"WrongCrcInTheMiddle", altered_member(text, piece, 50, 8, 0x40), true},
        {"WrongLengthInTheMiddle", altered_member(text, piece, 50, 2, 0x01), true},
        {"CorruptDeflateInTheMiddle", altered_member(text, piece, 70, 300, 0x5a), true},
        {"WrongCrcInTheFirst", altered_member(text, piece, 0, 8, 0x40), true},
        {"StatedSizeTooLarge", altered_member(text, piece, 30, 0, 0, 7), true},
        {"StatedSizeTooSmall", altered_member(text, piece, 30, 0, 0, -7), true},
        {"StrayBytesInsideTheStatedSize", altered_member(text, piece, 30, 0, 0, 0, true), true},
        {"CutInsideAMember", members.substr(0, members.size() * 2 / 3), true},
        {"CutInTheHeaderAfterAMember", no_end + sized_gzip_member("5 6\n").substr(0, 14), true},
    };
    for (const inflater_kind kind : built_inflaters()) {
        if (kind != built_inflaters().front()) continue;  // input_source takes the default one
        for (const sized_case& c : cases) {
            SCOPED_TRACE(c.name);
            const outcome direct = inflate_with(kind, c.packed, 65536, 65536);
            for (const size_t read_size : {size_t{65536}, size_t{1000003}, size_t{16} << 20})
                for (const int threads : {1, 2, 4, 16}) {
                    SCOPED_TRACE(std::to_string(read_size) + "-byte reads, " + std::to_string(threads) + " threads");
                    bool in_parallel = false;
                    const outcome got = read_file_source(c.packed, read_size, threads, in_parallel);
                    EXPECT_EQ(in_parallel, c.in_parallel);
                    EXPECT_EQ(got.error, direct.error);
                    const size_t whole_reads =
                        direct.error.empty() ? direct.text.size() : direct.text.size() / read_size * read_size;
                    EXPECT_EQ(got.text.size(), whole_reads);
                    EXPECT_TRUE(got.text == direct.text.substr(0, whole_reads));
                }
        }
    }
}

// Through the whole reader, sized members give the graph and the counts of
// the plain text, at every thread count and block size.
TEST(SizedMembersTest, TheGraphOfThePlainText) {
    const std::string text = numbers(120000, 9);
    const std::string packed = sized_gzip_members(text, 7000);
    for (const int threads : {1, 3, 8, 16})
        for (const size_t block : {size_t{4096}, size_t{1} << 16}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, blocks of " + std::to_string(block));
            read_options options;
            options.threads = threads;
            options.block_bytes = block;
            options.batch_bytes = 3 * block + 5;
            serial_reference::reading plain = serial_reference::load(text, options, false);
            serial_reference::reading got = serial_reference::load(packed, options, false);
            ASSERT_EQ(got.error, "");
            EXPECT_TRUE(got.gzip);
            got.gzip = false;
            EXPECT_TRUE(got == plain);
        }
}

}  // namespace

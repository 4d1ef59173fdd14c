// The reader of densest driven directly: a regular file that changes
// between the first look at it and the end of the read is refused, whatever
// changed in it; what leaves its bytes alone is accepted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "densest_support.h"
#include "input_formats.h"

namespace {

using densest_test::scratch_folder;
using densest_test::write_file;

// The triangle 1 - 2 - 3, and a 3-edge path of the same byte count.
const std::string triangle = "1 2\n2 3\n3 1\n";
const std::string same_size = "1 2\n2 3\n3 4\n";

struct change_case {
    const char* name;
    std::function<void(const std::string& path)> change;
    bool refused;
};

std::ostream& operator<<(std::ostream& out, const change_case& c) { return out << c.name; }

void set_modification_time(const std::string& path, time_t seconds) {
    const timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::vector<change_case> change_cases() {
    return {
        {"Appended", [](const std::string& path) { write_file(path, triangle + "3 4\n"); }, true},
        {"Truncated", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 6), 0); }, true},
        // Same size, other bytes: only the modification time tells. It is
        // set explicitly, as two writes within one clock tick of the file
        // system get the same time.
        {"RewrittenToTheSameSize",
         [](const std::string& path) {
             write_file(path, same_size);
             set_modification_time(path, 1000000000);
         },
         true},
        {"Untouched", [](const std::string&) {}, false},
        // The status change time moves, the bytes do not.
        {"PermissionsChanged", [](const std::string& path) { ASSERT_EQ(::chmod(path.c_str(), 0400), 0); }, false},
        {"ReadByAnotherReader", [](const std::string& path) { densest_test::read_file(path); }, false},
    };
}

class ChangedWhileReadTest : public testing::TestWithParam<change_case> {};

TEST_P(ChangedWhileReadTest, RefusedWhenTheFileChanged) {
    const change_case& c = GetParam();
    scratch_folder folder;
    const std::string path = folder.path("graph.txt");
    write_file(path, triangle);
    set_modification_time(path, 1500000000);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string error;
    loaded_graph input;
    try {
        read_options options;
        options.after_read = [&] { c.change(path); };
        input = load_graph(fd, options);
    } catch (const std::runtime_error& failure) {
        error = failure.what();
    }
    ::close(fd);
    if (c.refused) {
        EXPECT_EQ(error, "the file changed while it was read");
    } else {
        EXPECT_EQ(error, "");
        EXPECT_EQ(input.n, 3);
        EXPECT_EQ(input.m, 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Reader, ChangedWhileReadTest, testing::ValuesIn(change_cases()),
                         [](const testing::TestParamInfo<change_case>& param_info) { return param_info.param.name; });

// A pipe has no size to compare: it is read as it comes.
TEST(PipeInputTest, ReadAsItComes) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_EQ(::write(fds[1], triangle.data(), triangle.size()), static_cast<ssize_t>(triangle.size()));
    ::close(fds[1]);
    const loaded_graph input = load_graph(fds[0], read_options{});
    ::close(fds[0]);
    EXPECT_EQ(input.m, 3);
}

}  // namespace

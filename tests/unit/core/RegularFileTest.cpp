// Reading a whole regular file within a size limit: the bytes exactly as stored up to the
// limit, nothing beyond it, and a file whose size the system does not report in advance (as
// the files of /proc) read on until its end or the limit.
#include <gtest/gtest.h>

#include "platform/RegularFile.h"

namespace
{
class RegularFileTest : public testing::Test
{
protected:
    juce::TemporaryFile temporary;
    const juce::File file = temporary.getFile();

    juce::MemoryBlock bytes (size_t size) const
    {
        juce::MemoryBlock block (size);

        for (size_t i = 0; i < size; ++i)
            block[i] = (char) (i * 7 + 3);

        return block;
    }
};
}

TEST_F (RegularFileTest, ReadsUpToTheLimitAndRefusesMore)
{
    constexpr juce::int64 limit = 100;

    for (const size_t size : { 0, 1, 99, 100, 101, 5000 })
    {
        SCOPED_TRACE (size);
        const auto stored = bytes (size);
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk());
        ASSERT_TRUE (out.write (stored.getData(), stored.getSize()));
        out.flush();

        juce::MemoryBlock data ("left over", 9);
        const bool read = platform::readRegularFile (file, limit, data);

        EXPECT_EQ (read, (juce::int64) size <= limit);
        EXPECT_EQ (data, read ? stored : juce::MemoryBlock());
    }
}

#if JUCE_LINUX
TEST_F (RegularFileTest, AFileOfUnreportedSizeIsReadToItsEndOrRefusedAtTheLimit)
{
    // /proc's files report no size but hold text; this process's status is well above 256 bytes.
    const juce::File status ("/proc/self/status");
    juce::MemoryBlock data;

    ASSERT_TRUE (platform::readRegularFile (status, 1 << 20, data));
    EXPECT_GT (data.getSize(), 256u);
    EXPECT_TRUE (data.toString().startsWith ("Name:"));
    EXPECT_TRUE (data.toString().contains ("\nPid:"));

    EXPECT_FALSE (platform::readRegularFile (status, 256, data));
    EXPECT_EQ (data.getSize(), 0u);
}
#endif

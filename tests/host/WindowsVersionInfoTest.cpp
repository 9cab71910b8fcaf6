// The version block of the Windows plug-in libraries, read back through the Windows API as
// Explorer and installers read it.
#include <gtest/gtest.h>

#include "tests/host/PluginHost.h"

#if JUCE_WINDOWS

#include <windows.h>

#include <vector>

using namespace copperhaze::test;

namespace
{
// Holds a copy of a file's version resource and looks values up in it. The lookups return pointers
// into data, so a pointer from getFixedInfo is good only while the block lives. Callers check
// isValid() before any lookup.
class VersionBlock
{
public:
    explicit VersionBlock (const juce::File& file)
    {
        const auto path = file.getFullPathName().toWideCharPointer();
        DWORD ignored = 0;
        // A size of 0 means that the file has no version resource or can't be read; data then
        // stays empty and isValid() returns false.
        const auto size = GetFileVersionInfoSizeW (path, &ignored);

        if (size == 0)
            return;

        data.resize (size);

        // The buffer already has its full size here, so it must be emptied on failure, or
        // isValid() would accept a block of zeros.
        if (! GetFileVersionInfoW (path, 0, size, data.data()))
            data.clear();
    }

    bool isValid() const { return ! data.empty(); }

    const VS_FIXEDFILEINFO* getFixedInfo() const
    {
        void* info = nullptr;
        UINT length = 0;

        if (! VerQueryValueW (data.data(), L"\\", &info, &length) || length < sizeof (VS_FIXEDFILEINFO))
            return nullptr;

        return static_cast<const VS_FIXEDFILEINFO*> (info);
    }

    /** A string of the block's first (and only) language and code page. */
    juce::String getString (const juce::String& name) const
    {
        struct Translation
        {
            WORD language, codePage;
        };
        void* translations = nullptr;
        UINT length = 0;

        if (! VerQueryValueW (data.data(), L"\\VarFileInfo\\Translation", &translations, &length) || length < sizeof (Translation))
            return {};

        const auto* first = static_cast<const Translation*> (translations);
        // Strings are filed under language and code page as four hex digits each, so short values
        // need padding: language 0x409 and code page 0x4b0 give
        // "\StringFileInfo\040904b0\CompanyName" for the name "CompanyName".
        const auto key = "\\StringFileInfo\\" + juce::String::toHexString ((int) first->language).paddedLeft ('0', 4) + juce::String::toHexString ((int) first->codePage).paddedLeft ('0', 4) + "\\" + name;
        void* value = nullptr;

        // A missing string comes back empty, so a test that expects text fails on the comparison
        // instead of reading a null pointer.
        if (! VerQueryValueW (data.data(), key.toWideCharPointer(), &value, &length) || length == 0)
            return {};

        return juce::String (static_cast<const wchar_t*> (value));
    }

private:
    std::vector<char> data;
};
}

// The parameter is the plug-in format, so the same checks run once on each built library.
class WindowsVersionInfoTest : public testing::TestWithParam<PluginFormat>
{};

TEST_P (WindowsVersionInfoTest, CarriesCompanyProductVersionAndNotice)
{
    const auto binary = PluginHost::getBuiltBinary (GetParam());
    const VersionBlock block (binary);
    ASSERT_TRUE (block.isValid()) << "no version block in " << binary.getFullPathName();

    const auto* fixed = block.getFixedInfo();
    ASSERT_NE (fixed, nullptr);
    EXPECT_EQ (fixed->dwSignature, 0xFEEF04BDu);
    // 2.0.2.0, as two 32-bit halves of 16-bit parts.
    EXPECT_EQ (fixed->dwFileVersionMS, (2u << 16) | 0u);
    // The lower half holds the third and fourth parts, 2 and 0, and so has the same value as the
    // upper half: 0x00020000.
    EXPECT_EQ (fixed->dwFileVersionLS, (2u << 16) | 0u);
    // Compared with the file version rather than with numbers, so the two versions can't drift
    // apart.
    EXPECT_EQ (fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ (fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ (fixed->dwFileType, (DWORD) VFT_DLL);

    EXPECT_EQ (block.getString ("CompanyName"), "Verkano");
    EXPECT_EQ (block.getString ("FileDescription"), "Copperhaze");
    EXPECT_EQ (block.getString ("ProductName"), "Copperhaze");
    EXPECT_EQ (block.getString ("FileVersion"), "2.0.2");
    EXPECT_EQ (block.getString ("ProductVersion"), "2.0.2");
    EXPECT_TRUE (block.getString ("LegalCopyright").contains ("Verkano")) << block.getString ("LegalCopyright");
}

INSTANTIATE_TEST_SUITE_P (BothFormats, WindowsVersionInfoTest, testing::Values (PluginFormat::vst3, PluginFormat::vst2),
                          [] (const auto& info) { return std::string (toString (info.param)); });

#endif

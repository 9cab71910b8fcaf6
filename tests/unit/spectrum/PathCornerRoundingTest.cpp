#include <gtest/gtest.h>

#include "cmn/spectrum/PathCornerRounding.h"

#include <cmath>
#include <functional>

namespace
{
struct Element
{
    juce::Path::Iterator::PathElementType type;
    std::vector<float> coords;
};

std::vector<Element> elementsOf (const juce::Path& path)
{
    std::vector<Element> elements;
    for (juce::Path::Iterator it (path); it.next();)
    {
        using I = juce::Path::Iterator;
        switch (it.elementType)
        {
            case I::startNewSubPath:
            case I::lineTo: elements.push_back ({ it.elementType, { it.x1, it.y1 } }); break;
            case I::quadraticTo: elements.push_back ({ it.elementType, { it.x1, it.y1, it.x2, it.y2 } }); break;
            case I::cubicTo: elements.push_back ({ it.elementType, { it.x1, it.y1, it.x2, it.y2, it.x3, it.y3 } }); break;
            case I::closePath: elements.push_back ({ it.elementType, {} }); break;
            default: break;
        }
    }
    return elements;
}

juce::Path corner (float segment)
{
    juce::Path p;
    p.startNewSubPath (0.0f, 0.0f);
    p.lineTo (segment, 0.0f);
    p.lineTo (segment, segment);
    return p;
}
}

TEST (RoundPathCorners, RightAngleGetsAQuadraticCurveTenPixelsEachSide)
{
    auto path = corner (100.0f);
    cmn::roundPathCorners (path, 10.0f, 3);

    using I = juce::Path::Iterator;
    const auto e = elementsOf (path);
    ASSERT_EQ (e.size(), 4u);
    EXPECT_EQ (e[0].type, I::startNewSubPath);
    EXPECT_EQ (e[0].coords, (std::vector<float> { 0, 0 }));
    EXPECT_EQ (e[1].type, I::lineTo);
    EXPECT_EQ (e[1].coords, (std::vector<float> { 90, 0 }));
    EXPECT_EQ (e[2].type, I::quadraticTo);
    EXPECT_EQ (e[2].coords, (std::vector<float> { 100, 0, 100, 10 }));
    EXPECT_EQ (e[3].type, I::lineTo);
    EXPECT_EQ (e[3].coords, (std::vector<float> { 100, 100 }));
}

TEST (RoundPathCorners, ShortSegmentsAreRoundedFromTheirMidpoints)
{
    auto path = corner (12.0f);
    cmn::roundPathCorners (path, 10.0f, 3);

    const auto e = elementsOf (path);
    ASSERT_EQ (e.size(), 4u);
    EXPECT_EQ (e[1].coords, (std::vector<float> { 6, 0 }));
    EXPECT_EQ (e[2].coords, (std::vector<float> { 12, 0, 12, 6 }));
}

TEST (RoundPathCorners, GivesTheSameElementsAsJuceRoundedCorners)
{
    const std::pair<const char*, std::function<void (juce::Path&)>> shapes[] = {
        { "open polyline", [] (juce::Path& p) { p.startNewSubPath (0, 0); p.lineTo (30, 5); p.lineTo (35, 40); p.lineTo (80, 42); p.lineTo (81, 10); } },
        { "rectangle", [] (juce::Path& p) { p.addRectangle (5.0f, 6.0f, 40.0f, 30.0f); } },
        { "triangle", [] (juce::Path& p) { p.addTriangle (0, 0, 50, 10, 20, 60); } },
        { "two sub-paths", [] (juce::Path& p) { p.addTriangle (0, 0, 50, 10, 20, 60); p.startNewSubPath (100, 100); p.lineTo (140, 100); p.lineTo (140, 150); } },
        { "curves between lines", [] (juce::Path& p) { p.startNewSubPath (0, 0); p.lineTo (40, 0); p.quadraticTo (60, 0, 60, 20);
                                                       p.lineTo (60, 60); p.lineTo (0, 60); p.cubicTo (-10, 50, -10, 10, 0, 0); p.closeSubPath(); } },
        { "closed, starting with a curve", [] (juce::Path& p) { p.startNewSubPath (0, 0); p.quadraticTo (10, -10, 20, 0); p.lineTo (20, 20); p.lineTo (0, 20); p.closeSubPath(); } },
        { "repeated points", [] (juce::Path& p) { p.startNewSubPath (0, 0); p.lineTo (0, 0); p.lineTo (20, 0); p.lineTo (20, 0); p.lineTo (20, 30); } },
        { "spectrum-like", [] (juce::Path& p) { p.startNewSubPath (0, 108); p.lineTo (0, 50); for (int x = 1; x < 200; x += 3) p.lineTo ((float) x, 50.0f + (float) ((x * 37) % 23)); } },
    };

    for (float cornerSize : { 0.5f, 2.0f, 10.0f, 100.0f })
    {
        for (const auto& [name, build] : shapes)
        {
            juce::Path path;
            build (path);
            const auto expected = path.createPathWithRoundedCorners (cornerSize);

            cmn::roundPathCorners (path, cornerSize, 8);
            EXPECT_EQ (path, expected) << name << ", corner size " << cornerSize;
        }
    }
}

TEST (RoundPathCorners, LineStraightAfterACloseStartsFromTheSubPathStart)
{
    // JUCE's own rounding reads the close marker as a coordinate here. Ours rounds the closed
    // triangle, then treats the lines after it as going on from the sub-path's start (0, 0).
    juce::Path path;
    path.startNewSubPath (0, 0);
    path.lineTo (20, 0);
    path.lineTo (20, 20);
    path.closeSubPath();
    path.lineTo (50, 50);
    path.lineTo (50, 80);

    juce::Path closedPart;
    closedPart.addTriangle (0, 0, 20, 0, 20, 20);
    auto expected = closedPart.createPathWithRoundedCorners (10.0f);

    // The corner at (50, 50) between (0, 0) -> (50, 50) and (50, 50) -> (50, 80).
    const double pullBack = 10.0 / std::hypot (50.0, 50.0);
    const auto cornerStart = (float) (50.0f - 50.0f * pullBack);
    expected.lineTo (cornerStart, cornerStart);
    expected.quadraticTo (50, 50, 50, 60);
    expected.lineTo (50, 80);

    cmn::roundPathCorners (path, 10.0f, 6);
    EXPECT_EQ (path, expected);
    EXPECT_EQ (path.getBounds(), juce::Rectangle<float> (0, 0, 50, 80));
}

TEST (RoundPathCorners, TinyCornerSizesAndEmptyPathsStayUnchanged)
{
    for (float cornerSize : { 0.0f, 0.01f, -3.0f })
    {
        auto path = corner (100.0f);
        cmn::roundPathCorners (path, cornerSize, 3);
        EXPECT_EQ (path, corner (100.0f)) << cornerSize;
    }

    juce::Path empty;
    cmn::roundPathCorners (empty, 10.0f, 0);
    EXPECT_TRUE (empty.isEmpty());

    juce::Path lonelyMove;
    lonelyMove.startNewSubPath (3.0f, 4.0f);
    const auto before = lonelyMove;
    cmn::roundPathCorners (lonelyMove, 10.0f, 1);
    EXPECT_EQ (lonelyMove, before);
}

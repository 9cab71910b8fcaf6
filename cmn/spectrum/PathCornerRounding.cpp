/*
 * Replaces the corners between straight segments of a path with quadratic curves. The path is
 * flattened into a list of floats, CornerRounder walks that list once and writes a second one, and
 * rebuildPath replays the result into the same path. A corner is dealt with when the element after
 * it arrives: the point written last is pulled back along its segment, and a curve bent towards
 * the old corner leads on to the next segment. For this the rounder carries the last two end
 * points, the place where the sub-path began and whether a line came last.
 */
#include "cmn/spectrum/PathCornerRounding.h"

#include <cmath>
#include <vector>

namespace cmn
{

namespace
{
    // JUCE's element markers in a path's flat data.
    constexpr float lineMarker = 100001.0f;
    constexpr float moveMarker = 100002.0f;
    constexpr float quadMarker = 100003.0f;
    constexpr float cubicMarker = 100004.0f;
    constexpr float closeMarker = 100005.0f;

    /** The path's elements as flat data: a marker followed by the element's coordinates. */
    std::vector<float> flattenPath (const juce::Path& path, int numPoints)
    {
        std::vector<float> data;
        data.reserve ((size_t) juce::jmax (16, 5 * numPoints));

        for (juce::Path::Iterator it (path); it.next();)
        {
            switch (it.elementType)
            {
                case juce::Path::Iterator::startNewSubPath: data.insert (data.end(), { moveMarker, it.x1, it.y1 }); break;
                case juce::Path::Iterator::lineTo: data.insert (data.end(), { lineMarker, it.x1, it.y1 }); break;
                case juce::Path::Iterator::quadraticTo: data.insert (data.end(), { quadMarker, it.x1, it.y1, it.x2, it.y2 }); break;
                case juce::Path::Iterator::cubicTo: data.insert (data.end(), { cubicMarker, it.x1, it.y1, it.x2, it.y2, it.x3, it.y3 }); break;
                case juce::Path::Iterator::closePath: data.push_back (closeMarker); break;
                default: break;
            }
        }

        return data;
    }

    /** Builds a path from flat data written by the rounding below. */
    void rebuildPath (juce::Path& path, const std::vector<float>& data)
    {
        // The winding rule has no place in the flat data, so it is carried over apart from it.
        const bool nonZeroWinding = path.isUsingNonZeroWinding();
        path.clear();
        path.setUsingNonZeroWinding (nonZeroWinding);
        path.preallocateSpace ((int) data.size());

        const size_t size = data.size();
        auto has = [size] (size_t i, size_t count) { return i + count <= size; };

        for (size_t i = 0; i < size;)
        {
            const float type = data[i++];

            if (type == moveMarker && has (i, 2))
            {
                path.startNewSubPath (data[i], data[i + 1]);
                i += 2;
            }
            else if (type == lineMarker && has (i, 2))
            {
                path.lineTo (data[i], data[i + 1]);
                i += 2;
            }
            else if (type == quadMarker && has (i, 4))
            {
                path.quadraticTo (data[i], data[i + 1], data[i + 2], data[i + 3]);
                i += 4;
            }
            else if (type == cubicMarker && has (i, 6))
            {
                path.cubicTo (data[i], data[i + 1], data[i + 2], data[i + 3], data[i + 4], data[i + 5]);
                i += 6;
            }
            else if (type == closeMarker)
            {
                path.closeSubPath();
            }
            else
            {
                // After an unknown marker or a cut-off element the next marker's place is unknown,
                // so the walk stops with what it has built.
                break;
            }
        }
    }

    double lengthOf (float x1, float y1, float x2, float y2)
    {
        return juce::juce_hypot ((double) (x1 - x2), (double) (y1 - y2));
    }

    /** The rounded path, written as flat data with the same element layout as the input. */
    class CornerRounder
    {
    public:
        // Keeps a reference to the source, which must outlive the rounder; roundPathCorners holds
        // it in a local.
        CornerRounder (const std::vector<float>& source, float radius, int numPoints)
            : in (source), cornerSize (radius)
        {
            out.reserve ((size_t) juce::jmax (16, 5 * numPoints));
        }

        std::vector<float> run()
        {
            // n stands just past a marker when a handler is called, and the handler returns the
            // index of the next marker.
            size_t n = 0;

            while (n < in.size())
            {
                const float type = in[n++];

                if (type == moveMarker)
                    n = handleMove (n);
                else if (type == lineMarker || type == closeMarker)
                    n = handleLineOrClose (n, type == closeMarker);
                else if (type == quadMarker)
                    n = copyCurve (n, 4);
                else if (type == cubicMarker)
                    n = copyCurve (n, 6);
                else
                    break;

                ++numElementsDone;
            }

            return std::move (out);
        }

    private:
        float at (size_t index) const { return index < in.size() ? in[index] : 0.0f; }

        void add (std::initializer_list<float> values) { out.insert (out.end(), values); }

        void closeSubPath()
        {
            if (! (out.empty() || out.back() == closeMarker))
                out.push_back (closeMarker);
        }

        /** Moves the last point of the new path back from the joint towards the start. */
        void pullBackLastPoint (float startX, float startY, float joinX, float joinY)
        {
            // Works by overwriting the last two values written. With a segment from (0, 0) to
            // (100, 0) and a size of 10 the share is 0.1 and the point moves to (90, 0). The cap
            // of half a segment keeps the corners at its two ends from overlapping: a segment of
            // 12 gives at most 6 to each.
            const auto len = lengthOf (startX, startY, joinX, joinY);

            if (len > 0 && out.size() >= 2)
            {
                const auto prop = juce::jmin (0.5, cornerSize / len);
                out[out.size() - 2] = (float) (joinX - (joinX - startX) * prop);
                out[out.size() - 1] = (float) (joinY - (joinY - startY) * prop);
            }
        }

        /** The point part of the way from the joint towards the end, or nothing for a zero length. */
        bool cornerEnd (float joinX, float joinY, float endX, float endY, float& x, float& y) const
        {
            // x and y stay unset when this returns false, so callers use them only on true. From a
            // joint at (100, 0) towards (100, 50) a size of 10 gives (100, 10).
            const auto len = lengthOf (endX, endY, joinX, joinY);

            if (len <= 0)
                return false;

            const auto prop = juce::jmin (0.5, cornerSize / len);
            x = (float) (joinX + (endX - joinX) * prop);
            y = (float) (joinY + (endY - joinY) * prop);
            return true;
        }

        size_t handleMove (size_t n)
        {
            pathStartOut = out.size();
            pathStartIn = n - 1;
            add ({ moveMarker, at (n), at (n + 1) });
            endPointDone (at (n), at (n + 1));
            n += 2;
            lastWasLine = false;
            // Looked up ahead because the closing corner can be rounded only against a first
            // element that is a line; the size check covers a move that ends the path.
            firstWasLine = n < in.size() && in[n] == lineMarker;
            return n;
        }

        size_t handleLineOrClose (size_t n, bool isClose)
        {
            float startX = 0, startY = 0, joinX = 0, joinY = 0, endX, endY;

            if (! isClose)
            {
                endX = at (n++);
                endY = at (n++);
            }
            else
            {
                endX = at (pathStartIn + 1);
                endY = at (pathStartIn + 2);
            }

            // The corner lies at the end of the previous element, between the segment from the
            // end of the one before it and this one.
            if (numElementsDone >= 2)
            {
                startX = ends[0].x;
                startY = ends[0].y;
                joinX = ends[1].x;
                joinY = ends[1].y;
            }

            // Kept before endPointDone shifts the pair: the closing corner needs the point where
            // the closing side begins.
            const auto lastEnd = ends[1];
            endPointDone (endX, endY);

            // A line after a move or a curve has no straight segment before it and is written
            // plain. With (0, 0), (100, 0), (100, 50) and a size of 10, the third element turns
            // the end (100, 0) into (90, 0), adds a curve by way of (100, 0) to (100, 10) and then
            // the line to (100, 50). A close gets the same treatment, its side written out as a
            // line to the start.
            if (lastWasLine)
            {
                pullBackLastPoint (startX, startY, joinX, joinY);

                float x, y;
                if (cornerEnd (joinX, joinY, endX, endY, x, y))
                    add ({ quadMarker, joinX, joinY, x, y });

                add ({ lineMarker, endX, endY });
            }
            else if (! isClose)
            {
                add ({ lineMarker, endX, endY });
                lastWasLine = true;
            }

            if (isClose)
            {
                roundClosingCorner (lastEnd, endX, endY);

                // A close is no straight segment to round into. (JUCE's own rounding keeps the mark
                // here and, for a line straight after a close, reads the close marker as a
                // coordinate; that case alone differs from it.)
                lastWasLine = false;
            }

            return n;
        }

        /** The corner where the sub-path closes onto its first line. */
        void roundClosingCorner (juce::Point<float> lastEnd, float pathStartX, float pathStartY)
        {
            if (firstWasLine)
            {
                const float startX = lastEnd.x, startY = lastEnd.y;
                const float joinX = pathStartX, joinY = pathStartY;
                // The first line's marker sits at + 3, after the move's three values, so its end
                // is at + 4 and + 5; firstWasLine vouches that it is there.
                const float endX = at (pathStartIn + 4), endY = at (pathStartIn + 5);

                pullBackLastPoint (startX, startY, joinX, joinY);

                float x, y;
                if (cornerEnd (joinX, joinY, endX, endY, x, y))
                {
                    add ({ quadMarker, joinX, joinY, x, y });

                    if (pathStartOut + 2 < out.size())
                    {
                        // The sub-path now begins where the closing curve ends, or the cut-off
                        // corner would be drawn again: with a start at (0, 0), a first line to
                        // (100, 0) and a size of 10 it begins at (10, 0).
                        out[pathStartOut + 1] = x;
                        out[pathStartOut + 2] = y;
                    }
                }
            }

            closeSubPath();
        }

        size_t copyCurve (size_t n, size_t numCoords)
        {
            // Clearing the mark keeps a line after the curve from being rounded into it.
            lastWasLine = false;
            out.push_back (in[n - 1]);
            for (size_t i = 0; i < numCoords; ++i)
                out.push_back (at (n + i));
            endPointDone (at (n + numCoords - 2), at (n + numCoords - 1));
            return n + numCoords;
        }

        /** Remembers the end point of the element just walked (a close ends at its sub-path's start). */
        void endPointDone (float x, float y)
        {
            ends[0] = ends[1];
            ends[1] = { x, y };
        }

        const std::vector<float>& in;
        const double cornerSize;
        juce::Point<float> ends[2];
        int numElementsDone = 0;
        std::vector<float> out;
        size_t pathStartOut = 0, pathStartIn = 0;
        bool lastWasLine = false, firstWasLine = false;
    };
}

void roundPathCorners (juce::Path& path, float cornerSize, int numPoints)
{
    // Written as a negation so that a NaN size is turned away too.
    if (! (cornerSize > 0.01f) || path.isEmpty())
        return;

    const auto flat = flattenPath (path, numPoints);
    rebuildPath (path, CornerRounder (flat, cornerSize, numPoints).run());
}

} // namespace cmn

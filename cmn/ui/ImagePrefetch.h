#pragma once

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace cmn
{

/** Decodes image resources once per process on threads of their own, from the moment the
    plug-in loads, so that an editor's opening finds its artwork decoded instead of decoding it
    on the message thread, and no reopening decodes it again.

    Every load of an id that a live prefetch holds gets the prefetch's image
    (BinResManager::getImage, SpriteSheet), waiting for it if it is still being decoded: the
    images are shared, and nothing writes to an image after its decoding. Ids that are no image
    give a null image, and the caller decodes them itself as without a prefetch.

    The decoding threads end once everything is decoded: a prefetch that is kept costs its
    images' memory and no CPU. */
class ImagePrefetch
{
public:
    /** Starts decoding each of the image resources, in the order given (largest first keeps
        the threads evenly busy), and returns at once. */
    explicit ImagePrefetch (const std::vector<int>& resourceIds);

    /** Lets the images not yet begun go undecoded (a host that scans plug-ins ends each
        instance at once) and waits for those under way; the images stay with the loads that
        got them. */
    ~ImagePrefetch();

    /** The live prefetch of the process, made for these ids if none lives: every instance of
        the plug-in shares it, so the artwork is decoded once however many load. */
    static std::shared_ptr<ImagePrefetch> share (const std::vector<int>& resourceIds);

    /** The decoded image of a resource from a live prefetch, waiting for it if it is still
        being decoded; a null image when no live prefetch holds the id or it is no image. */
    static juce::Image getDecoded (int resourceId);

private:
    struct Job;
    std::vector<std::shared_ptr<Job>> jobs;
    std::atomic<size_t> nextJob { 0 };
    std::atomic<bool> ending { false };
    std::vector<std::thread> threads;

    void decodeJobs();

    JUCE_DECLARE_NON_COPYABLE (ImagePrefetch)
};

} // namespace cmn

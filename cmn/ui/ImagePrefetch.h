#pragma once

#include <future>
#include <memory>
#include <mutex>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace cmn
{

/** Decodes image resources on other threads while an editor is being built, so that the large
    images' decoding runs side by side with each other and with the rest of the building
    instead of one after the other on the message thread.

    Nothing is kept beyond the prefetch's own life: each decoded image is handed out once, to
    the first load of its id while the prefetch lives (BinResManager::getImage, SpriteSheet);
    any later load decodes anew, as without a prefetch.

    The images and the bytes are allocated on the thread that makes the prefetch; the decoding
    threads only fill the pixels. */
class ImagePrefetch
{
public:
    /** The threads that decode: one set for the module, started on first use and kept while
        anything holds one of these. The processors hold one, so that every opening finds the
        same threads: threads made and ended for each opening hand the allocator's per-thread
        arenas around among the editor's own threads anew each time, and the process grew with
        every opening. */
    class Threads
    {
    public:
        // Defined here: the processors hold one, and builds of the processor without the
        // user interface must not need this file's source for it.
        Threads() = default;
        ~Threads() = default; // each prefetch holds one: none is waiting for a task then

        void run (std::function<void()> job);

    private:
        std::mutex lock;
        std::unique_ptr<juce::ThreadPool> pool;

        JUCE_DECLARE_NON_COPYABLE (Threads)
    };

    /** Starts decoding each of the image resources. */
    explicit ImagePrefetch (const std::vector<int>& resourceIds);

    /** Waits for the decoding still under way; the images nobody took are let go. */
    ~ImagePrefetch();

    /** The decoded image of a resource from a live prefetch, waiting for it if it is still
        being decoded, and taken out of that prefetch; a null image when no live prefetch holds
        the id (the caller then decodes it itself). */
    static juce::Image take (int resourceId);

private:
    struct Job;
    juce::SharedResourcePointer<Threads> threads;
    std::vector<std::shared_ptr<Job>> jobs;

    JUCE_DECLARE_NON_COPYABLE (ImagePrefetch)
};

} // namespace cmn
